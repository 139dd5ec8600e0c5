#!/usr/bin/env bash
# The terminal dialog as a person uses it: the program runs in tmux and is
# worked with keys only, from what is on the screen.
#   terminal_dialog_test.sh SETUP_PROGRAM MACHINE_FILE LONG_NAMES_MACHINE_FILE
set -euo pipefail
setup=$1
machine=$2
long_names_machine=$3
work=$(mktemp -d)
# One tmux server per start: a server just told to stop may still hold its
# socket for a moment.
runs=0
socket=
stop() { if [ -n "$socket" ]; then tmux -L "$socket" kill-server 2>/dev/null || true; fi; }
trap 'stop; rm -rf "$work"' EXIT

screen() { tmux -L "$socket" capture-pane -p -t dialog; }
keys() { tmux -L "$socket" send-keys -t dialog "$@"; }
fail() {
  echo "FAIL: $1"
  screen || true
  exit 1
}
# Waits until the screen shows `text` (at most 10 s).
see() {
  for _ in $(seq 100); do
    if screen | grep -qF -- "$1"; then return 0; fi
    sleep 0.1
  done
  fail "never on the screen: $1"
}
# Starts the program in folder $1 (on machine $2, by default the first) and
# waits for its dialog.
start() {
  mkdir -p "$1"
  stop
  runs=$((runs + 1))
  socket=setup-terminal-test-$$-$runs
  tmux -L "$socket" new-session -d -s dialog -x 80 -y 24 -c "$1" \
    "LANG=C.UTF-8 '$setup' --machine '${2:-$machine}' --windows-dir '$work/windows'; echo \$? > '$1/exit'; sleep 60"
  see "Display Driver"
}
finished() {
  for _ in $(seq 100); do
    if [ -s "$1/exit" ]; then return 0; fi
    sleep 0.1
  done
  fail "the program did not end"
}

# Choosing everything with the keyboard writes the choice: Space opens a
# list, Enter takes its entry, and Enter outside a list is OK.
start "$work/choose"
keys Down;                 see "Old Adapter \\ Old HAL"
keys Down Down;            see "Primary Adapter \\ Primary HAL"
keys Tab Space;            see "640x480x32"
keys Down Down Enter;      see "800x600x16"
keys Tab Tab Tab Space;    see "Alpha"
keys End Enter;            see "Primary Sound Driver"
keys Tab Space;            see "[x] Enable Sounds"
keys Enter
finished "$work/choose"
[ "$(cat "$work/choose/exit")" = 0 ] || fail "exit code $(cat "$work/choose/exit")"
expected=$'D3DDRIVER:   [2] Primary Adapter \\ Primary HAL\nMODE:        [3] 800x600x16\nSOUNDDRIVER: [2] Primary Sound Driver'
[ "$(cat "$work/choose/setup.cfg")" = "$expected" ] || fail "setup.cfg: $(cat "$work/choose/setup.cfg")"

# OK with nothing chosen shows the message box; Esc is the close box.
start "$work/leave"
keys Tab Tab Space;        see "Not all target selected!"
keys Enter
for _ in $(seq 50); do screen | grep -qF "Not all target selected!" || break; sleep 0.1; done
keys Escape
finished "$work/leave"
[ "$(cat "$work/leave/exit")" = 0 ] || fail "exit code $(cat "$work/leave/exit")"
[ ! -e "$work/leave/setup.cfg" ] || fail "Esc wrote setup.cfg"
# Names that differ only at their end can be told apart in the open list,
# which is as wide as its longest entry; Esc closes the list, then CANCELs.
start "$work/wide" "$long_names_machine"
keys Space
see "Example Accelerator \\ Hardware acceleration through Direct3D HAL"
see "Example Accelerator \\ Hardware Transform and Lighting acceleration HAL"
keys Escape
for _ in $(seq 50); do screen | grep -qF "through Direct3D HAL" || break; sleep 0.1; done
keys Escape
finished "$work/wide"
[ ! -e "$work/wide/setup.cfg" ] || fail "Esc wrote setup.cfg"
echo "terminal dialog: passed"

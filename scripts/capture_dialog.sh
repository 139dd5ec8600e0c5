#!/usr/bin/env bash
# Renews docs/setup-dialog.txt: the terminal dialog as a person sees it,
# captured from tmux on the built-in simulated machine (80 x 24 characters).
#   scripts/capture_dialog.sh [SETUP_PROGRAM]   (default: build/setup/app/setup)
set -euo pipefail
repository=$(cd "$(dirname "$0")/.." && pwd)
setup=${1:-$repository/build/setup/app/setup}
[ -x "$setup" ] || { echo "build the program first (scripts/run_setup.sh builds it): $setup"; exit 1; }
# The dialog runs in a folder of its own.
setup=$(cd "$(dirname "$setup")" && pwd)/$(basename "$setup")
work=$(mktemp -d)
socket=setup-capture-$$
trap 'tmux -L "$socket" kill-server 2>/dev/null || true; rm -rf "$work"' EXIT

keys() { tmux -L "$socket" send-keys -t dialog "$@"; sleep 0.5; }
capture() { tmux -L "$socket" capture-pane -p -t dialog | sed 's/[[:space:]]*$//'; }

tmux -L "$socket" new-session -d -s dialog -x 80 -y 24 -c "$work" \
  "LANG=C.UTF-8 '$setup' --windows-dir '$work/windows'; sleep 60"
sleep 1
{
  echo "The Setup dialog in an 80 x 24 terminal, on the built-in machine, as it opens:"
  echo
  capture
  keys Down Tab Space
  echo
  echo "A display driver chosen (Down), then the mode list opened (Tab, Space):"
  echo
  capture
  keys Down Down Enter Tab Tab Tab Down Tab Space
  echo
  echo "A mode (Down, Down, Enter) and a sound device chosen (Tab to the sound list, Down),"
  echo "sounds enabled (Tab, Space); OK writes setup.cfg:"
  echo
  capture
} > "$repository/docs/setup-dialog.txt"
echo "wrote docs/setup-dialog.txt"

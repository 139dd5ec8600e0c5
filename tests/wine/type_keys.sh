#!/usr/bin/env bash
# Runs a Windows program under Wine and types at its first window with real
# key events from the X server (xdotool), as a player without a mouse would.
# Meant to run inside the X display and Wine environment of wine_in.
#
#   type_keys.sh WINE PROGRAM.exe TITLE KEYS_FILE EXIT_FILE
#
# KEYS_FILE holds one xdotool key name a line (Down, Tab, shift+Tab, space,
# Return, Escape). The program's exit code is written to EXIT_FILE (124 when
# it was still running 90 seconds after its start). TYPE_KEYS_PAUSE is the
# pause after each key in seconds (default 0.4).
set -uo pipefail
wine=$1 program=$2 title=$3 keys=$4 exit_file=$5

timeout 90 "$wine" "$program" &
pid=$!
window=
for _ in $(seq 300); do
  window=$(xdotool search --onlyvisible --name "^$title\$" 2>/dev/null | head -1)
  [ -n "$window" ] && break
  sleep 0.2
done
if [ -z "$window" ]; then
  echo "type_keys: no visible window \"$title\"" >&2
  kill "$pid" 2>/dev/null
  wait "$pid"
  echo 125 >"$exit_file"
  exit 1
fi
# The keyboard goes to the window under the pointer's click; a click on the
# caption activates the window and changes nothing in it.
sleep 1
xdotool mousemove --window "$window" 60 8 click 1
sleep 0.5
while IFS= read -r key; do
  [ -n "$key" ] || continue
  xdotool key "$key"
  # Each key is handled before the next: choosing a driver refills the mode
  # list, which asks the enumeration layer.
  sleep "${TYPE_KEYS_PAUSE:-0.4}"
done <"$keys"
wait "$pid"
echo $? >"$exit_file"

#!/usr/bin/env bash
# The Windows setup.exe under Wine, driven from outside as a player drives it
# (setup_driver.exe: the dialog's own controls and messages). Each test has a
# Wine prefix, a HOME and a working folder of its own; what the program lists
# and writes is checked against devinfo.exe --json of the same prefix.
#
#   tests/wine/setup_dialog_test.sh [BUILD_DIR] [TEST...]
#
# BUILD_DIR is a built mingw64 or mingw32 tree (default: build/mingw64).
# Where the build's programs cannot run under Wine it says why the tests were
# skipped and exits 0. Exits 1 when a test fails.
set -uo pipefail
repository=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$repository/build/mingw64}" 2>/dev/null && pwd) || {
  echo "setup dialog under Wine: no build folder ${1:-$repository/build/mingw64}" >&2
  exit 1
}
shift $(($# > 0 ? 1 : 0))

source "$repository/scripts/wine/wine_env.sh"
source "$repository/tests/wine/setup_case.sh"
require_wine_programs "setup dialog under Wine" "$build/app/setup.exe" \
  "$build/tools/devinfo/devinfo.exe" "$build/tests/wine/setup_driver.exe"
command -v xdotool >/dev/null || { echo "setup dialog under Wine: xdotool is missing (Debian package xdotool)" >&2; exit 1; }

root=$(mktemp -d "${TMPDIR:-/tmp}/setup-wine-test.XXXXXX")
failures=0
failed_here=0

fail() {
  echo "  FAILED: $*"
  failed_here=1
}

# A fresh prefix and working folder holding setup.exe and the driver.
new_case() {
  case_dir=$root/$1
  work=$case_dir/work
  wine_prefix_create "$case_dir"
  mkdir -p "$work"
  cp "$build/app/setup.exe" "$build/tests/wine/setup_driver.exe" "$work/"
}

# The lines of the transcript from its first line that starts with $1 on.
from_line() { sed -n "/^$1/,\$p" "$case_dir/transcript"; }

# setup.cfg is exactly these three lines, each ending in CR LF.
expect_setup_file() {
  local file=$work/setup.cfg expected=$case_dir/expected.cfg
  printf '%s\r\n' "$@" >"$expected"
  if [ ! -f "$file" ]; then
    fail "no setup.cfg was written"
  elif ! cmp -s "$file" "$expected"; then
    fail "setup.cfg differs from what was expected:"
    diff <(od -c "$expected") <(od -c "$file") | sed 's/^/    /'
  fi
  [ ! -e "$work/setup.cfg.new" ] || fail "setup.cfg.new was left behind"
}

expect_transcript() {
  if ! diff -u <(printf '%s\n' "$@") "$case_dir/transcript" >"$case_dir/diff"; then
    fail "the dialog did not answer as expected:"
    sed 's/^/    /' "$case_dir/diff"
  fi
}

expect_no_setup_file() {
  local found
  found=$(cd "$work" && ls setup.cfg* 2>/dev/null)
  [ -z "$found" ] || fail "a file was written: $found"
}

# A complete choice: the driver at list position $1, the mode $2, and sound
# enabled ($3 = on, with the device $4) or not ($3 = off, $4 selected all
# the same). OK writes the three lines that name them.
complete_choice() {
  local driver_position=$1 mode=$2 sound=$3 sound_name=$4
  new_case "complete-$driver_position-$mode-$sound"
  measure_devices || return
  local handle name
  handle=$(hardware_handle_at "$driver_position")
  [ "$handle" != null ] || { fail "the machine has no hardware device $driver_position"; return; }
  name=$(jq -r --argjson h "$handle" '.devices[] | select(.handle == $h) | .name' \
    "$case_dir/devinfo.json")
  local mode_line
  mode_line=$(allowed_modes_of "$handle" | awk -F'\t' -v m="$mode" '$2 == m')
  [ -n "$mode_line" ] || { fail "the device offers no mode $mode"; return; }
  local mode_position=${mode_line%%$'\t'*} mode_index=${mode_line##*$'\t'}

  drive start "list driver" "select driver $driver_position" "list mode" "select mode $mode_position" \
    "list sound" "pick sound $sound_name" "check $sound" state "click ok" || return

  # The lists: the hardware devices, then that device's allowed modes in the
  # order of its plain mode list, then the sound devices sorted by name.
  local lists
  lists=$(
    expected_driver_list
    allowed_modes_of "$handle" | cut -f1,2
  )
  local driver_and_mode_lines
  driver_and_mode_lines=$(printf '%s\n' "$lists" | wc -l)
  if [ "$(head -n "$driver_and_mode_lines" "$case_dir/transcript")" != "$lists" ]; then
    fail "the driver and mode lists are not the hardware devices and allowed modes:"
    diff <(printf '%s\n' "$lists") <(head -n "$driver_and_mode_lines" "$case_dir/transcript") |
      sed 's/^/    /'
  fi
  local sounds
  sounds=$(sed -n "$((driver_and_mode_lines + 1)),\$p" "$case_dir/transcript" | sed '/^driver\t/,$d')
  grep -qx $'[0-9]*\tPrimary Sound Driver' <<<"$sounds" ||
    fail "the sound list lacks Primary Sound Driver: $sounds"
  [ "$(cut -f2 <<<"$sounds")" = "$(cut -f2 <<<"$sounds" | LC_ALL=C sort -f)" ] ||
    fail "the sound list is not in alphabetical order: $sounds"
  local sound_position
  sound_position=$(awk -F'\t' -v s="$sound_name" '$2 == s { print $1; exit }' <<<"$sounds")

  local check_line="check	$sound"
  local state
  state=$(printf 'driver\t%s\t%s\nmode\t%s\t%s\nsound\t%s\t%s\n%s\nexited 0' \
    "$driver_position" "$name" "$mode_position" "$mode" "$sound_position" "$sound_name" \
    "$check_line")
  [ "$(from_line 'driver\t')" = "$state" ] ||
    fail "after the choice the dialog showed or did: $(from_line 'driver\t')"

  local sound_file_line="SOUNDDRIVER: [-1] DISABLED"
  [ "$sound" = off ] || sound_file_line="SOUNDDRIVER: [$sound_position] $sound_name"
  expect_setup_file "D3DDRIVER:   [$handle] $name" "MODE:        [$mode_index] $mode" \
    "$sound_file_line"
}

# OK without a driver, without a mode, with sounds enabled but no sound
# device, and after a mode was chosen and then another driver: each time the
# box, the dialog open and nothing written.
incomplete_choice() {
  new_case incomplete
  drive start "click ok" \
    "select driver 0" "click ok" \
    "select mode 0" "check on" "click ok" \
    "check off" "list driver" "select driver 1" state "click ok" \
    "click cancel" || return
  local second_driver
  second_driver=$(sed -n 's/^1\t//p' "$case_dir/transcript")
  [ -n "$second_driver" ] || { fail "the machine lists fewer than two hardware devices"; return; }
  local first_driver
  first_driver=$(sed -n 's/^0\t//p' "$case_dir/transcript")
  local box='MessageBox "Setup Info!": Not all target selected!'
  expect_transcript "$box" "$box" "$box" \
    "0	$first_driver" "1	$second_driver" \
    "driver	1	$second_driver" "mode	-1	" "sound	-1	" "check	off" \
    "$box" "exited 0"
  expect_no_setup_file
}

# Everything chosen, then Cancel or the close box ($1): nothing is written,
# and a setup.cfg already there ($2 = kept) stays byte for byte.
leave_without_writing() {
  local how=$1 existing=$2
  new_case "leave-$how-$existing"
  if [ "$existing" = kept ]; then
    printf 'D3DDRIVER:   [7] Some Other Adapter \\ Some HAL\r\nMODE:        [3] 640x480x32\r\nSOUNDDRIVER: [-1] DISABLED\r\n' \
      >"$work/setup.cfg"
    cp "$work/setup.cfg" "$case_dir/before.cfg"
  fi
  local command="click cancel"
  [ "$how" = close ] && command=close
  drive start "select driver 0" "pick mode 640x480x16" "pick sound Primary Sound Driver" \
    "check on" "$command" || return
  expect_transcript "exited 0"
  if [ "$existing" = kept ]; then
    cmp -s "$work/setup.cfg" "$case_dir/before.cfg" || fail "setup.cfg was changed"
    [ ! -e "$work/setup.cfg.new" ] || fail "setup.cfg.new was written"
  else
    expect_no_setup_file
  fi
}

# OK when setup.cfg cannot be replaced (a folder of that name is in the
# way): the player is told, the dialog stays open, nothing is left behind.
replace_refused() {
  new_case replace-refused
  mkdir "$work/setup.cfg"
  drive start "select driver 0" "pick mode 640x480x16" "click ok" "click cancel" || return
  expect_transcript 'MessageBox "Setup Info!": Could not write setup.cfg!' "exited 0"
  [ -d "$work/setup.cfg" ] || fail "the folder setup.cfg was replaced"
  [ ! -e "$work/setup.cfg.new" ] || fail "setup.cfg.new was left behind"
}

# OK over hostile names the game folder may hold, made on the Unix side where
# Wine sees them as plain files. $1 = links: setup.cfg and setup.cfg.new are
# links to files outside the folder; setup.cfg becomes a file of its own and
# nothing a link points at is changed or removed. $1 = fifo: setup.cfg is a
# FIFO, which the start must not wait on; Wine refuses to move a file over
# one, so OK tells the player and the FIFO stays.
hostile_names() {
  local kind=$1
  new_case "hostile-$kind"
  printf 'D3DDRIVER:   [7] Some Other Adapter \\ Some HAL\r\n' >"$case_dir/other.cfg"
  printf 'precious\n' >"$case_dir/precious"
  cp "$case_dir/other.cfg" "$case_dir/other.before"
  if [ "$kind" = links ]; then
    ln -s "$case_dir/other.cfg" "$work/setup.cfg"
    ln -s "$case_dir/precious" "$work/setup.cfg.new"
    drive start "select driver 0" "pick mode 640x480x16" "click ok" || return
    expect_transcript "exited 0"
    [ -f "$work/setup.cfg" ] && [ ! -L "$work/setup.cfg" ] || fail "setup.cfg is not a file of its own"
    [ "$(wc -l <"$work/setup.cfg")" = 3 ] && grep -q '^D3DDRIVER:   \[' "$work/setup.cfg" ||
      fail "setup.cfg is not three new lines: $(cat -A "$work/setup.cfg")"
  else
    mkfifo "$work/setup.cfg"
    drive start "select driver 0" "pick mode 640x480x16" "click ok" "click cancel" || return
    expect_transcript 'MessageBox "Setup Info!": Could not write setup.cfg!' "exited 0"
    [ -p "$work/setup.cfg" ] || fail "the FIFO setup.cfg was replaced by $(ls -l "$work/setup.cfg")"
  fi
  cmp -s "$case_dir/other.cfg" "$case_dir/other.before" || fail "the file setup.cfg linked to changed"
  [ "$(cat "$case_dir/precious" 2>/dev/null)" = precious ] ||
    fail "the file setup.cfg.new linked to was changed or removed"
  [ ! -e "$work/setup.cfg.new" ] && [ ! -L "$work/setup.cfg.new" ] && [ ! -e "$work/setup.cfg.tmp" ] ||
    fail "a new file was left behind: $(ls -l "$work")"
}

# A game team's setup.ini or logo that is hostile or damaged (a FIFO, a
# folder, too large, cut short): each case's
# setup.exe (a copy in a folder of its own, with the case's files beside it)
# opens its dialog with the built-in texts (or, for a refused logo, the
# file's title and the built-in logo), and a choice made in it writes the
# same setup.cfg bytes as the dialog without any setup.ini. One wine session
# for the whole table.
built_in_texts=$'caption\tSetup\ncredit\t1\tGame Setup\ncredit\t2\tmade by the setup team\ncredit\t3\twith thanks to all testers\ncredit\t4\tfree to ship with the game'
hostile_branding() {
  new_case hostile-branding
  # Links are the Linux scenario tests' (tests/branding_scenario_test.cpp):
  # Wine shows a Unix link as the file it names, and the parser's refusals
  # are the same code on both platforms.
  local cases=(plain ini-fifo ini-folder ini-large logo-fifo logo-cut)
  local name folder commands=()
  for name in "${cases[@]}"; do
    folder=$work/$name
    mkdir -p "$folder"
    cp "$build/app/setup.exe" "$folder/"
    case $name in
      ini-fifo) mkfifo "$folder/setup.ini" ;;
      ini-folder) mkdir "$folder/setup.ini" ;;
      ini-large) { printf '[Setup]\r\nTitle=Too Large\r\n'; head -c 70000 /dev/zero | tr '\0' ';'; } >"$folder/setup.ini" ;;
      logo-*)
        printf '[Setup]\r\nTitle=Hostile Logo\r\nLogo=logo.bmp\r\n' >"$folder/setup.ini"
        write_test_logo "$case_dir/logo.bmp"
        case $name in
          logo-fifo) mkfifo "$folder/logo.bmp" ;;
          logo-cut) head -c 1000 "$case_dir/logo.bmp" >"$folder/logo.bmp" ;;
        esac
        ;;
    esac
    commands+=("program $name\\setup.exe" start texts logo-pixels "select driver 0" "select mode 0" "click ok"
      "save $name.cfg")
  done
  drive "${commands[@]}" || return
  [ -f "$work/plain.cfg" ] || { fail "the dialog without setup.ini wrote no setup.cfg"; return; }
  local transcript=$case_dir/transcript expected texts left index
  for name in "${cases[@]}"; do
    # Each case's lines: from its texts to its exit.
    index=$(printf '%s\n' "${cases[@]}" | grep -nx "$name" | cut -d: -f1)
    texts=$(awk -v c="$index" '/^caption\t/ { i++ } i == c' "$transcript")
    expected=$built_in_texts
    [[ $name == logo-* ]] && expected=${built_in_texts/caption$'\t'Setup/caption$'\t'Hostile Logo}
    [ "$(grep -P '^(caption|credit)\t' <<<"$texts")" = "$expected" ] ||
      fail "$name: the dialog shows $(grep -P '^(caption|credit)\t' <<<"$texts" | tr '\t\n' ' |')"
    left=$(grep -P '^logopixel\tleft\t' <<<"$texts" | cut -f3)
    ! is_near_color "$left" FF0000 || fail "$name: the refused logo is shown"
    grep -qx 'exited 0' <<<"$texts" || fail "$name: OK did not close the dialog: $texts"
    cmp -s "$work/plain.cfg" "$work/$name.cfg" || fail "$name: setup.cfg differs from the plain dialog's"
  done
  [ -p "$work/ini-fifo/setup.ini" ] && [ -p "$work/logo-fifo/logo.bmp" ] || fail "a FIFO was replaced"
}

# What OK saved is shown again at the next start; so is a choice with sounds
# disabled.
second_start() {
  new_case second-start
  drive start "list driver" "select driver 1" "pick mode 800x600x16" \
    "pick sound Primary Sound Driver" "check on" state "click ok" \
    start state "check off" "click ok" \
    start state "close" || return
  local name
  name=$(sed -n 's/^1\t//p' "$case_dir/transcript")
  [ -n "$name" ] || { fail "the machine lists fewer than two hardware devices"; return; }
  # The state blocks that follow each start, and how each start ended.
  local chosen again disabled
  chosen=$(from_line 'driver\t' | sed -n '1,5p')
  again=$(from_line 'driver\t' | sed -n '6,10p')
  disabled=$(from_line 'driver\t' | sed -n '11,15p')
  local mode sound
  mode=$(sed -n 's/^mode\t//p' <<<"$chosen")
  sound=$(sed -n 's/^sound\t//p' <<<"$chosen")
  [ "${mode#*$'\t'}" = 800x600x16 ] && [ "${sound#*$'\t'}" = "Primary Sound Driver" ] ||
    fail "the choice was not made: $chosen"
  [ "$chosen" = "$(printf 'driver\t1\t%s\nmode\t%s\nsound\t%s\ncheck\ton\nexited 0' \
    "$name" "$mode" "$sound")" ] || fail "the first start ended otherwise: $chosen"
  [ "$again" = "$chosen" ] || fail "the second start showed $again, not the saved $chosen"
  [ "$disabled" = "$(printf 'driver\t1\t%s\nmode\t%s\nsound\t-1\t\ncheck\toff\nexited 0' \
    "$name" "$mode")" ] || fail "the start after sounds were disabled showed $disabled"
  [ "$(from_line 'driver\t' | wc -l)" = 15 ] || fail "more happened than expected: $(cat "$case_dir/transcript")"
  [ "$(sed -n '1s/^D3DDRIVER:   \[[0-9]*\] \(.*\)\r$/\1/p' "$work/setup.cfg")" = "$name" ] ||
    fail "setup.cfg does not name $name: $(cat -A "$work/setup.cfg")"
  [ "$(sed -n 3p "$work/setup.cfg")" = $'SOUNDDRIVER: [-1] DISABLED\r' ] ||
    fail "the last OK did not write sound as disabled: $(cat -A "$work/setup.cfg")"
}

# setup.exe with real key events and no mouse (tests/wine/type_keys.sh),
# the keys in $@; its exit code in $case_dir/exit.
type_keys() {
  printf '%s\n' "$@" >"$case_dir/keys"
  (cd "$work" && wine_in "$case_dir" "$repository/tests/wine/type_keys.sh" "$WINE64" setup.exe Setup \
    "$case_dir/keys" "$case_dir/exit") 2>"$case_dir/stderr"
  HOME="$case_dir/home" WINEPREFIX="$case_dir/prefix" "${WINE64%/*}/wineserver" -w 2>/dev/null
  [ "$(cat "$case_dir/exit" 2>/dev/null)" = 0 ] ||
    fail "setup.exe ended with $(cat "$case_dir/exit" 2>/dev/null): $(grep -v 'X connection' "$case_dir/stderr")"
}

# A whole choice by keyboard alone: the arrows choose in the lists, Tab moves
# on (driver, mode, OK, CANCEL, sound, the box), Space ticks the box and
# Enter is OK. The open driver and sound lists are as wide as their longest
# entries.
keyboard_choice() {
  new_case keyboard-choice
  measure_devices || return
  drive start "list sound" "dropped driver" "dropped sound" close || return
  local sound_name
  sound_name=$(sed -n 's/^0\t//p' "$case_dir/transcript")
  [ -n "$sound_name" ] || { fail "the sound list is empty"; return; }
  local list dropped widest
  for list in driver sound; do
    read -r _ dropped _ widest _ < <(grep -P "^dropped\t" "$case_dir/transcript" |
      sed -n "$([ $list = driver ] && echo 1 || echo 2)p")
    [ -n "$dropped" ] && [ "$dropped" -ge "$widest" ] ||
      fail "the open $list list is $dropped pixels wide, its longest entry $widest"
  done
  local handle name mode_line
  handle=$(hardware_handle_at 1)
  [ "$handle" != null ] || { fail "the machine has fewer than two hardware devices"; return; }
  name=$(jq -r --argjson h "$handle" '.devices[] | select(.handle == $h) | .name' "$case_dir/devinfo.json")
  mode_line=$(allowed_modes_of "$handle" | head -n 1)
  type_keys Down Down Tab Down Tab Tab Tab Down Tab space Return || return
  expect_setup_file "D3DDRIVER:   [$handle] $name" \
    "MODE:        [${mode_line##*$'\t'}] $(cut -f2 <<<"$mode_line")" "SOUNDDRIVER: [0] $sound_name"
}

# The English template's identifiers as the running dialog has them (the
# group boxes, credit lines and logo have none: -1); a chosen driver's name
# reads from its first character in the field, after the choice and after
# the next start's preselection from setup.cfg.
field_and_identifiers() {
  new_case field
  drive start layout "list driver" "select driver 0" "field driver" "select mode 0" "click ok" || return
  local ids name
  ids=$(grep -P '^control\t' "$case_dir/transcript" | cut -f2 | tr '\n' ' ')
  [ "$ids" = "1001 -1 -1 1002 1003 1004 1005 -1 1007 -1 -1 -1 -1 -1 " ] ||
    fail "the controls' identifiers in template order are $ids"
  name=$(sed -n 's/^0\t//p' "$case_dir/transcript")
  [ -n "$name" ] || { fail "the driver list is empty"; return; }
  grep -qxF "field	0	$name" "$case_dir/transcript" ||
    fail "after the choice the field shows: $(grep -P '^field\t' "$case_dir/transcript")"
  drive start "field driver" close || return
  grep -qxF "field	0	$name" "$case_dir/transcript" ||
    fail "after the preselection the field shows: $(grep -P '^field\t' "$case_dir/transcript")"
}

# Esc leaves a complete choice unwritten; Shift+Tab goes back round.
keyboard_escape() {
  new_case keyboard-escape
  type_keys Down Tab Down shift+Tab shift+Tab space Escape || return
  expect_no_setup_file
}

tests=(
  "complete_choice 0 640x480x16 on Primary Sound Driver"
  "complete_choice 1 800x600x32 off Primary Sound Driver"
  "incomplete_choice"
  "leave_without_writing cancel none"
  "leave_without_writing close kept"
  "replace_refused"
  "hostile_names links"
  "hostile_names fifo"
  "hostile_branding"
  "second_start"
  "keyboard_choice"
  "keyboard_escape"
  "field_and_identifiers"
)

started=$SECONDS
for test in "${tests[@]}"; do
  test_wanted "$test" "$@" || continue
  echo "== setup dialog under Wine: $test"
  failed_here=0
  # Word splitting gives the test function and its arguments; the last
  # argument of complete_choice is a name with spaces.
  read -r function arguments <<<"$test"
  case $function in
    complete_choice)
      read -r position mode sound sound_name <<<"$arguments"
      complete_choice "$position" "$mode" "$sound" "$sound_name"
      ;;
    *) $function $arguments ;;
  esac
  if [ $failed_here = 0 ]; then echo "  ok"; else failures=$((failures + 1)); fi
done
echo "setup dialog under Wine ($arch): $failures failed, $((SECONDS - started)) s"
if [ $failures = 0 ]; then
  rm -rf "$root"
else
  echo "setup dialog under Wine: the prefixes, transcripts and files are kept in $root"
  exit 1
fi

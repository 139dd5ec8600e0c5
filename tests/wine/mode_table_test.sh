#!/usr/bin/env bash
# A game team's own display modes under Wine (Modes= in setup.ini beside
# setup.exe and the game): on a virtual desktop of 1920x1080 the dialog lists
# the driver's modes that the team names, in the driver's order; a choice by
# keyboard writes setup.cfg and game-demo.exe starts that mode, and refuses
# an edited one the table lacks. Without setup.ini the same prefix offers the
# six built-in modes. On a plain X screen (no virtual desktop) devinfo.exe
# --explain says why the mode list is empty.
#
#   tests/wine/mode_table_test.sh [BUILD_DIR [GAME_DIR]] [TEST...]
#
# BUILD_DIR is a built mingw64 or mingw32 tree (default: build/mingw64);
# GAME_DIR the folder holding game-demo.exe (default: the consumer project's
# build beside BUILD_DIR). Where the programs cannot run under Wine it says
# why the tests were skipped and exits 0. Exits 1 when a test fails. The
# modes Wine offered and the dialog showed are printed.
set -uo pipefail
repository=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$repository/build/mingw64}" 2>/dev/null && pwd) || {
  echo "game's modes under Wine: no build folder ${1:-$repository/build/mingw64}" >&2
  exit 1
}
game_dir=$(cd "${2:-$(dirname "$build")/consumer-$(basename "$build")/game_demo}" 2>/dev/null && pwd) || {
  echo "game's modes under Wine: no game folder ${2:-$(dirname "$build")/consumer-$(basename "$build")/game_demo}" >&2
  exit 1
}
shift $(($# > 2 ? 2 : $#))

source "$repository/scripts/wine/wine_env.sh"
source "$repository/tests/wine/setup_case.sh"
require_wine_programs "game's modes under Wine" "$build/app/setup.exe" "$build/tools/devinfo/devinfo.exe" \
  "$build/tests/wine/setup_driver.exe" "$game_dir/game-demo.exe"
command -v xdotool >/dev/null || { echo "game's modes under Wine: xdotool is missing (Debian package xdotool)" >&2; exit 1; }

root=$(mktemp -d "${TMPDIR:-/tmp}/mode-table-wine-test.XXXXXX")
failures=0
failed_here=0

fail() {
  echo "  FAILED: $*"
  failed_here=1
}

team_modes='640x480x16, 1280x720x32, 1920x1080x32, desktopx32'
# The same, as devinfo's JSON names modes: the desktop is 1920x1080.
team_table='[[640,480,16],[1280,720,32],[1920,1080,32],[1920,1080,32]]'

# The prefix with the virtual desktop of 1920x1080 on an X screen as large,
# made once; its devices measured once. Each test has a working folder of
# its own in it.
wide_ready=0
use_wide_desktop() {
  case_dir=$root/wide
  work=$case_dir/$1
  export WINE_SCREEN=1920x1080x24
  mkdir -p "$work"
  cp "$build/app/setup.exe" "$build/tests/wine/setup_driver.exe" "$game_dir/game-demo.exe" "$work/"
  [ $wide_ready = 1 ] && return
  wine_prefix_create "$case_dir" || { fail "no prefix"; return 1; }
  wine_display "$case_dir" sh -c "
    '$WINE64' reg add 'HKCU\\Software\\Wine\\Explorer\\Desktops' /v Default /d 1920x1080 /f &&
    '${WINE64%/*}/wineserver' -w" >/dev/null 2>&1 || { fail "the desktop's size could not be set"; return 1; }
  measure_devices || return 1
  wide_ready=1
}

# The modes of the first hardware device that table $1 (devinfo's form)
# holds, in the device's order: POSITION<tab>WxHxD<tab>INDEX.
modes_of_table() { allowed_modes_of "$(hardware_handle_at 0)" "$1"; }

device_line() {
  local handle
  handle=$(hardware_handle_at 0)
  printf 'D3DDRIVER:   [%s] %s' "$handle" \
    "$(jq -r --argjson h "$handle" '.devices[] | select(.handle == $h) | .name' "$case_dir/devinfo.json")"
}

# The mode list setup.exe shows for the first hardware device, into $shown.
list_modes() {
  drive start "select driver 0" "list mode" close || return 1
  shown=$(grep -v '^exited' "$case_dir/transcript")
}

expect_setup_file() {
  printf '%s\r\n' "$@" >"$case_dir/expected.cfg"
  cmp -s "$work/setup.cfg" "$case_dir/expected.cfg" ||
    fail "setup.cfg is not the choice: $(cat -A "$work/setup.cfg" 2>&1)"
}

run_game() {
  run_in_case game-demo.exe "$@" >"$work/game.json"
  game_status=$?
  cp "$case_dir/stderr" "$work/game.stderr"
}

# Little-endian unsigned integer of $2 bytes at offset $1 of file $3.
le_at() { od -An -tu"$2" -j"$1" -N"$2" "$3" | tr -d ' '; }

# The team's table on the wide desktop: the list, a keyboard choice, the
# game's start in that mode, and an edited mode refused.
team_table_on_wide_desktop() {
  use_wide_desktop team || return
  local handle
  handle=$(hardware_handle_at 0)
  echo "  Wine's virtual desktop 1920x1080 offers (device $handle, plain list):" \
    "$(jq -r --argjson h "$handle" '.devices[] | select(.handle == $h) | .modes | map(map(tostring) | join("x")) | join(" ")' "$case_dir/devinfo.json")"
  printf '[Setup]\r\nModes=%s\r\n' "$team_modes" >"$work/setup.ini"
  local expected shown
  expected=$(modes_of_table "$team_table")
  list_modes || return
  echo "  the dialog shows:" $(cut -f2 <<<"$shown")
  [ "$shown" = "$(cut -f1,2 <<<"$expected")" ] ||
    fail "the mode list is not the device's modes of the team's table: $shown"
  local wide
  wide=$(awk -F'\t' '$2 == "1920x1080x32"' <<<"$expected")
  grep -q $'\t1280x720x32$' <<<"$shown" || fail "1280x720x32 is not listed"
  [ -n "$wide" ] || { fail "1920x1080x32 is not listed"; return; }

  # Down on the driver list chooses the first device; Tab goes to the mode
  # list, whose first Down chooses its first entry; Enter is OK.
  local keys=(Down Tab) i
  for ((i = 0; i <= ${wide%%$'\t'*}; i++)); do keys+=(Down); done
  printf '%s\n' "${keys[@]}" Return >"$case_dir/keys"
  (cd "$work" && wine_in "$case_dir" "$repository/tests/wine/type_keys.sh" "$WINE64" setup.exe Setup \
    "$case_dir/keys" "$case_dir/exit") 2>"$case_dir/stderr"
  HOME="$case_dir/home" WINEPREFIX="$case_dir/prefix" "${WINE64%/*}/wineserver" -w 2>/dev/null
  [ "$(cat "$case_dir/exit" 2>/dev/null)" = 0 ] || fail "setup.exe ended with $(cat "$case_dir/exit" 2>/dev/null)"
  expect_setup_file "$(device_line)" "MODE:        [${wide##*$'\t'}] 1920x1080x32" "SOUNDDRIVER: [-1] DISABLED"

  run_game --json --frames 5 --screenshot frame.bmp
  [ "$game_status" = 0 ] || { fail "game-demo.exe exited $game_status: $(grep -v 'X connection' "$work/game.stderr")"; return; }
  jq -e '.mode == {width: 1920, height: 1080, bpp: 32, offered: true} and .displayModeSet and
         .framesPresented == 5' "$work/game.json" >/dev/null ||
    fail "the game did not start 1920x1080x32: $(cat "$work/game.json")"
  [ "$(le_at 18 4 "$work/frame.bmp")x$(le_at 22 4 "$work/frame.bmp")" = 1920x1080 ] ||
    fail "the frame is not 1920x1080: $(le_at 18 4 "$work/frame.bmp")x$(le_at 22 4 "$work/frame.bmp")"

  # A mode the device offers and the table lacks, written by hand.
  local other
  other=$(modes_of_table '[[1024,768,32]]')
  [ -n "$other" ] || { fail "the device offers no 1024x768x32"; return; }
  printf '%s\r\n' "$(device_line)" "MODE:        [${other##*$'\t'}] 1024x768x32" "SOUNDDRIVER: [-1] DISABLED" \
    >"$work/setup.cfg"
  run_game --json --frames 5
  [ "$game_status" = 4 ] || fail "an edited mode the table lacks: exit $game_status, not 4"
  grep -q "mode not among the game's modes: 1024x768x32" "$work/game.stderr" ||
    fail "the player is not told why: $(grep -v 'X connection' "$work/game.stderr")"
}

# The same prefix without setup.ini: the six built-in modes, as ever.
built_in_table_unchanged() {
  use_wide_desktop built-in || return
  local shown
  list_modes || return
  echo "  without setup.ini the dialog shows:" $(cut -f2 <<<"$shown")
  [ "$shown" = "$(modes_of_table "$allowed_modes" | cut -f1,2)" ] ||
    fail "the mode list is not the device's six built-in modes: $shown"
}

# No virtual desktop: Wine's driver lists the X screen's size alone (at 8,
# 16 and 32 bits), none of the six, and devinfo.exe --explain says so and
# what would help.
plain_screen_explained() {
  case_dir=$root/plain
  work=$case_dir/work
  export WINE_SCREEN=1280x1024x24
  mkdir -p "$work"
  wine_prefix_create "$case_dir" || { fail "no prefix"; return; }
  wine_display "$case_dir" sh -c "
    '$WINE64' reg delete 'HKCU\\Software\\Wine\\Explorer' /v Desktop /f &&
    '${WINE64%/*}/wineserver' -w" >/dev/null 2>&1 || { fail "the virtual desktop could not be turned off"; return; }
  run_in_case "$build/tools/devinfo/devinfo.exe" --explain >"$case_dir/explain.txt" ||
    { fail "devinfo.exe --explain failed: $(cat "$case_dir/stderr")"; return; }
  local why
  why=$(sed -n '/^    no mode offered$/,/^    modes not offered/p' "$case_dir/explain.txt")
  echo "  on a plain X screen devinfo.exe --explain says:"
  awk '/why:/ { shown = 1 } shown { print } shown && /up to its size/ { exit }' <<<"$why"
  grep -Eq 'why: the driver lists [0-9]+ modes? \(1280x1024x' <<<"$why" &&
    grep -q 'virtual desktop' <<<"$why" && grep -q 'Modes= line' <<<"$why" ||
    fail "devinfo.exe does not say why no mode is offered: $(cat "$case_dir/explain.txt")"
}

run_wanted_tests "game's modes under Wine" "$root" team_table_on_wide_desktop built_in_table_unchanged \
  plain_screen_explained -- "$@"

#!/usr/bin/env bash
# The sample game under Wine, started as a player starts it: setup.exe is
# driven to a choice (setup_driver.exe), then game-demo.exe runs in the same
# folder and must start exactly that device, mode and sound device, show
# frames of its triangle, and leave d3dx.dat as setup.exe wrote it. Without
# setup.cfg it starts the best choice and says so. Then the ways a start
# fails: a FIFO under the name, a damaged setup.cfg, a device that is gone,
# a mode the device does not offer.
#
#   tests/wine/game_demo_test.sh [BUILD_DIR [GAME_DIR]] [TEST...]
#
# BUILD_DIR is a built mingw64 or mingw32 tree with setup.exe, devinfo.exe
# and the driver (default: build/mingw64); GAME_DIR the folder holding
# game-demo.exe (default: the consumer project's build beside BUILD_DIR,
# build/consumer-mingw64/game_demo for build/mingw64). Where the programs
# cannot run under Wine it says why the tests were skipped and exits 0.
# Exits 1 when a test fails.
set -uo pipefail
repository=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$repository/build/mingw64}" 2>/dev/null && pwd) || {
  echo "game-demo under Wine: no build folder ${1:-$repository/build/mingw64}" >&2
  exit 1
}
# The project's version, which the game reports its layer to be.
project_version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
game_dir=$(cd "${2:-$(dirname "$build")/consumer-$(basename "$build")/game_demo}" 2>/dev/null && pwd) || {
  echo "game-demo under Wine: no game folder ${2:-$(dirname "$build")/consumer-$(basename "$build")/game_demo}" >&2
  exit 1
}
shift $(($# > 2 ? 2 : $#))

source "$repository/scripts/wine/wine_env.sh"
source "$repository/tests/wine/setup_case.sh"
require_wine_programs "game-demo under Wine" "$game_dir/game-demo.exe" "$build/app/setup.exe" \
  "$build/tools/devinfo/devinfo.exe" "$build/tests/wine/setup_driver.exe"

root=$(mktemp -d "${TMPDIR:-/tmp}/game-demo-wine-test.XXXXXX")
failures=0
failed_here=0


fail() {
  echo "  FAILED: $*"
  failed_here=1
}

# One machine (prefix) for every test: its devices are measured once, and
# each test has a working folder of its own in it.
machine_dir=$root/machine
machine_ready=0
use_machine() {
  case_dir=$machine_dir
  work=$case_dir/$1
  mkdir -p "$work"
  cp "$build/app/setup.exe" "$build/tests/wine/setup_driver.exe" "$game_dir/game-demo.exe" "$work/"
  if [ $machine_ready = 0 ]; then
    wine_prefix_create "$case_dir" && measure_devices || return 1
    # The d3dx.dat the game finds must be the one setup.exe wrote.
    rm -f "$(wine_windows_dir "$case_dir")/d3dx.dat"
    machine_ready=1
  fi
}

# The bytes and modification time of the machine's d3dx.dat.
cache_state() {
  local file
  file=$(wine_windows_dir "$machine_dir")/d3dx.dat
  [ -f "$file" ] || { echo missing; return; }
  echo "$(sha256sum <"$file" | cut -d' ' -f1) $(stat -c %y "$file")"
}

# Runs game-demo.exe with the arguments given; its JSON line lands in
# $work/game.json, its exit code in $game_status.
run_game() {
  run_in_case game-demo.exe "$@" >"$work/game.json"
  game_status=$?
  cp "$case_dir/stderr" "$work/game.stderr"
}

# jq -e FILTER on the game's JSON, with the arguments after the filter;
# fails the test with the message $1 when it is false.
expect_json() {
  local message=$1 filter=$2
  shift 2
  jq -e "$@" "$filter" "$work/game.json" >/dev/null 2>&1 ||
    fail "$message: $(cat "$work/game.json") $(grep -v 'X connection' "$work/game.stderr")"
}

expect_status() {
  [ "$game_status" = "$1" ] ||
    fail "exit code $game_status, not $1: $(grep -v 'X connection' "$work/game.stderr")"
}

# Little-endian unsigned integer of $2 bytes at offset $1 of file $3.
le_at() { od -An -tu"$2" -j"$1" -N"$2" "$3" | tr -d ' '; }

# The screenshot $1 must be a 24-bit BMP of $2 x $3 whose centre pixel is
# "#RRGGBB" $4: the frame the game read back, not some other picture.
expect_screenshot() {
  local file=$1 width=$2 height=$3 pixel=$4
  [ -f "$file" ] && [ ! -L "$file" ] || { fail "no screenshot file of its own: $(ls -l "$file" 2>&1)"; return; }
  [ "$(head -c2 "$file")" = BM ] && [ "$(le_at 18 4 "$file")" = "$width" ] &&
    [ "$(le_at 22 4 "$file")" = "$height" ] && [ "$(le_at 28 2 "$file")" = 24 ] ||
    { fail "the screenshot is not a 24-bit ${width}x${height} BMP"; return; }
  local row=$(((width * 3 + 3) / 4 * 4)) offset
  offset=$(($(le_at 10 4 "$file") + (height - 1 - height / 2) * row + width / 2 * 3))
  [ "$(stat -c %s "$file")" = $(($(le_at 10 4 "$file") + row * height)) ] ||
    fail "the screenshot's size does not match its header"
  local bgr
  bgr=$(od -An -tx1 -j"$offset" -N3 "$file" | tr -d ' ' | tr a-f A-F)
  [ "#${bgr:4:2}${bgr:2:2}${bgr:0:2}" = "$pixel" ] ||
    fail "the screenshot's centre is #${bgr:4:2}${bgr:2:2}${bgr:0:2}, the game read $pixel"
}

# The sound list as setup.exe shows it: POSITION<tab>NAME, read once.
sound_list=
list_sounds() {
  [ -n "$sound_list" ] && return
  drive start "list sound" close || return 1
  sound_list=$(grep -v '^exited' "$case_dir/transcript")
  [ -n "$sound_list" ] || { fail "setup.exe lists no sound device"; return 1; }
}

# Starts the game after setup.exe chose run $1's device and mode: the
# hardware devices in turn ($2 of them), each device's offered modes in
# turn, the sound devices in turn.
chosen_start() {
  local run=$1 hardware_count=$2
  use_machine "chosen-$run" || return
  list_sounds || return
  local position=$((run % hardware_count)) handle name
  handle=$(hardware_handle_at "$position")
  name=$(jq -r --argjson h "$handle" '.devices[] | select(.handle == $h) | .name' "$case_dir/devinfo.json")
  local modes mode_count
  modes=$(allowed_modes_of "$handle")
  mode_count=$(wc -l <<<"$modes")
  [ -n "$modes" ] || { fail "device $handle offers none of the allowed modes"; return; }
  local mode_line mode mode_index
  mode_line=$(sed -n "$((run % mode_count + 1))p" <<<"$modes")
  mode=$(cut -f2 <<<"$mode_line")
  mode_index=$(cut -f3 <<<"$mode_line")
  local sound_count sound_line sound_position sound
  sound_count=$(wc -l <<<"$sound_list")
  sound_line=$(sed -n "$((run % sound_count + 1))p" <<<"$sound_list")
  sound_position=${sound_line%%$'\t'*}
  sound=${sound_line#*$'\t'}
  echo "  device $handle, $mode, sound \"$sound\""

  drive start "select driver $position" "pick mode $mode" "pick sound $sound" "check on" "click ok" ||
    return
  [ "$(tail -n1 "$case_dir/transcript")" = "exited 0" ] ||
    { fail "setup.exe did not save the choice: $(cat "$case_dir/transcript")"; return; }
  local before
  before=$(cache_state)
  [ "$before" != missing ] || { fail "setup.exe left no d3dx.dat"; return; }

  # The first run's screenshot name is a link to a file outside the game's
  # folder: the game must replace the name, not write through it.
  local shot=frame.bmp
  if [ "$run" = 0 ]; then
    printf 'precious\n' >"$case_dir/precious"
    ln -s "$case_dir/precious" "$work/$shot"
  fi
  run_game --json --frames 30 --screenshot "$shot"
  expect_status 0
  IFS=x read -r width height depth <<<"$mode"
  expect_json "setupCfg is not what setup.exe wrote" \
    '.setupCfg == {device: {handle: $h, name: $n}, mode: {index: $i, width: $w, height: $ht, bpp: $d},
                   sound: {enabled: true, position: $sp, name: $s}}' \
    --argjson h "$handle" --arg n "$name" --argjson i "$mode_index" --argjson w "$width" \
    --argjson ht "$height" --argjson d "$depth" --argjson sp "$sound_position" --arg s "$sound"
  expect_json "not the chosen device" '.device == {handle: $h, name: $n, matched: "name+handle"}' \
    --argjson h "$handle" --arg n "$name"
  expect_json "not the chosen mode" '.mode == {width: $w, height: $ht, bpp: $d, offered: true}' \
    --argjson w "$width" --argjson ht "$height" --argjson d "$depth"
  expect_json "the start did not complete" \
    '.displayModeSet == true and .deviceCreated == true and .framesPresented == 30 and
     .notes == [] and (has("error") | not)'
  expect_json "the chosen sound device did not play" \
    '.sound == {name: $s, matched: "description", opened: true, played: true}' --arg s "$sound"
  expect_json "the layer's version is not the build's" '.layerVersion == $v' --arg v "$project_version"
  local pixel
  pixel=$(jq -r .centerPixel "$work/game.json" 2>/dev/null)
  is_triangle_color "$pixel" || fail "the centre pixel is $pixel, not the triangle's #$triangle_color"
  expect_screenshot "$work/$shot" "$width" "$height" "$pixel"
  [ "$(cache_state)" = "$before" ] || fail "the game changed d3dx.dat: $before -> $(cache_state)"
  if [ "$run" = 0 ]; then
    [ "$(cat "$case_dir/precious")" = precious ] || fail "the game wrote through the link"
  fi
  [ -z "$(cd "$work" && ls ./*.new 2>/dev/null)" ] || fail "a new file was left: $(ls "$work")"
}

# Every hardware device chosen once and every mode a device offers chosen
# once, not every pair: as many starts as the larger of the two counts.
chosen_starts() {
  use_machine chosen || return
  local hardware_count runs position
  hardware_count=$(expected_driver_list | wc -l)
  [ "$hardware_count" -gt 0 ] || { fail "the machine has no hardware device"; return; }
  runs=$hardware_count
  for ((position = 0; position < hardware_count; position++)); do
    local modes
    modes=$(allowed_modes_of "$(hardware_handle_at "$position")" | wc -l)
    [ "$modes" -le "$runs" ] || runs=$modes
  done
  for ((run = 0; run < runs; run++)); do chosen_start "$run" "$hardware_count"; done
}

# A setup.cfg of the three lines given, CR LF each, in a new working folder.
setup_file_of() {
  printf '%s\r\n' "$@" >"$work/setup.cfg"
}

# The first hardware device's setup.cfg line and a mode line it offers.
first_device_line() {
  local handle
  handle=$(hardware_handle_at 0)
  printf 'D3DDRIVER:   [%s] %s' "$handle" \
    "$(jq -r --argjson h "$handle" '.devices[] | select(.handle == $h) | .name' "$case_dir/devinfo.json")"
}

# Without any setup.cfg the game starts the best choice for this machine,
# says so, and writes no file.
best_choice_without_setup_file() {
  use_machine best-choice-none || return
  run_game --json --frames 5
  expect_status 0
  expect_json "the game did not start the best choice" \
    '.bestChoice == true and .setupFile == null and .framesPresented == 5 and
     (.notes | index("no setup.cfg: starting the best choice for this machine (setup.exe changes it)"))'
  [ ! -e "$work/setup.cfg" ] || fail "the game wrote a setup.cfg"
}

# A FIFO under the name holds something, so it is no first start: the game
# says it is not a plain file and asks for setup.exe, never opens it and
# never passes it over for a best choice.
fifo_setup_file() {
  use_machine setup-file-fifo || return
  mkfifo "$work/setup.cfg"
  run_game --json --frames 5
  expect_status 3
  expect_json "the FIFO was not reported as such" \
    '.bestChoice == false and .framesPresented == 0 and (.error | test("not a plain file"))'
  [ -p "$work/setup.cfg" ] || fail "the FIFO is gone or replaced"
}

# With a damaged setup.cfg the game tells the player to run setup.exe,
# exits 3 and changes nothing.
no_usable_setup_file() {
  use_machine setup-file-damaged || return
  setup_file_of "$(first_device_line)" "MODE:        [16] 640x480" "SOUNDDRIVER: [-1] DISABLED"
  local before
  before=$(cache_state)
  run_game --json --frames 30
  expect_status 3
  grep -q 'run setup.exe' "$work/game.stderr" || fail "the player is not told to run setup.exe"
  grep -q 'line 2, column [1-9]' "$work/game.stderr" || fail "the damage is not placed by line and column"
  expect_json "the game started something" \
    '.setupCfg == null and .displayModeSet == false and .framesPresented == 0 and (.error | test("setup.exe"))'
  [ "$(cache_state)" = "$before" ] || fail "the game changed d3dx.dat"
}

# A device name no longer on the machine: the default device starts, the
# player is told, exit 0. Sound disabled: nothing is opened.
device_gone() {
  use_machine device-gone || return
  setup_file_of 'D3DDRIVER:   [1] Gone Adapter \ Gone HAL' "MODE:        [0] 640x480x16" \
    "SOUNDDRIVER: [-1] DISABLED"
  run_game --json --frames 5
  expect_status 0
  expect_json "the default device did not start" \
    '.device.matched == "default" and .displayModeSet and .deviceCreated and .framesPresented == 5'
  expect_json "the player is not told the device is gone" \
    '.notes | any(startswith("device gone"))'
  expect_json "sound was not left off" \
    '.sound == {name: null, matched: "disabled", opened: false, played: false}'
  local pixel
  pixel=$(jq -r .centerPixel "$work/game.json" 2>/dev/null)
  is_triangle_color "$pixel" || fail "the centre pixel is $pixel, not the triangle's #$triangle_color"
}

# A mode the chosen device does not offer: exit 4, the display untouched.
mode_not_offered() {
  use_machine mode-not-offered || return
  setup_file_of "$(first_device_line)" "MODE:        [3] 1000x700x16" "SOUNDDRIVER: [-1] DISABLED"
  run_game --json --frames 5
  expect_status 4
  grep -q 'mode not offered by this device: 1000x700x16' "$work/game.stderr" ||
    fail "the player is not told which mode: $(grep -v 'X connection' "$work/game.stderr")"
  expect_json "the display was touched" \
    '.device.matched == "name+handle" and .displayModeSet == false and .framesPresented == 0'
}

# A screenshot that cannot take its name (a folder holds it): exit 1,
# nothing left behind, the folder as it was. Bad options: exit 2 before
# anything starts.
output_refused() {
  use_machine output-refused || return
  setup_file_of "$(first_device_line)" "MODE:        [0] 640x480x16" "SOUNDDRIVER: [-1] DISABLED"
  mkdir "$work/frame.bmp"
  run_game --json --frames 2 --screenshot frame.bmp
  expect_status 1
  expect_json "the game did not say why" '.framesPresented == 2 and (.error | test("frame.bmp"))'
  [ -d "$work/frame.bmp" ] && [ -z "$(ls -A "$work/frame.bmp")" ] || fail "the folder frame.bmp was changed"
  [ -z "$(cd "$work" && ls ./*.new 2>/dev/null)" ] || fail "a new file was left: $(ls "$work")"
  run_game --frames 0 --json
  expect_status 2
  [ ! -s "$work/game.json" ] || fail "bad options still printed $(cat "$work/game.json")"
}

# The chosen starts first: they need the d3dx.dat that setup.exe writes.
tests=(
  chosen_starts
  best_choice_without_setup_file
  fifo_setup_file
  no_usable_setup_file
  device_gone
  mode_not_offered
  output_refused
)

run_wanted_tests "game-demo under Wine" "$root" "${tests[@]}" -- "$@"

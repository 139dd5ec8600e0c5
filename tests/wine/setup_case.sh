#!/usr/bin/env bash
# Sourced by the Wine tests that drive setup.exe: running a program in a
# test case's prefix and working folder, driving the dialog, and what
# devinfo.exe --json says the case's machine has, and the colour of the
# sample games' triangle.
#
# The caller sets $build (a built mingw64 or mingw32 tree), $case_dir (the
# case's folder: prefix, HOME, stderr, transcript) and $work (the working
# folder the programs run in), defines fail MESSAGE, and has sourced
# scripts/wine/wine_env.sh.

# The six modes the dialog offers.
allowed_modes='[[512,384,16],[512,384,32],[640,480,16],[640,480,32],[800,600,16],[800,600,32]]'

# Runs a Windows program in the case's working folder; its output, without
# carriage returns, goes to standard output. Waits for the prefix's wine
# server to end, so the next run starts with its own display.
run_in_case() {
  local status
  (cd "$work" && wine_run "$case_dir" "$@" 2>"$case_dir/stderr") | tr -d '\r'
  status=${PIPESTATUS[0]}
  HOME="$case_dir/home" WINEPREFIX="$case_dir/prefix" "${WINE64%/*}/wineserver" -w 2>/dev/null
  return "$status"
}

# Drives setup.exe (in $work, with setup_driver.exe) with the driver
# commands given; the transcript is in $case_dir/transcript. A driver
# failure fails the test.
drive() {
  if ! run_in_case setup_driver.exe setup.exe "$@" >"$case_dir/transcript"; then
    fail "the driver failed: $(grep -v 'X connection' "$case_dir/stderr")"
    sed 's/^/    | /' "$case_dir/transcript"
    return 1
  fi
}

# devinfo.exe --json of the case's prefix, in $case_dir/devinfo.json; the
# build's program unless $devinfo_program names another.
measure_devices() {
  run_in_case "${devinfo_program:-$build/tools/devinfo/devinfo.exe}" --json >"$case_dir/devinfo.json" &&
    jq -e '.count > 0' "$case_dir/devinfo.json" >/dev/null ||
    { fail "devinfo.exe --json found no devices"; return 1; }
}

# The hardware devices (T&L HAL or HAL) as the driver list must show them:
# POSITION<tab>NAME, in handle order. With a handle: that device's allowed
# modes as the mode list must show them: POSITION<tab>WxHxD<tab>INDEX, the
# index in the device's plain mode list; the six, or those of table $2
# ([[W,H,D],...]).
expected_driver_list() {
  jq -r '[.devices[] | select(.hardwareLevel == "LEVEL_HW_RASTER" or
          .hardwareLevel == "LEVEL_HW_TRANSFORM_LIGHTING")] | to_entries[] |
         "\(.key)\t\(.value.name)"' "$case_dir/devinfo.json"
}
hardware_handle_at() {
  jq -r --argjson p "$1" '[.devices[] | select(.hardwareLevel == "LEVEL_HW_RASTER" or
          .hardwareLevel == "LEVEL_HW_TRANSFORM_LIGHTING")][$p].handle' "$case_dir/devinfo.json"
}
allowed_modes_of() {
  jq -r --argjson h "$1" --argjson allowed "${2:-$allowed_modes}" '
    .devices[] | select(.handle == $h) | .modes | to_entries |
    map(select(.value as $m | $allowed | index([$m]))) | to_entries[] |
    "\(.key)\t\(.value.value | map(tostring) | join("x"))\t\(.value.key)"' "$case_dir/devinfo.json"
}

# Ends the calling test script unless its programs can run: exits 0, saying
# why the tests `$1` were skipped, where Wine or its loader for the
# architecture of program $2 cannot run here; exits 1 when $2 or another
# program given is not built, or jq is missing. Sets $arch.
require_wine_programs() {
  local label=$1 main=$2 program
  shift 2
  arch=$(wine_program_arch "$main") || {
    echo "$label: $main is not a built Windows program" >&2
    exit 1
  }
  if ! wine_can_run "$arch"; then
    echo "$label ($arch): skipped: $WINE_SKIP_REASON"
    exit 0
  fi
  for program in "$@"; do
    [ -f "$program" ] || { echo "$label: $program is not built" >&2; exit 1; }
  done
  command -v jq >/dev/null || { echo "$label: jq is missing (Debian package jq)" >&2; exit 1; }
}

# True when test $1 (a function name, then its arguments) is to run: it is
# named among the further arguments, or none are given.
test_wanted() {
  local test=$1 name
  shift
  [ $# -eq 0 ] && return 0
  for name in "$@"; do [ "${test%% *}" = "$name" ] && return 0; done
  return 1
}

# run_wanted_tests LABEL KEEP_DIR TEST... -- [NAME...]: runs each TEST (a
# function name, then its arguments) that test_wanted selects from the NAMEs,
# each with `failed_here` cleared, counting those that set it in `failures`.
# Then removes KEEP_DIR when all passed; otherwise says where it is kept and
# exits 1.
run_wanted_tests() {
  local label=$1 keep=$2 started=$SECONDS test
  shift 2
  local tests=()
  while [ $# -gt 0 ] && [ "$1" != -- ]; do tests+=("$1"); shift; done
  shift $(($# > 0 ? 1 : 0))
  for test in "${tests[@]}"; do
    test_wanted "$test" "$@" || continue
    echo "== $label: $test"
    failed_here=0
    $test
    if [ "$failed_here" = 0 ]; then echo "  ok"; else failures=$((failures + 1)); fi
  done
  echo "$label ($arch): $failures failed, $((SECONDS - started)) s"
  if [ "$failures" = 0 ]; then
    rm -rf "$keep"
  else
    echo "$label: the prefixes and files are kept in $keep"
    exit 1
  fi
}

# The sample games draw one triangle of this colour; a 16-bit mode rounds
# each channel to 5 or 6 bits, hence the tolerance.
triangle_color=FFC000
color_tolerance=8

# True when "#RRGGBB" $1 is within the tolerance of the triangle's colour.
is_triangle_color() { is_near_color "$1" "$triangle_color"; }

# True when "#RRGGBB" $1 is within the tolerance of colour RRGGBB $2.
is_near_color() {
  local pixel=${1#\#} i
  [[ $pixel =~ ^[0-9A-F]{6}$ ]] || return 1
  for i in 0 2 4; do
    local got=$((16#${pixel:i:2})) want=$((16#${2:i:2}))
    [ $((got > want ? got - want : want - got)) -le $color_tolerance ] || return 1
  done
}

# A 64 x 32 picture, 24 bits per pixel, its left half red and its right half
# blue, into file $1: shown in the logo's square frame with its proportions
# kept it fills the frame's width and half its height.
write_test_logo() {
  python3 - "$1" <<'PY'
import struct, sys
width, height = 64, 32
row = b"".join(b"\x00\x00\xff" if x < width // 2 else b"\xff\x00\x00" for x in range(width))
pixels = row * height
header = struct.pack("<2sIHHI", b"BM", 54 + len(pixels), 0, 0, 54)
info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
open(sys.argv[1], "wb").write(header + info + pixels)
PY
}

# A branded folder: setup.ini (CR LF, with a byte order mark and one line
# the dialog refuses) and its logo, in folder $1.
write_branded_folder() {
  printf '\xef\xbb\xbf; the test game\r\n[Setup]\r\nTitle=Starfall Setup\r\nCredit1=Starfall\r\nCredit2=Nebula Works\r\nCredit3=mit Dank an unsere Tester\r\nCredit4=\xe6\x98\x9f\xe3\x81\xae\xe8\x90\xbd\xe3\x81\xa1\xe3\x82\x8b\xe5\xa4\x9c\r\nLogo=starfall.bmp\r\nBogus=1\r\n' \
    >"$1/setup.ini"
  write_test_logo "$1/starfall.bmp"
}
# What texts prints for that folder.
branded_texts=$'caption\tStarfall Setup\ncredit\t1\tStarfall\ncredit\t2\tNebula Works\ncredit\t3\tmit Dank an unsere Tester\ncredit\t4\t星の落ちる夜'

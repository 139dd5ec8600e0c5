#!/usr/bin/env bash
# d3dx.dll and the game in C that uses it (tests/c_game), built twice: by
# MinGW's C compiler against the GNU import library (c-game.exe) and by
# clang for the Microsoft C ABI against the Microsoft-format one, linked by
# lld-link (c-game-msvc.exe).
#
# First, in the files themselves (no Wine needed, so both bitnesses are
# checked on every machine): the DLL exports exactly d3dx.def's names,
# undecorated, which are the functions enum/d3dx_c.h declares, and imports
# only DLLs of Windows; each program was linked by
# the linker it claims, imports only DLLs of Windows and d3dx.dll, and asks
# d3dx.dll only for names it exports; the Microsoft-ABI one holds nothing of
# MinGW's runtime.
#
# Then, under Wine, each program:
#  - lists the devices through the six functions as devinfo.exe does on the
#    same prefix (count, handles, names, levels, both mode lists);
#  - refuses calls from a CBT hook that runs inside the first query, builds
#    whole all the same and leaves no window after D3DXUninitialize;
#  - starts the device and mode that the driven setup.exe wrote into
#    setup.cfg, for 30 frames, as the sample game's Wine test checks it
#    (device, mode, frames presented, the centre pixel's colour), ends the
#    layer once it holds its objects, and its last Release returns 0 and
#    gives the desktop its mode back; the layer's version is the build's;
#  - without a setup.cfg starts the best choice and says so; with a
#    mode the device does not offer exits 4 and leaves the display alone;
#    a record whose names fill their arrays unterminated, before a page no
#    one may read, is answered without a crash;
#  - shares d3dx.dat with setup.exe byte for byte, whichever starts first,
#    without measuring again.
#
#   tests/wine/c_game_test.sh [BUILD_DIR] [TEST...]
#
# BUILD_DIR is a built mingw64 or mingw32 tree (default build/mingw64).
# Where its programs cannot run under Wine it prints SKIPPED and the reason
# after the file checks and exits 0. Exits 1 when a check fails.
set -uo pipefail
repository=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$repository/build/mingw64}" 2>/dev/null && pwd) || {
  echo "FAIL: C game: no build folder ${1:-$repository/build/mingw64}" >&2
  exit 1
}
shift $(($# > 0 ? 1 : 0))
# The project's version, which each program reports its layer to be.
project_version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")

source "$repository/scripts/wine/wine_env.sh"
source "$repository/tests/wine/setup_case.sh"
source "$repository/tests/wine/checks.sh"  # measuring_calls; its fail is replaced below

dll=$build/dll/d3dx.dll
def=$repository/dll/d3dx.def
gnu_game=$build/tests/c_game/c-game.exe
msvc_game=$build/tests/c_game/c-game-msvc.exe
objdump=x86_64-w64-mingw32-objdump  # reads 32-bit programs as well
# DLLs of Windows itself, in upper case.
system_dlls=" KERNEL32.DLL USER32.DLL GDI32.DLL DDRAW.DLL DSOUND.DLL MSVCRT.DLL ADVAPI32.DLL SHELL32.DLL "

failures=0
failed_here=0
fail() {
  echo "  FAILED: $*"
  failed_here=1
}

for program in "$dll" "$gnu_game" "$build/app/setup.exe" "$build/tools/devinfo/devinfo.exe" \
  "$build/tests/wine/setup_driver.exe"; do
  [ -f "$program" ] || { echo "FAIL: C game: $program is not built" >&2; exit 1; }
done
arch=$(wine_program_arch "$gnu_game") || { echo "FAIL: C game: $gnu_game is no Windows program" >&2; exit 1; }
command -v jq >/dev/null || { echo "FAIL: C game: jq is missing (Debian package jq)" >&2; exit 1; }
games=("$gnu_game")
# The Microsoft-ABI program needs Wine's import libraries of its
# architecture (libwine-dev, libwine-dev:i386), which a machine that runs
# the architecture under Wine has: missing there, it is a failure.
if [ -f "$msvc_game" ]; then
  games+=("$msvc_game")
elif wine_can_run "$arch"; then
  echo "FAIL: C game ($arch): $msvc_game is not built (clang-19, lld-19 and libwine-dev for $arch)" >&2
  exit 1
fi

# The names of the import table of $1 that come from DLL $2, one a line.
imports_from() {
  "$objdump" -p "$1" | awk -v dll="$2" '
    /^[[:space:]]*DLL Name: / { name = toupper($3); inside = (name == toupper(dll)); next }
    /^[[:space:]]*$/ { inside = 0 }
    inside && $1 ~ /^[0-9a-f]+$/ && NF >= 3 { print $3 }' | sort
}

# The DLLs $1 imports, upper case, one a line.
imported_dlls() {
  "$objdump" -p "$1" | sed -n 's/^[[:space:]]*DLL Name: //p' | tr '[:lower:]' '[:upper:]' | sort
}

# Fails unless $1 imports only DLLs of Windows and the further DLLs named.
expect_only_system_dlls() {
  local program=$1 dll foreign=
  shift
  for dll in $(imported_dlls "$program"); do
    [[ $system_dlls == *" $dll "* ]] && continue
    [[ " $* " == *" $dll "* ]] && continue
    foreign+=" $dll"
  done
  [ -z "$foreign" ] || fail "${program##*/} imports DLLs that are not part of Windows:$foreign"
}

files() {
  local format exported wanted declared
  case $arch in x86_64) format=pei-x86-64 ;; i686) format=pei-i386 ;; esac
  "$objdump" -f "$dll" | grep -q "file format $format\$" || fail "d3dx.dll is not $format"
  exported=$("$objdump" -p "$dll" | sed -n '/^\[Ordinal\/Name Pointer\] Table/,/^$/p' |
    sed -n 's/^[[:space:]]*\[[[:space:]]*[0-9]*\] //p' | sort)
  wanted=$(sed -n '/^EXPORTS/,$p' "$def" | sed '1d; s/;.*//' | awk 'NF { print $1 }' | sort)
  [ -n "$exported" ] && [ "$exported" = "$wanted" ] ||
    fail "d3dx.dll exports $(echo $exported), not d3dx.def's $(echo $wanted)"
  # Every function the C header declares for the DLL is in the list.
  declared=$(tr '\n' ' ' <"$repository/enum/d3dx_c.h" |
    grep -o 'D3DX_API [^;(#]*D3DX_CALL [A-Za-z0-9_]*(' | awk '{ sub(/\($/, "", $NF); print $NF }' | sort)
  [ -n "$declared" ] && [ "$declared" = "$wanted" ] ||
    fail "enum/d3dx_c.h declares $(echo $declared), d3dx.def lists $(echo $wanted)"
  expect_only_system_dlls "$dll"

  local game linker
  for game in "${games[@]}"; do
    "$objdump" -f "$game" | grep -q "file format $format\$" || fail "${game##*/} is not $format"
    # GNU ld writes its own version (2.x) into the header, lld-link 14.0.
    linker=$("$objdump" -p "$game" | awk '/^MajorLinkerVersion/ { print $2 }')
    if [ "$game" = "$msvc_game" ]; then
      [ "$linker" = 14 ] || fail "${game##*/} was not linked by lld-link (linker version $linker)"
      ! grep -aq 'Mingw-w64 runtime failure' "$game" ||
        fail "${game##*/} holds MinGW's runtime start-up code"
    else
      [ "$linker" = 2 ] || fail "${game##*/} was not linked by GNU ld (linker version $linker)"
    fi
    expect_only_system_dlls "$game" D3DX.DLL
    imported_dlls "$game" | grep -qx MSVCRT.DLL || fail "${game##*/} does not use msvcrt.dll"
    local asked missing
    asked=$(imports_from "$game" d3dx.dll)
    local function
    for function in D3DXInitialize D3DXUninitialize D3DXQueryDeviceCount D3DXGetDeviceDescription \
      D3DXQueryVideoModeCount D3DXGetVideoMode D3DXReadSetupChoice D3DXResolveSetupChoice D3DXBestSetupChoice \
      D3DXGetDeviceInterfaces D3DXGetVersion; do
      grep -qx "$function" <<<"$asked" || fail "${game##*/} does not import $function from d3dx.dll"
    done
    missing=$(comm -23 <(echo "$asked") <(echo "$exported"))
    [ -z "$missing" ] || fail "${game##*/} asks d3dx.dll for names it does not export: $(echo $missing)"
  done
  echo "  d3dx.dll exports $(wc -l <<<"$exported") names and imports $(echo $(imported_dlls "$dll"))"
}

# One prefix (the machine) for the tests that need setup.exe's choice;
# each test has a working folder of its own in it.
root=$(mktemp -d "${TMPDIR:-/tmp}/c-game-wine-test.XXXXXX")
machine_ready=0
use_machine() {
  case_dir=$root/machine
  work=$case_dir/$1
  mkdir -p "$work"
  cp "$dll" "${games[@]}" "$build/app/setup.exe" "$build/tests/wine/setup_driver.exe" "$work/"
  if [ $machine_ready = 0 ]; then
    wine_prefix_create "$case_dir" && measure_devices || return 1
    machine_ready=1
  fi
}

# The device list of each program against devinfo.exe's on the same prefix.
lists() {
  use_machine lists || return
  local game name
  for game in "${games[@]}"; do
    name=${game##*/}
    run_in_case "$name" --list >"$work/$name.json" ||
      { fail "$name --list exits $?: $(grep -v 'X connection' "$case_dir/stderr")"; continue; }
    jq -e --slurpfile info "$case_dir/devinfo.json" '
      def devices: [.devices[] | {handle, hardwareLevel, name, isPrimaryDisplay, modes, modesWithRefresh}];
      .count == $info[0].count and devices == ($info[0] | devices)' "$work/$name.json" >/dev/null ||
      fail "$name lists other devices than devinfo.exe: $(head -c 400 "$work/$name.json")"
  done
}

# jq -e FILTER on file $2 with the arguments after it; fails with $1.
expect_json() {
  local message=$1 file=$2 filter=$3
  shift 3
  jq -e "$@" "$filter" "$file" >/dev/null 2>&1 ||
    fail "$message: $(cat "$file") $(grep -v 'X connection' "$case_dir/stderr")"
}

# The game's start from setup.exe's choice: each hardware device once, each
# in another of the dialog's modes, started by each program.
chosen_starts() {
  use_machine chosen || return
  local hardware_count position
  hardware_count=$(expected_driver_list | wc -l)
  [ "$hardware_count" -gt 0 ] || { fail "the machine has no hardware device"; return; }
  for ((position = 0; position < hardware_count; position++)); do
    local handle name modes mode_line mode width height depth
    handle=$(hardware_handle_at "$position")
    name=$(jq -r --argjson h "$handle" '.devices[] | select(.handle == $h) | .name' "$case_dir/devinfo.json")
    modes=$(allowed_modes_of "$handle")
    [ -n "$modes" ] || { fail "device $handle offers none of the dialog's modes"; continue; }
    mode_line=$(sed -n "$((position % $(wc -l <<<"$modes") + 1))p" <<<"$modes")
    mode=$(cut -f2 <<<"$mode_line")
    IFS=x read -r width height depth <<<"$mode"
    echo "  device $handle, $mode"
    drive start "select driver $position" "pick mode $mode" "check off" "click ok" || continue
    [ "$(tail -n1 "$case_dir/transcript")" = "exited 0" ] ||
      { fail "setup.exe did not save the choice: $(cat "$case_dir/transcript")"; continue; }
    local game program out
    for game in "${games[@]}"; do
      program=${game##*/}
      out=$work/$program-$position.json
      run_in_case "$program" --start 30 >"$out" ||
        { fail "$program --start exits $?: $(grep -v 'X connection' "$case_dir/stderr"); it printed: $(head -c 400 "$out")"; continue; }
      expect_json "$program did not start the chosen device" "$out" \
        '.device == {handle: $h, name: $n, matched: "name+handle"}' --argjson h "$handle" --arg n "$name"
      expect_json "$program did not set the chosen mode" "$out" \
        '.mode == {width: $w, height: $ht, bpp: $d, offered: true}' \
        --argjson w "$width" --argjson ht "$height" --argjson d "$depth"
      expect_json "$program did not complete the start" "$out" \
        '.displayModeSet and .deviceCreated and .framesPresented == 30 and .notes == ["sound disabled"]
         and (has("error") | not)'
      # The documented start ends the layer once the game holds its objects,
      # so the game's own last Release ends them and restores the display.
      expect_json "$program: the last Release was not the last or left the display changed" "$out" \
        '.layerEnded and .lastRelease == 0 and .modeRestored'
      expect_json "$program: the layer's version is not the build's" "$out" '.layerVersion == $v' \
        --arg v "$project_version"
      local pixel
      pixel=$(jq -r .centerPixel "$out" 2>/dev/null)
      is_triangle_color "$pixel" || fail "$program: the centre pixel is $pixel, not the triangle's #$triangle_color"
    done
  done
}

# A CBT hook of the game's calls into the layer as the first query makes
# its windows: each call from there is refused with RESULT_BUSY, the query
# counts the devices devinfo.exe counts, and no window made during the
# layer's calls is left after D3DXUninitialize.
reentry() {
  use_machine lists || return
  local game name out
  # One program is enough: the hook is the game's and the DLL is the same for
  # both (the Microsoft-ABI build calls it through the same table).
  for game in "${games[0]}"; do
    name=${game##*/}
    out=$work/$name-reentry.json
    run_in_case "$name" --reentry >"$out" ||
      { fail "$name --reentry exits $?: $(grep -v 'X connection' "$case_dir/stderr")"; continue; }
    expect_json "$name: a call from the hook was not refused, or the build was harmed" "$out" \
      '.hookRan and .insideRefused and .insideCount == 0 and .insideUntouched and .uninitialized
       and .count == $info[0].count' --slurpfile info "$case_dir/devinfo.json"
    expect_json "$name: a window of the layer outlived D3DXUninitialize" "$out" \
      '.windowsMade > 0 and .windowsLeft == 0'
    echo "  $name: $(jq -r '"\(.windowsMade) windows made inside the layer, \(.windowsLeft) left"' "$out" 2>/dev/null)"
  done
}

# Without setup.cfg: the best choice started, and the player told so. A mode the
# device does not offer: exit 4, the display untouched.
refusals() {
  use_machine refusals || return
  local game program status handle
  handle=$(hardware_handle_at 0)
  for game in "${games[@]}"; do
    program=${game##*/}
    rm -f "$work/setup.cfg"
    run_in_case "$program" --start 5 >"$work/$program-missing.json"
    status=$?
    [ "$status" = 0 ] && grep -q '^no setup.cfg: starting the best choice for this machine' "$case_dir/stderr" &&
      jq -e '.framesPresented == 5 and .setupFile == ""' "$work/$program-missing.json" >/dev/null 2>&1 &&
      [ ! -e "$work/setup.cfg" ] ||
      fail "$program without setup.cfg: exit $status, $(grep -v 'X connection' "$case_dir/stderr")"
    printf 'D3DDRIVER:   [%s] %s\r\nMODE:        [3] 1000x700x16\r\nSOUNDDRIVER: [-1] DISABLED\r\n' \
      "$handle" "$(jq -r --argjson h "$handle" '.devices[] | select(.handle == $h) | .name' \
        "$case_dir/devinfo.json")" >"$work/setup.cfg"
    run_in_case "$program" --start 5 >"$work/$program-mode.json"
    status=$?
    [ "$status" = 4 ] || fail "$program with a mode not offered: exit $status"
    run_in_case "$program" --unterminated >"$work/$program-unterminated.json" ||
      fail "$program: a record with unterminated names before a no-access page: exit $?, $(grep -v 'X connection' "$case_dir/stderr")"
    expect_json "$program: a record with unterminated names was misread" "$work/$program-unterminated.json" \
      '.result == 0 and .device == "default" and .sound == "sound device gone"' 
    expect_json "$program touched the display for a mode not offered" "$work/$program-mode.json" \
      '.mode.offered == false and .displayModeSet == false and .framesPresented == 0 and
       (.notes | index("mode not offered by this device"))'
  done
}

# d3dx.dat written by the first of setup.exe and a program using the DLL
# is used by the second without measuring and left byte for byte; both
# orders write the same file.
shared_cache() {
  local order first second dir
  for order in setup-first game-first; do
    case_dir=$root/$order
    work=$case_dir/game
    mkdir -p "$work"
    cp "$dll" "$gnu_game" "$build/app/setup.exe" "$build/tests/wine/setup_driver.exe" "$work/"
    wine_prefix_create "$case_dir" || { fail "no prefix for $order"; return; }
    local cache
    cache=$(wine_windows_dir "$case_dir")/d3dx.dat
    rm -f "$cache"
    if [ $order = setup-first ]; then
      drive start close || return
    else
      run_in_case c-game.exe --list >/dev/null || { fail "c-game.exe --list failed"; return; }
    fi
    [ -f "$cache" ] || { fail "$order: the first program wrote no d3dx.dat"; return; }
    cp -p "$cache" "$root/$order.dat"
    local stamp trace=$case_dir/second.trace
    stamp=$(stat -c %y "$cache")
    if [ $order = setup-first ]; then
      (cd "$work" && WINE_TRACE=trace+ddraw wine_run "$case_dir" c-game.exe --list 2>"$trace" >/dev/null) ||
        fail "c-game.exe --list after setup.exe failed"
    else
      (cd "$work" && WINE_TRACE=trace+ddraw wine_run "$case_dir" setup_driver.exe setup.exe start close \
        2>"$trace" >/dev/null) || fail "setup.exe after c-game.exe failed"
    fi
    HOME="$case_dir/home" WINEPREFIX="$case_dir/prefix" "${WINE64%/*}/wineserver" -w 2>/dev/null
    local measured
    measured=$(measuring_calls "$trace")
    [ "$measured" -eq 0 ] || fail "$order: the second program measured again ($measured traced calls)"
    cmp -s "$cache" "$root/$order.dat" && [ "$(stat -c %y "$cache")" = "$stamp" ] ||
      fail "$order: the second program changed d3dx.dat"
  done
  cmp -s "$root/setup-first.dat" "$root/game-first.dat" ||
    fail "setup.exe and the DLL write different d3dx.dat files: $(cmp "$root/setup-first.dat" "$root/game-first.dat")"
}

echo "== C game ($arch): files"
failed_here=0
files
if [ $failed_here = 0 ]; then echo "  ok"; else failures=$((failures + 1)); fi

if ! wine_can_run "$arch"; then
  echo "SKIPPED: C game ($arch) under Wine: $WINE_SKIP_REASON"
  rm -rf "$root"
  [ $failures = 0 ] || exit 1
  exit 0
fi

run_wanted_tests "C game under Wine" "$root" lists reentry chosen_starts refusals shared_cache -- "$@"

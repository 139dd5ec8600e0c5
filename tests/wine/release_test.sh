#!/usr/bin/env bash
# The release as a game team gets it (scripts/release.sh): the archive
# matches its SHA256SUMS, holds what it should and nothing else, its guides'
# links lead to files it holds, and, unpacked
# into an empty folder, is all a game needs. For each bitness the sample
# project (samples/consumer: setup-check and the sample game) is built with
# MinGW through the archive's CMake package alone; then under Wine the
# archive's setup.exe is driven to a choice (setup_driver.exe of the build
# tree, a test program that the archive must not hold), and setup-check.exe,
# game-demo.exe and the game in C (built by MinGW through the package's DLL
# target and by clang for the Microsoft ABI) must find and start exactly
# that choice.
#
#   tests/wine/release_test.sh [RELEASE_DIR [MINGW64_TREE MINGW32_TREE]]
#
# RELEASE_DIR holds the archive and SHA256SUMS (default build/release); the
# trees give setup_driver.exe (default build/mingw64, build/mingw32). A
# bitness whose programs Wine cannot run here is built, and its run is
# skipped with the reason. Exits 1 when a check fails.
set -uo pipefail
repository=$(cd "$(dirname "$0")/../.." && pwd)
release=$(cd "${1:-$repository/build/release}" 2>/dev/null && pwd) || {
  echo "release test: no release folder ${1:-$repository/build/release}" >&2
  exit 1
}
declare -A driver_tree=([x86_64]=${2:-$repository/build/mingw64} [i686]=${3:-$repository/build/mingw32})

source "$repository/scripts/wine/wine_env.sh"
source "$repository/tests/wine/setup_case.sh"
for tool in unzip jq sha256sum; do
  command -v "$tool" >/dev/null || { echo "release test: $tool is missing (scripts/install_deps.sh)" >&2; exit 1; }
done

root=$(mktemp -d "${TMPDIR:-/tmp}/release-test.XXXXXX")
failures=0
failed_here=0
fail() {
  echo "  FAILED: $*"
  failed_here=1
}
# Runs test $1 with the further arguments, counting its failure.
run_test() {
  echo "== release: $*"
  failed_here=0
  "$@"
  if [ $failed_here = 0 ]; then echo "  ok"; else failures=$((failures + 1)); fi
}

unpacked=$root/unpacked
top=

# The one archive the sums name, unpacked into an empty folder.
unpack() {
  local sums=$release/SHA256SUMS archive
  [ -f "$sums" ] && [ "$(wc -l <"$sums")" = 1 ] || { fail "no SHA256SUMS of one archive in $release"; return; }
  archive=$(sed -n 's/^[0-9a-f]\{64\}  \(d3dx-setup-[0-9.]*-windows\.zip\)$/\1/p' "$sums")
  [ -n "$archive" ] || { fail "SHA256SUMS names no release archive: $(cat "$sums")"; return; }
  (cd "$release" && sha256sum --quiet -c SHA256SUMS) || { fail "$archive does not match SHA256SUMS"; return; }
  mkdir "$unpacked"
  unzip -q "$release/$archive" -d "$unpacked" || { fail "$archive does not unpack"; return; }
  top=$unpacked/${archive%-windows.zip}
  [ "$(ls -A "$unpacked")" = "$(basename "$top")" ] || fail "the archive's one folder is not $(basename "$top"): $(ls -A "$unpacked")"
}

# The programs of each bitness and no others; nothing of a build machine.
contents() {
  [ -d "$top" ] || { fail "nothing unpacked"; return; }
  local programs
  programs=$(cd "$top" && find . -iname '*.exe' | LC_ALL=C sort | tr '\n' ' ')
  [ "$programs" = "./x64/bin/d3dx-view.exe ./x64/bin/devinfo.exe ./x64/bin/setup.exe ./x86/bin/d3dx-view.exe ./x86/bin/devinfo.exe ./x86/bin/setup.exe " ] ||
    fail "the programs are not exactly setup, devinfo and d3dx-view per bitness: $programs"
  # Each program of its folder's bitness, without the time it was made
  # (a strip after the link, say, would stamp one in).
  local folder arch program pe stamp file
  for folder in x64:x86_64 x86:i686; do
    for program in "$top/${folder%%:*}"/bin/*.exe; do
      arch=$(wine_program_arch "$program") || arch=none
      [ "$arch" = "${folder#*:}" ] || fail "${program#"$top"/} is a $arch program"
      pe=$(od -An -tu4 -j60 -N4 "$program" | tr -d ' ')
      stamp=$(od -An -tx4 -j$((pe + 8)) -N4 "$program" | tr -d ' ')
      [ "$stamp" = 00000000 ] || fail "${program#"$top"/} carries the time stamp 0x$stamp"
    done
  done
  # The DLL of each bitness with both import libraries, and its C header.
  for folder in x64:x86_64 x86:i686; do
    for file in bin/d3dx.dll lib/libd3dx.dll.a lib/d3dx.lib; do
      [ -f "$top/${folder%%:*}/$file" ] || fail "${folder%%:*}/$file is missing"
    done
    program=$top/${folder%%:*}/bin/d3dx.dll
    [ -f "$program" ] || continue
    arch=$(wine_program_arch "$program") || arch=none
    [ "$arch" = "${folder#*:}" ] || fail "${folder%%:*}/bin/d3dx.dll is a $arch DLL"
    pe=$(od -An -tu4 -j60 -N4 "$program" | tr -d ' ')
    stamp=$(od -An -tx4 -j$((pe + 8)) -N4 "$program" | tr -d ' ')
    [ "$stamp" = 00000000 ] || fail "${folder%%:*}/bin/d3dx.dll carries the time stamp 0x$stamp"
  done
  [ -f "$top/include/d3dx/enum/d3dx_c.h" ] || fail "the C header is missing"
  [ -f "$top/include/d3dx/enum/d3dx.h" ] && [ ! -e "$top/x64/include" ] && [ ! -e "$top/x86/include" ] ||
    fail "the headers are not in include/ once"
  [ -z "$(find "$top" -name d3dx.dat)" ] || fail "the archive holds a d3dx.dat"
  local named
  named=$(grep -rlF -e "$repository" -e "$release" "$top")
  [ -z "$named" ] || fail "these files name a folder of the build machine: $named"
}

# samples/consumer built with MinGW for bitness $1 (x64 or x86, compilers
# of $2) against the package of that folder alone, in $root/consumer-$1.
build_samples() {
  local folder=$1 preset=$2 consumer=$root/consumer-$1
  [ -d "$top/$folder/lib/cmake/D3DXSetup" ] || { fail "no CMake package in $folder"; return; }
  # The toolchain searches packages under its root only: the unpacked
  # prefix joins the roots.
  mkdir -p "$consumer"
  printf 'include(%s)\nlist(APPEND CMAKE_FIND_ROOT_PATH "%s")\n' \
    "$repository/cmake/toolchain-$preset.cmake" "$top/$folder" >"$consumer/toolchain.cmake"
  cmake -S "$top/samples/consumer" -B "$consumer" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_PREFIX_PATH="$top/$folder" -DCMAKE_TOOLCHAIN_FILE="$consumer/toolchain.cmake" \
    >"$consumer.log" 2>&1 && cmake --build "$consumer" >>"$consumer.log" 2>&1 ||
    { fail "the samples do not build against $folder/: $(tail -n 20 "$consumer.log")"; return; }
  [ -f "$consumer/setup-check.exe" ] && [ -f "$consumer/game_demo/game-demo.exe" ] ||
    fail "the samples built no setup-check.exe and game-demo.exe"
  [ -f "$consumer/c-game-dll.exe" ] || fail "the samples built no c-game-dll.exe (the game in C through the package)"
  build_c_game_msvc "$folder"
}

# samples/c_game built by clang for the Microsoft ABI against Wine's Windows
# headers, linked by lld-link against the archive's d3dx.lib of bitness $1,
# as $root/consumer-$1/c-game-msvc.exe.
build_c_game_msvc() {
  local folder=$1 target libs arch extra=() out=$root/consumer-$1/c-game-msvc.exe
  case $folder in
    x64) target=x86_64-pc-windows-msvc libs=/usr/lib/x86_64-linux-gnu/wine/x86_64-windows arch=x86_64 ;;
    x86) target=i686-pc-windows-msvc libs=/usr/lib/i386-linux-gnu/wine/i386-windows arch=i686
      extra=(/safeseh:no) ;;
  esac
  if [ ! -f "$libs/libmsvcrt.a" ]; then
    # Wine's i686 import libraries come with libwine-dev:i386, which only a
    # machine that runs 32-bit programs gets.
    if wine_can_run "$arch"; then
      fail "Wine's $target import libraries are missing ($libs; Debian package libwine-dev)"
    else
      echo "  SKIPPED: the game in C for $target: $WINE_SKIP_REASON"
    fi
    return
  fi
  local objects=() source object
  mkdir -p "$root/msvc-$folder"
  for source in "$top/samples/c_game"/c_game_*.c; do
    object=$root/msvc-$folder/$(basename "$source" .c).obj
    clang-19 --target="$target" -std=c99 -O2 -Wall -Wextra -Werror -nostdlibinc \
      -isystem /usr/include/wine/wine/msvcrt -isystem /usr/include/wine/wine/windows -D_MSVCR_VER=0 \
      -DD3DX_DLL -I"$top/include/d3dx" -c "$source" -o "$object" 2>>"$root/msvc-$folder.log" ||
      { fail "clang ($target) cannot compile $(basename "$source"): $(tail -n 5 "$root/msvc-$folder.log")"; return; }
    objects+=("$object")
  done
  lld-link-19 /nologo /out:"$out" /entry:mainCRTStartup /subsystem:console /nodefaultlib "${extra[@]}" \
    "${objects[@]}" "$top/$folder/lib/d3dx.lib" "$libs"/{libmsvcrt,libwinecrt0,libkernel32,libuser32}.a \
    "$libs"/{libgdi32,libddraw,libdxguid}.a >>"$root/msvc-$folder.log" 2>&1 ||
    fail "lld-link ($target) cannot link c-game-msvc.exe: $(tail -n 5 "$root/msvc-$folder.log")"
}

# Under Wine, in a game folder holding the archive's setup.exe and the
# samples of bitness $1: setup.exe driven to the first hardware device,
# its first allowed mode and the default sound device; setup-check.exe and
# game-demo.exe must find and start that choice.
run_as_shipped() {
  local folder=$1 arch=$2 consumer=$root/consumer-$1
  if ! wine_can_run "$arch"; then
    echo "  SKIPPED: $folder under Wine: $WINE_SKIP_REASON"
    return
  fi
  [ -f "$consumer/game_demo/game-demo.exe" ] || { fail "the samples of $folder were not built"; return; }
  local build=${driver_tree[$arch]}
  local devinfo_program=$top/$folder/bin/devinfo.exe
  [ -f "$build/tests/wine/setup_driver.exe" ] || { fail "no setup_driver.exe in $build"; return; }
  case_dir=$root/wine-$folder
  work=$case_dir/game
  mkdir -p "$work"
  cp "$top/$folder/bin/setup.exe" "$build/tests/wine/setup_driver.exe" "$consumer/setup-check.exe" \
    "$consumer/game_demo/game-demo.exe" "$top/$folder/bin/d3dx.dll" "$consumer/c-game-dll.exe" "$work/"
  local games=(c-game-dll.exe)
  if [ -f "$consumer/c-game-msvc.exe" ]; then
    cp "$consumer/c-game-msvc.exe" "$work/"
    games+=(c-game-msvc.exe)
  fi
  wine_prefix_create "$case_dir" && measure_devices || return

  local handle name mode_line mode index
  handle=$(hardware_handle_at 0)
  [ "$handle" != null ] || { fail "devinfo.exe finds no hardware device"; return; }
  name=$(jq -r --argjson h "$handle" '.devices[] | select(.handle == $h) | .name' "$case_dir/devinfo.json")
  mode_line=$(allowed_modes_of "$handle" | head -n1)
  [ -n "$mode_line" ] || { fail "device $handle offers none of the dialog's modes"; return; }
  mode=$(cut -f2 <<<"$mode_line")
  index=$(cut -f3 <<<"$mode_line")
  echo "  device $handle ($name), $mode, Primary Sound Driver"
  drive start "select driver 0" "pick mode $mode" "pick sound Primary Sound Driver" "check on" "click ok" ||
    return
  [ "$(tail -n1 "$case_dir/transcript")" = "exited 0" ] && [ -f "$work/setup.cfg" ] ||
    { fail "setup.exe did not save the choice: $(cat "$case_dir/transcript")"; return; }

  local output status=0 line
  output=$(run_in_case setup-check.exe) || status=$?
  [ "$status" = 0 ] || fail "setup-check.exe exited $status: $output $(cat "$case_dir/stderr")"
  for line in "device: [$handle] $name: found by name and handle" "mode: $mode: offered at index $index" \
    "sound: Primary Sound Driver: found, the default device"; do
    grep -qxF -- "$line" <<<"$output" || fail "setup-check.exe did not print \"$line\": $output"
  done

  status=0
  run_in_case game-demo.exe --json --frames 5 >"$work/game.json" || status=$?
  [ "$status" = 0 ] || fail "game-demo.exe exited $status: $(grep -v 'X connection' "$case_dir/stderr")"
  local width height depth
  IFS=x read -r width height depth <<<"$mode"
  jq -e --argjson h "$handle" --arg n "$name" --argjson w "$width" --argjson ht "$height" \
    --argjson d "$depth" '.device == {handle: $h, name: $n, matched: "name+handle"} and
      .mode == {width: $w, height: $ht, bpp: $d, offered: true} and .displayModeSet and
      .deviceCreated and .framesPresented == 5 and .sound.played' "$work/game.json" >/dev/null 2>&1 ||
    fail "game-demo.exe did not start the choice: $(cat "$work/game.json")"

  # The game in C, through d3dx.dll from the archive, built by MinGW and by
  # clang for the Microsoft ABI, starts the same choice.
  local game
  for game in "${games[@]}"; do
    status=0
    run_in_case "$game" --start 5 >"$work/$game.json" || status=$?
    [ "$status" = 0 ] || { fail "$game exited $status: $(grep -v 'X connection' "$case_dir/stderr")"; continue; }
    jq -e --argjson h "$handle" --arg n "$name" --argjson w "$width" --argjson ht "$height" \
      --argjson d "$depth" '.device == {handle: $h, name: $n, matched: "name+handle"} and
        .mode == {width: $w, height: $ht, bpp: $d, offered: true} and .displayModeSet and
        .deviceCreated and .framesPresented == 5' "$work/$game.json" >/dev/null 2>&1 ||
      fail "$game did not start the choice: $(cat "$work/$game.json")"
  done
}

# The guides as unpacked: each link leads to a file the archive holds.
links() {
  [ -d "$top" ] || { fail "nothing unpacked"; return; }
  python3 "$repository/tools/check_docs.py" --unpacked "$top" || fail "a shipped guide links a file the archive does not hold"
}

started=$SECONDS
run_test unpack
run_test contents
run_test links
for bitness in x64:mingw64:x86_64 x86:mingw32:i686; do
  IFS=: read -r folder preset arch <<<"$bitness"
  run_test build_samples "$folder" "$preset"
  run_test run_as_shipped "$folder" "$arch"
done
echo "release test: $failures failed, $((SECONDS - started)) s"
if [ $failures = 0 ]; then
  rm -rf "$root"
else
  echo "release test: the unpacked archive, builds and prefixes are kept in $root"
  exit 1
fi

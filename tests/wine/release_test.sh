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
for tool in unzip jq sha256sum openssl osslsigncode; do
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
  shipping_files
}

# What a team needs to ship the archive's files at all: the licence, the
# changes, the read-me, sums of the unpacked files, and setup.exe's icon.
shipping_files() {
  cmp -s "$top/LICENSE" "$repository/LICENSE" && grep -q "^This software is provided 'as-is'" "$top/LICENSE" ||
    fail "LICENSE is missing or not the project's zlib licence"
  grep -qx '## 1.0.0' "$top/CHANGELOG.md" 2>/dev/null || fail "CHANGELOG.md has no 1.0.0 section"
  local version=${top##*/d3dx-setup-}
  grep -q "^D3DX Setup $version for Windows"$'\r'"$" "$top/README.txt" 2>/dev/null &&
    grep -q 'docs/shipping.md' "$top/README.txt" || fail "README.txt does not name version $version and docs/shipping.md in CR LF lines"
  local listed present
  listed=$(sed 's/^[0-9a-f]\{64\}  //' "$top/SHA256SUMS" 2>/dev/null)
  present=$(cd "$top" && find . -type f ! -path ./SHA256SUMS | sed 's|^\./||' | LC_ALL=C sort)
  [ -n "$listed" ] && [ "$listed" = "$present" ] || fail "SHA256SUMS does not list exactly the archive's other files"
  (cd "$top" && sha256sum --quiet -c SHA256SUMS) >/dev/null 2>&1 || fail "the unpacked files do not match SHA256SUMS"
  # The icon group holds the logo at 16, 32, 48 and 256 (0) pixels, and the
  # version information says who made the program.
  local folder windres resources size
  for folder in x64:x86_64 x86:i686; do
    windres=${folder#*:}-w64-mingw32-windres
    resources=$("$windres" -i "$top/${folder%%:*}/bin/setup.exe" -O rc 2>/dev/null)
    for size in '\020\020' '\040\040' '\060\060' '\000\000'; do
      grep -qF "\"$size\\000\\000\", 1, 32," <<<"$resources" || fail "${folder%%:*}/bin/setup.exe has no 32-bit icon of size $size"
    done
    grep -q 'VALUE "LegalCopyright", "Copyright (c) 2026 The D3DX Setup authors, zlib licence"' <<<"$resources" ||
      fail "${folder%%:*}/bin/setup.exe names no copyright"
  done
}

# Route $1 of the archive's docs/build-routes.md ("<!-- route: NAME -->" and
# the sh block after it), run in folder $2 for bitness $3 (x64 or x86) after
# the bitness block, with D3DX the unpacked archive; its output in $2.log.
run_route() {
  local name=$1 dir=$2 folder=$3 guide=$top/docs/build-routes.md bitness route
  # shellcheck disable=SC2016
  local extract='$0 == "<!-- route: " name " -->" { found = 1; next }
    found && /^```/ { if (inside) exit; inside = 1; next }
    inside { print }'
  bitness=$(awk -v name=bitness "$extract" "$guide" | grep -vE '^(D3DX|FOLDER)=')
  route=$(awk -v name="$name" "$extract" "$guide")
  [ -n "$bitness" ] && [ -n "$route" ] || { fail "docs/build-routes.md has no route $name"; return 1; }
  (cd "$dir" && D3DX=$top FOLDER=$folder bash -euo pipefail -c "$bitness"$'\n'"$route") >"$dir.log" 2>&1 ||
    { fail "route $name ($folder) fails: $(tail -n 20 "$dir.log")"; return 1; }
}

# The archive's samples built for bitness $1 (x64 or x86, the package's
# toolchain $2) by every route of docs/build-routes.md, in $root/routes-$1; the
# CMake route's build is $root/consumer-$1. Then by a team's own toolchain
# that searches only the compiler's root, with D3DXSetup_DIR; and,
# configured with no toolchain file at all, stopped with a message rather
# than built without manifests.
build_samples() {
  local folder=$1 preset=$2 routes=$root/routes-$1 consumer=$root/consumer-$1 arch
  local package=$top/$folder/lib/cmake/D3DXSetup
  [ -f "$package/toolchain-$preset.cmake" ] || { fail "no toolchain-$preset.cmake in $folder's package"; return; }
  # The team's builds run beside the routes: each is a small project that
  # leaves most of the machine's cores idle.
  arch=$(sed -n 's/^set(CMAKE_SYSTEM_PROCESSOR \(.*\))$/\1/p' "$package/toolchain-$preset.cmake")
  local team=$root/team-$folder
  mkdir -p "$team"
  cat >"$team/toolchain.cmake" <<TOOLCHAIN
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR $arch)
set(CMAKE_C_COMPILER $arch-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER $arch-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER $arch-w64-mingw32-windres)
set(CMAKE_FIND_ROOT_PATH /usr/$arch-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
TOOLCHAIN
  # The team's game finds the package in its top folder and is made in a
  # folder below, where the package's copy of d3dx.dll is a target of its own.
  mkdir -p "$team/game/src"
  printf '%s\n' 'cmake_minimum_required(VERSION 3.25)' 'project(team_game LANGUAGES C)' \
    'find_package(D3DXSetup CONFIG REQUIRED)' 'add_subdirectory(src)' >"$team/game/CMakeLists.txt"
  printf '%s\n' "file(GLOB sources \"$top/samples/c_game/c_game_*.c\")" 'add_executable(team-game ${sources})' \
    'target_link_libraries(team-game PRIVATE D3DXSetup::d3dx_dll ddraw dxguid user32 gdi32)' \
    >"$team/game/src/CMakeLists.txt"
  (cmake -S "$top/samples/consumer" -B "$team/build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$team/toolchain.cmake" -DD3DXSetup_DIR="$package" &&
    cmake --build "$team/build" &&
    cmake -S "$team/game" -B "$team/game-build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DCMAKE_TOOLCHAIN_FILE="$team/toolchain.cmake" -DD3DXSetup_DIR="$package" &&
    cmake --build "$team/game-build") >"$team.log" 2>&1 &
  local team_build=$!
  cmake -S "$top/samples/consumer" -B "$team/bare" -G Ninja -DCMAKE_C_COMPILER="$arch-w64-mingw32-gcc-posix" \
    -DCMAKE_CXX_COMPILER="$arch-w64-mingw32-g++-posix" -DD3DXSetup_DIR="$package" >"$team-bare.log" 2>&1 &
  local bare_configure=$!

  cp -r "$top/samples" "$routes"
  run_route cmake "$routes/consumer" "$folder" && ln -s "$routes/consumer/build" "$consumer"
  [ -f "$consumer/setup-check.exe" ] && [ -f "$consumer/game_demo/game-demo.exe" ] ||
    fail "the samples built no setup-check.exe and game-demo.exe"
  [ -f "$consumer/c-game-dll.exe" ] || fail "the samples built no c-game-dll.exe (the game in C through the package)"
  cmp -s "$consumer/d3dx.dll" "$top/$folder/bin/d3dx.dll" || fail "the build put no d3dx.dll beside c-game-dll.exe"
  [ ! -e "$consumer/game_demo/d3dx.dll" ] || fail "d3dx.dll was put beside game-demo.exe, which links the static layer"
  grep -q 'VALUE "CompanyName", "D3DX sample games"' <("$arch-w64-mingw32-windres" -i \
    "$consumer/game_demo/game-demo.exe" -O rc 2>/dev/null) || fail "game-demo.exe names no company"

  run_route mingw-cpp-static "$routes/consumer" "$folder"
  run_route mingw-c-dll "$routes/c_game" "$folder"
  local wine_lib=/usr/lib/x86_64-linux-gnu/wine/x86_64-windows
  [ "$folder" = x64 ] || wine_lib=/usr/lib/i386-linux-gnu/wine/i386-windows
  if [ -f "$wine_lib/libmsvcrt.a" ]; then
    run_route clang-msvc "$routes/c_game" "$folder"
  elif wine_can_run "$arch"; then
    fail "Wine's $arch import libraries are missing ($wine_lib; Debian package libwine-dev)"
  else
    # They come with libwine-dev:i386, which only a machine that runs
    # 32-bit programs gets.
    echo "  SKIPPED: the clang route for $arch: $WINE_SKIP_REASON"
  fi

  wait "$team_build" ||
    fail "the samples do not build with a team's strict toolchain and D3DXSetup_DIR: $(tail -n 20 "$team.log")"
  [ -f "$team/build/d3dx.dll" ] && [ -f "$team/build/game_demo/game-demo.exe" ] ||
    fail "the team's build made no game-demo.exe or put no d3dx.dll beside c-game-dll.exe"
  cmp -s "$team/game-build/src/d3dx.dll" "$top/$folder/bin/d3dx.dll" ||
    fail "the team's game, made in a folder below find_package's, has no d3dx.dll beside it"
  if wait "$bare_configure"; then
    fail "configured without a toolchain file, the samples would build without their manifests"
  else
    # CMake wraps the message.
    tr -s " \n" "  " <"$team-bare.log" | grep -q "configure with a toolchain file" ||
      fail "configured without a toolchain file, the samples stop for another reason: $(tail -n 10 "$team-bare.log")"
  fi
}

# Signs copies of the files $3... (the archive's, which stay unsigned) into
# folder $2 with a throwaway certificate made in folder $1, as a game signs
# what it ships (docs/shipping.md), and checks each signature.
sign_copies() {
  local keys=$1 out=$2 file
  shift 2
  mkdir -p "$keys" "$out"
  if [ ! -f "$keys/cert.pem" ]; then
    openssl req -x509 -newkey rsa:2048 -nodes -keyout "$keys/key.pem" -out "$keys/cert.pem" -days 2 \
      -subj "/CN=D3DX release test" >"$keys/openssl.log" 2>&1 ||
      { fail "openssl makes no certificate: $(tail -n 3 "$keys/openssl.log")"; return 1; }
  fi
  for file in "$@"; do
    if osslsigncode extract-signature -in "$file" -out "$keys/unexpected.sig" >/dev/null 2>&1; then
      fail "${file#"$top"/} is signed; the release ships unsigned files"
    fi
    osslsigncode sign -certs "$keys/cert.pem" -key "$keys/key.pem" -h sha256 -n "D3DX release test" \
      -in "$file" -out "$out/${file##*/}" >"$keys/sign.log" 2>&1 &&
      osslsigncode verify -CAfile "$keys/cert.pem" -in "$out/${file##*/}" >>"$keys/sign.log" 2>&1 ||
      { fail "${file##*/} cannot be signed and verified: $(tail -n 3 "$keys/sign.log")"; return 1; }
  done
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
  sign_copies "$root/keys" "$case_dir/signed" "$top/$folder/bin/setup.exe" "$top/$folder/bin/d3dx.dll" || return
  cp "$case_dir/signed/setup.exe" "$case_dir/signed/d3dx.dll" "$build/tests/wine/setup_driver.exe" \
    "$consumer/setup-check.exe" "$consumer/game_demo/game-demo.exe" "$consumer/c-game-dll.exe" "$work/"
  cp "$root/routes-$folder/consumer/setup-check.exe" "$work/setup-check-static.exe"
  cp "$root/routes-$folder/c_game/c-game.exe" "$work/"
  local games=(c-game-dll.exe c-game.exe)
  if [ -f "$root/routes-$folder/c_game/c-game-msvc.exe" ]; then
    cp "$root/routes-$folder/c_game/c-game-msvc.exe" "$work/"
    games+=(c-game-msvc.exe)
  fi
  wine_prefix_create "$case_dir" && measure_devices || return

  # The game in C starts from its build folder, where the build put d3dx.dll.
  local status=0
  (cd "$consumer" && wine_run "$case_dir" c-game-dll.exe --list) >"$case_dir/build-folder.json" \
    2>"$case_dir/stderr" || status=$?
  [ "$status" = 0 ] && jq -e --slurpfile info "$case_dir/devinfo.json" '.count > 0 and .count == $info[0].count' "$case_dir/build-folder.json" >/dev/null 2>&1 ||
    fail "c-game-dll.exe does not start from its build folder (exit $status): $(grep -v 'X connection' "$case_dir/stderr" | head -n 5)"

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

  local output line check
  for check in setup-check.exe setup-check-static.exe; do
    status=0
    output=$(run_in_case "$check") || status=$?
    [ "$status" = 0 ] || fail "$check exited $status: $output $(cat "$case_dir/stderr")"
    for line in "device: [$handle] $name: found by name and handle" "mode: $mode: offered at index $index" \
      "sound: Primary Sound Driver: found, the default device"; do
      grep -qxF -- "$line" <<<"$output" || fail "$check did not print \"$line\": $output"
    done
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

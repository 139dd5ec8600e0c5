#!/usr/bin/env bash
# Every test, from a fresh Debian machine: installs what is missing (what
# the Windows builds need while the native ones build), then
# builds and tests the native debug build and the sanitizer build, builds
# both Windows cross builds, checks what they ship and runs the tests of each
# under Wine, then those of one d3dx.dat for both (skipped, saying why, where
# Wine or its 32-bit loader cannot run), makes the release archive and uses
# it as a game team would, then replays the fuzz inputs and fuzzes with a
# fixed seed. That the archive's bytes are the same from every build is a
# separate command, scripts/release_repro_test.sh (four cross builds).
set -euo pipefail
cd "$(dirname "$0")/.."

# Each section is named with the time the run has taken so far, so that a
# slow step shows in the log.
started=$SECONDS
section() {
  local elapsed=$((SECONDS - started))
  printf '== [%d:%02d] %s\n' $((elapsed / 60)) $((elapsed % 60)) "$*"
}

section "packages for the native builds"
scripts/install_deps.sh --native
# The Windows builds' and Wine's packages, minutes of a fresh machine's time,
# are fetched and unpacked while the native builds run.
deps_log=$(mktemp "${TMPDIR:-/tmp}/d3du-install-deps.XXXXXX")
scripts/install_deps.sh >"$deps_log" 2>&1 &
deps_pid=$!

# Each workflow configures and builds its preset; the native ones run their
# tests too, the Windows ones run theirs under Wine below.
# After each build that ships, a game's project is built against its
# installed package (scripts/build_consumer.sh).
section "dev: build and test"
cmake --workflow --preset dev
scripts/build_consumer.sh dev
section "asan: build and test"
cmake --workflow --preset asan
section "packages for the Windows builds and Wine"
deps_status=0
wait "$deps_pid" || deps_status=$?
cat "$deps_log"
rm -f "$deps_log"
[ "$deps_status" = 0 ] || { echo "scripts/install_deps.sh failed (exit status $deps_status)" >&2; exit 1; }
section "mingw64: build"
cmake --workflow --preset mingw64
scripts/build_consumer.sh mingw64
section "mingw32: build"
cmake --workflow --preset mingw32
scripts/build_consumer.sh mingw32

section "Windows programs: what the cross builds ship"
tests/wine/check_windows_programs.sh build/mingw64 x86_64 build/mingw32 i686

# Every Wine prefix of this run is a copy of one made once.
D3DU_WINE_TEMPLATE=$(mktemp -d "${TMPDIR:-/tmp}/d3du-wine-template.XXXXXX")
export D3DU_WINE_TEMPLATE
trap 'rm -rf "$D3DU_WINE_TEMPLATE"' EXIT
for preset in mingw64 mingw32; do
  if [ "$preset" = mingw32 ]; then
    section "mingw64 and mingw32: the same platform under both of Wine's loaders"
    tests/wine/same_platform_check.sh build/mingw64 build/mingw32
  fi
  section "$preset: tests under Wine"
  tests/wine/run_wine_tests.sh "build/$preset" build/dev
  section "$preset: setup.exe driven under Wine"
  tests/wine/setup_dialog_test.sh "build/$preset"
  section "$preset: setup.exe at 96, 144 and 192 DPI and in each language under Wine"
  tests/wine/setup_dpi_test.sh "build/$preset"
  section "$preset: game-demo.exe started from setup.exe's choice under Wine"
  tests/wine/game_demo_test.sh "build/$preset" "build/consumer-$preset/game_demo"
  section "$preset: manifests and version information under Wine"
  tests/wine/program_resources_test.sh "build/$preset" "build/consumer-$preset/game_demo"
  section "$preset: d3dx.dll and the game in C (MinGW and Microsoft ABI) under Wine"
  tests/wine/c_game_test.sh "build/$preset"
done
section "mingw64 and mingw32: d3dx.dat for a standard user under Wine"
tests/wine/standard_user_cache_test.sh build/mingw64 build/mingw32 build/consumer-mingw64/game_demo
tests/wine/standard_user_cache_test.sh build/mingw32 build/mingw64 build/consumer-mingw32/game_demo
section "mingw64 and mingw32: one d3dx.dat"
tests/wine/shared_cache_test.sh build/mingw64 build/mingw32 build/dev

# The release from the two trees above; the test unpacks it and builds and
# runs what a game team would, both bitnesses.
section "release: the archive, unpacked and used as shipped"
scripts/release.sh build/release
tests/wine/release_test.sh build/release build/mingw64 build/mingw32

section "fuzz"
scripts/fuzz.sh
section "every test passed"

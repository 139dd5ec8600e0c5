#!/usr/bin/env bash
# Every test, from a fresh Debian machine: installs what is missing (what
# the Windows builds need while the native ones build), then
# builds and tests the native debug build and the sanitizer build, builds
# both Windows cross builds, checks what they ship and runs the tests of each
# under Wine while the next step runs, replays the fuzz inputs and fuzzes
# with a fixed seed, runs the tests of one d3dx.dat for both (skipped, saying
# why, where Wine or its 32-bit loader cannot run), and makes the release
# archive and uses it as a game team would. That the archive's bytes are the
# same from every build is a separate command, scripts/release_repro_test.sh
# (four cross builds).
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
# The tests under Wine wait mostly on Wine and the X server, not on the
# processors, so each bitness's run goes alongside the work that follows it:
# the x86_64 ones while the i686 tree builds and is checked and the fuzz
# targets run, the i686 ones while the fuzz targets, the tests of both
# bitnesses together and the release's run. Each run's output is kept and printed whole when it
# ends, so that the log reads as if they had run one after the other.
# Every Wine prefix of this run is a copy of one made once.
D3DU_WINE_TEMPLATE=$(mktemp -d "${TMPDIR:-/tmp}/d3du-wine-template.XXXXXX")
export D3DU_WINE_TEMPLATE
job_logs=$(mktemp -d "${TMPDIR:-/tmp}/d3du-test-jobs.XXXXXX")
# A run that stops early takes the tests still running alongside with it.
declare -A job_pids
end_jobs() {
  local pid
  for pid in "${job_pids[@]}"; do
    pkill -P "$pid" 2>/dev/null || true
    kill "$pid" 2>/dev/null || true
  done
  rm -rf "$D3DU_WINE_TEMPLATE" "$job_logs"
}
trap end_jobs EXIT

# wine_tests PRESET: every test of one Windows build under Wine.
wine_tests() {
  local preset=$1
  set -e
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
}

# in_background NAME COMMAND...: runs the command with its output in a log
# of its own; finish NAME waits for it, prints the log and fails as it did.
in_background() {
  local name=$1
  shift
  section "$name: started alongside"
  ("$@") >"$job_logs/$name.log" 2>&1 &
  job_pids[$name]=$!
}
finish() {
  local name=$1 status=0
  wait "${job_pids[$name]}" || status=$?
  unset "job_pids[$name]"
  cat "$job_logs/$name.log"
  if [ "$status" != 0 ]; then
    echo "$name failed (exit status $status)" >&2
    exit 1
  fi
}

section "mingw64: build"
cmake --workflow --preset mingw64
scripts/build_consumer.sh mingw64
in_background wine-x86_64 wine_tests mingw64
section "mingw32: build"
cmake --workflow --preset mingw32
scripts/build_consumer.sh mingw32

section "Windows programs: what the cross builds ship"
tests/wine/check_windows_programs.sh build/mingw64 x86_64 build/mingw32 i686
section "mingw64 and mingw32: the same platform under both of Wine's loaders"
tests/wine/same_platform_check.sh build/mingw64 build/mingw32
in_background wine-i686 wine_tests mingw32

section "fuzz"
scripts/fuzz.sh
finish wine-x86_64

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
finish wine-i686

section "every test passed"

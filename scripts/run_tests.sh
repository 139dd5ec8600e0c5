#!/usr/bin/env bash
# Every test, from a fresh Debian machine: installs what is missing, then
# builds and tests the native debug build and the sanitizer build, builds
# both Windows cross builds, checks what they ship and runs the x86_64 one's
# tests under Wine (skipped, saying why, where Wine cannot run; 32-bit
# programs cannot run here), then replays the fuzz inputs and fuzzes with a
# fixed seed.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install_deps.sh

for preset in dev asan; do
  echo "== $preset: build and test"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset"
  ctest --preset "$preset"
done

for preset in mingw64 mingw32; do
  echo "== $preset: cross build"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset"
done

echo "== Windows programs: what the cross builds ship"
tests/wine/check_windows_programs.sh build/mingw64 x86_64 build/mingw32 i686

echo "== mingw64: tests under Wine"
tests/wine/run_wine_tests.sh

echo "== mingw64: setup.exe driven under Wine"
tests/wine/setup_dialog_test.sh build/mingw64

echo "== fuzz"
scripts/fuzz.sh

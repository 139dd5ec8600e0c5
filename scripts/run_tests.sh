#!/usr/bin/env bash
# Every test, from a fresh Debian machine: installs what is missing, then
# builds and tests the native debug build and the sanitizer build, and
# builds both Windows cross builds (they cannot run on this machine), then
# fuzzes for a bounded time.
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

echo "== fuzz"
scripts/fuzz.sh 45

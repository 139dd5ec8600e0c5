#!/usr/bin/env bash
# The Windows x86_64 build on the real platform, under Wine: every test
# program of the build (what ctest --preset mingw64 runs; each test goes
# through tests/wine/run_under_wine.sh), then devinfo.exe end to end. The
# test command runs this after the native and the cross builds; a machine
# that cannot run Wine skips it and says why.
#
#   tests/wine/run_wine_tests.sh [WINDOWS_BUILD LINUX_BUILD]
#
# The builds default to those of the presets mingw64 and dev.
set -euo pipefail
cd "$(dirname "$0")/../.."
windows=${1:-build/mingw64}
linux=${2:-build/dev}

source scripts/wine/wine_env.sh
if ! wine_can_run; then
  echo "SKIPPED: the tests under Wine: $WINE_SKIP_REASON"
  exit 0
fi

start=$SECONDS
ctest --test-dir "$windows" --output-on-failure
tests/wine/devinfo_under_wine.sh "$windows" "$linux"
echo "The tests under Wine took $((SECONDS - start)) s"

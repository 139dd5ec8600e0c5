#!/usr/bin/env bash
# A Windows build on the real platform, under Wine: every test program of
# the build (what ctest --preset mingw64 or mingw32 runs; each test goes
# through tests/wine/run_under_wine.sh), then devinfo.exe end to end. The
# test command runs this for both builds after the native and the cross
# builds; a machine that cannot run the build's programs under Wine skips it
# and says why.
#
#   tests/wine/run_wine_tests.sh [WINDOWS_BUILD LINUX_BUILD]
#
# The builds default to those of the presets mingw64 and dev; the
# architecture is that of the build's devinfo.exe.
set -euo pipefail
cd "$(dirname "$0")/../.."
windows=${1:-build/mingw64}
linux=${2:-build/dev}

source scripts/wine/wine_env.sh
arch=$(wine_program_arch "$windows/tools/devinfo/devinfo.exe") ||
  { echo "FAIL: $windows/tools/devinfo/devinfo.exe is not a built Windows program" >&2; exit 1; }
if ! wine_can_run "$arch"; then
  echo "SKIPPED: the $arch tests under Wine: $WINE_SKIP_REASON"
  exit 0
fi

start=$SECONDS
ctest --test-dir "$windows" --output-on-failure
tests/wine/devinfo_under_wine.sh "$windows" "$linux"
echo "The $arch tests under Wine took $((SECONDS - start)) s"

#!/usr/bin/env bash
# Times a start of the enumeration layer on the real platform: builds the
# Windows x86_64 start-up benchmark (preset mingw64) and runs it under Wine
# in a fresh prefix of its own, on the virtual desktop. From a fresh Debian
# machine: installs what is missing first. Not part of the test command.
#
#   scripts/bench_wine.sh [--build-dir DIR] [BENCHMARK OPTIONS]
#     --build-dir DIR   where to build (default: build/bench-wine)
#     BENCHMARK OPTIONS are passed on: --rounds N (default 15), --file-cycles N
#
# Prints the machine, the Wine version, the benchmark's table and, as its
# last line, the figures as one JSON object.
set -euo pipefail
repository=$(cd "$(dirname "$0")/.." && pwd)
build=$repository/build/bench-wine
if [ "${1:-}" = "--build-dir" ]; then
  [ $# -ge 2 ] || { echo "bench_wine.sh: --build-dir needs a folder" >&2; exit 2; }
  build=$2
  shift 2
fi

"$repository/scripts/install_deps.sh" cmake ninja-build nlohmann-json3-dev g++-mingw-w64-x86-64 \
  wine wine64 xvfb

source "$repository/scripts/wine/wine_env.sh"
if ! wine_can_run; then
  echo "bench_wine.sh: cannot run Windows programs here: $WINE_SKIP_REASON" >&2
  exit 1
fi

echo "Building wine_startup_bench.exe in $build ..." >&2
# Tests off: the benchmark needs neither GoogleTest nor the test programs.
(cd "$repository" && cmake --preset mingw64 -B "$build" -DD3DU_BUILD_TESTS=OFF -DD3DU_BUILD_BENCHMARKS=ON \
  >/dev/null)
if ! log=$(cmake --build "$build" --target wine_startup_bench 2>&1); then
  echo "$log" >&2
  exit 1
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/d3du-bench-wine.XXXXXX")
cleanup() {
  # Let this prefix's wineserver end before its folder goes.
  WINEPREFIX="$work/prefix" "${WINE64%/*}/wineserver" -w >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT
echo "Creating a Wine prefix in $work ..." >&2
wine_prefix_create "$work"

echo "date:    $(date -u '+%Y-%m-%d %H:%M UTC')"
echo "machine: $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ *//'), $(nproc) cores," \
  "$(awk '/MemTotal/ {printf "%.1f GiB", $2 / 1048576}' /proc/meminfo); $(uname -sr)"
echo "wine:    $("$WINE64" --version 2>/dev/null) ($(dpkg-query -W -f='${Version}' wine64 2>/dev/null || echo '?'))"
echo "load:    $(cut -d' ' -f1-3 /proc/loadavg) before the run"
echo
status=0
# xvfb-run's display going away at the end is no fault of the run.
wine_run "$work" "$build/bench/wine_startup_bench.exe" "$@" 2> >(grep -v '^X connection to' >&2) || status=$?
echo "load:    $(cut -d' ' -f1-3 /proc/loadavg) after the run" >&2
exit $status

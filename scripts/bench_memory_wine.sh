#!/usr/bin/env bash
# Memory over many starts on the real platform: bench/memory_cycles.cpp
# built for Windows (preset mingw64, or mingw32), run under Wine three times
# side by side, each in a fresh prefix of its own: the layer's cycles, the
# bare platform enumeration's (the floor), and cycles that call nothing.
# Needs Wine installed (the test command's packages). Not part of the
# test command; the test that the layer gives back all it takes is
# MemoryCyclesTest in the native tests.
#
#   scripts/bench_memory_wine.sh [--preset P] [--cycles N]
#     --preset P   mingw64 (default) or mingw32, built in build/P
#     --cycles N   cycles per run (default 1000)
#
# Prints the machine, the Wine version and each run's checkpoints and JSON line.
set -euo pipefail
repository=$(cd "$(dirname "$0")/.." && pwd)
preset=mingw64
cycles=1000
while [ $# -gt 0 ]; do
  case $1 in
    --preset)
      [[ ${2:-} =~ ^mingw(64|32)$ ]] || { echo "bench_memory_wine.sh: --preset is mingw64 or mingw32" >&2; exit 2; }
      preset=$2
      shift 2 ;;
    --cycles)
      [[ ${2:-} =~ ^[0-9]+$ ]] || { echo "bench_memory_wine.sh: --cycles needs a count" >&2; exit 2; }
      cycles=$2
      shift 2 ;;
    *) echo "bench_memory_wine.sh: unknown argument $1" >&2; exit 2 ;;
  esac
done
arch=x86_64
[ "$preset" = mingw64 ] || arch=i686

source "$repository/scripts/wine/wine_env.sh"
if ! wine_can_run "$arch"; then
  echo "bench_memory_wine.sh: cannot run Windows programs here: $WINE_SKIP_REASON" >&2
  exit 1
fi
build=$repository/build/$preset
(cd "$repository" && cmake --preset "$preset" >/dev/null)
if ! log=$(cmake --build "$build" --target memory_cycles 2>&1); then
  echo "$log" >&2
  exit 1
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/d3du-memory-wine.XXXXXX")
runs=(layer floor idle)
cleanup() {
  for run in "${runs[@]}"; do
    WINEPREFIX="$work/$run/prefix" "${WINE64%/*}/wineserver" -w >/dev/null 2>&1 || true
  done
  rm -rf "$work"
}
trap cleanup EXIT
# One prefix a run: a Wine session serves one X display, and each run has
# its own.
for run in "${runs[@]}"; do wine_prefix_create "$work/$run"; done

echo "date:    $(date -u '+%Y-%m-%d %H:%M UTC')"
echo "machine: $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ *//'), $(nproc) cores; $(uname -sr)"
echo "wine:    $("$WINE64" --version 2>/dev/null) ($(dpkg-query -W -f='${Version}' wine64 2>/dev/null || echo '?')), $arch program"
# The runs go side by side (most of a cycle is waiting on Wine); their
# outputs are printed in order.
pids=()
for run in "${runs[@]}"; do
  options=(--cycles "$cycles")
  [ "$run" = layer ] || options+=(--baseline "$run")
  wine_run "$work/$run" "$build/bench/memory_cycles.exe" "${options[@]}" >"$work/$run.txt" \
    2> >(grep -v '^X connection to' >&2) &
  pids+=($!)
done
status=0
for pid in "${pids[@]}"; do wait "$pid" || status=$?; done
for run in "${runs[@]}"; do
  echo
  cat "$work/$run.txt"
done
exit "$status"

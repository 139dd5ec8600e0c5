#!/usr/bin/env bash
# Times a start of the enumeration layer on the real platform: builds the
# Windows start-up benchmark (preset mingw64, or mingw32 for the 32-bit
# build) and runs it under Wine in a fresh prefix of its own, on the virtual
# desktop. From a fresh Debian machine: installs what is missing first. Not
# part of the test command.
#
#   scripts/bench_wine.sh [--preset P] [--build-dir DIR] [--fresh-runs N] [BENCHMARK OPTIONS]
#     --preset P        mingw64 (default) or mingw32
#     --build-dir DIR   where to build (default: build/bench-wine, or
#                       build/bench-wine32 for mingw32)
#     --fresh-runs N    also time N starts of fresh processes, each doing one
#                       figure only (cold, warm, floor, swprobe); default 5
#     --dll             the benchmark whose layer is d3dx.dll
#                       (wine_startup_bench_dll.exe), run beside the DLL
#     BENCHMARK OPTIONS are passed on: --rounds N (default 15), --file-cycles N
#
# Prints the machine, the Wine version, the benchmark's table with its JSON
# line, then the fresh-process figures as a table and one JSON line.
set -euo pipefail
repository=$(cd "$(dirname "$0")/.." && pwd)
preset=mingw64
build=
fresh_runs=5
target=wine_startup_bench
while [ $# -gt 0 ]; do
  case $1 in
    --preset)
      [[ ${2:-} =~ ^mingw(64|32)$ ]] || { echo "bench_wine.sh: --preset is mingw64 or mingw32" >&2; exit 2; }
      preset=$2
      shift 2 ;;
    --build-dir)
      [ $# -ge 2 ] || { echo "bench_wine.sh: --build-dir needs a folder" >&2; exit 2; }
      build=$2
      shift 2 ;;
    --fresh-runs)
      [[ ${2:-} =~ ^[0-9]+$ ]] || { echo "bench_wine.sh: --fresh-runs needs a count" >&2; exit 2; }
      fresh_runs=$2
      shift 2 ;;
    --dll)
      target=wine_startup_bench_dll
      shift ;;
    *) break ;;
  esac
done

arch=x86_64 compiler=g++-mingw-w64-x86-64
[ "$preset" = mingw64 ] || arch=i686 compiler=g++-mingw-w64-i686
build=${build:-$repository/build/bench-wine$([ "$preset" = mingw64 ] || echo 32)}
wine32=()
[ "$arch" = x86_64 ] || wine32=(wine32:i386)
"$repository/scripts/install_deps.sh" cmake ninja-build nlohmann-json3-dev "$compiler" llvm-19 wine wine64 xvfb \
  ${wine32[@]+"${wine32[@]}"}

source "$repository/scripts/wine/wine_env.sh"
if ! wine_can_run "$arch"; then
  echo "bench_wine.sh: cannot run Windows programs here: $WINE_SKIP_REASON" >&2
  exit 1
fi

echo "Building $target.exe in $build ..." >&2
# Tests off: the benchmark needs neither GoogleTest nor the test programs.
(cd "$repository" && cmake --preset "$preset" -B "$build" -DD3DU_BUILD_TESTS=OFF -DD3DU_BUILD_BENCHMARKS=ON \
  >/dev/null)
if ! log=$(cmake --build "$build" --target "$target" 2>&1); then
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
echo "wine:    $("$WINE64" --version 2>/dev/null) ($(dpkg-query -W -f='${Version}' wine64 2>/dev/null || echo '?')), $arch program"
echo "load:    $(cut -d' ' -f1-3 /proc/loadavg) before the run"
echo
program=$build/bench/$target.exe
if [ "$target" = wine_startup_bench_dll ]; then
  # Windows finds a program's DLLs in its own folder.
  mkdir "$work/run"
  cp "$program" "$build/dll/d3dx.dll" "$work/run/"
  program=$work/run/$target.exe
fi
# xvfb-run's display going away at the end is no fault of the run.
bench() { wine_run "$work" "$program" "$@" 2> >(grep -v '^X connection to' >&2); }

bench "$@"

if [ "$fresh_runs" -gt 0 ]; then
  echo
  echo "fresh processes: $fresh_runs starts per figure, each the first thing its process does"
  results=$work/fresh.txt
  for ((run = 1; run <= fresh_runs; run++)); do
    # cold before warm: the warm start finds the file the cold one wrote.
    for figure in cold warm floor swprobe; do
      bench --fresh "$figure" >>"$results"
    done
  done
  # The medians, minimums and maximums of the starts, per figure.
  awk -F'"' '
    { for (i = 1; i < NF; i++) if ($i == "figure") figure = $(i + 2)
      ms = $NF; sub(/^:/, "", ms); sub(/}.*/, "", ms)
      values[figure] = values[figure] " " ms; order[figure] = order[figure] ? order[figure] : ++figures }
    END {
      printf "%-10s %10s %10s %10s\n", "figure (ms)", "median", "min", "max"
      json = "{\"benchmark\":\"wine_startup_fresh\",\"starts\":" '"$fresh_runs"'
      for (figure in order) names[order[figure]] = figure
      for (k = 1; k <= figures; k++) {
        figure = names[k]; n = split(values[figure], v, " ")
        for (i = 1; i <= n; i++) for (j = i + 1; j <= n; j++) if (v[j] + 0 < v[i] + 0) { t = v[i]; v[i] = v[j]; v[j] = t }
        median = n % 2 ? v[(n + 1) / 2] : (v[n / 2] + v[n / 2 + 1]) / 2
        printf "%-10s %10.3f %10.3f %10.3f\n", figure, median, v[1], v[n]
        json = json sprintf(",\"%s\":{\"median_ms\":%.4f,\"min_ms\":%.4f,\"max_ms\":%.4f}", figure, median, v[1], v[n])
      }
      print ""; print json "}"
    }' "$results"
fi
echo "load:    $(cut -d' ' -f1-3 /proc/loadavg) after the run" >&2

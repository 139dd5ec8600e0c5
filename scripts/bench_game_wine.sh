#!/usr/bin/env bash
# Times the sample game's start under Wine, warm: a prefix of its own where
# setup.exe has already written d3dx.dat and setup.cfg (device 0 of the
# hardware list, 640x480x16, sound on), and one wine server kept running for
# all runs, so each run pays for its own process only. Not part of the test
# command.
#
#   scripts/bench_game_wine.sh [BUILD_DIR [GAME_DIR [RUNS]]]
#
# BUILD_DIR holds setup.exe and the test driver (default build/mingw64),
# GAME_DIR game-demo.exe (default: the consumer project's build beside it,
# build/consumer-mingw64/game_demo for build/mingw64); RUNS runs of each
# figure (default 9). Per run and as medians it prints:
#   game_resolved     game-demo.exe's own figures, from its process's
#   game_display      creation: setup.cfg read and resolved through the layer
#   game_first_frame  (resolvedMs of --json); mode set and device created
#                     (displayStartedMs); the first Flip returned (firstFrameMs)
#   game_wall         the whole `game-demo.exe --frames 1` from launch to exit
#   setup_dialog_wall setup.exe started by the driver until its dialog is
#                     up, then closed: launch to exit
set -euo pipefail
repository=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$repository/build/mingw64}" && pwd)
game_dir=$(cd "${2:-$(dirname "$build")/consumer-$(basename "$build")/game_demo}" && pwd)
runs=${3:-9}
[[ $runs =~ ^[1-9][0-9]*$ ]] || { echo "bench_game_wine.sh: RUNS is a count" >&2; exit 2; }

source "$repository/scripts/wine/wine_env.sh"
arch=$(wine_program_arch "$game_dir/game-demo.exe") || {
  echo "bench_game_wine.sh: $game_dir/game-demo.exe is not a built Windows program" >&2
  exit 1
}
wine_can_run "$arch" || { echo "bench_game_wine.sh: cannot run here: $WINE_SKIP_REASON" >&2; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/game-bench-wine.XXXXXX")
cleanup() {
  HOME="$work/home" WINEPREFIX="$work/prefix" "${WINE64%/*}/wineserver" -k >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT
echo "Creating a Wine prefix in $work ..." >&2
wine_prefix_create "$work"
mkdir "$work/run"
cp "$build/app/setup.exe" "$build/tests/wine/setup_driver.exe" "$game_dir/game-demo.exe" "$work/run/"

# Everything below runs on one X display with one persistent wine server.
cat >"$work/runs.sh" <<'SCRIPT'
set -euo pipefail
cd "$1/run"
runs=$2
wine=$3
"${wine%/*}/wineserver" -p
now() { date +%s%N; }
"$wine" setup_driver.exe setup.exe start "select driver 0" "pick mode 640x480x16" \
  "pick sound Primary Sound Driver" "check on" "click ok" >/dev/null
[ -f setup.cfg ] || { echo "setup.exe wrote no setup.cfg" >&2; exit 1; }
# One start of each untimed: the first process of a server loads more.
"$wine" game-demo.exe --frames 1 >/dev/null
for ((i = 0; i < runs; i++)); do
  start=$(now)
  json=$("$wine" game-demo.exe --json --frames 1 | tr -d '\r')
  game_wall=$((($(now) - start) / 1000000))
  steps=$(jq -r '[.resolvedMs, .displayStartedMs, .firstFrameMs] | map(floor) | join(" ")' <<<"$json")
  [ "$(jq -r .framesPresented <<<"$json")" = 1 ] || { echo "the game showed no frame: $json" >&2; exit 1; }
  start=$(now)
  "$wine" setup_driver.exe setup.exe start close >/dev/null
  setup_wall=$((($(now) - start) / 1000000))
  echo "$steps $game_wall $setup_wall"
done
SCRIPT
results=$(wine_in "$work" bash "$work/runs.sh" "$work" "$runs" "$WINE64" 2>"$work/stderr") || {
  grep -v 'X connection' "$work/stderr" >&2
  exit 1
}

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
echo "date:    $(date -u '+%Y-%m-%d %H:%M UTC')"
echo "machine: $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ *//'), $(nproc) cores;" \
  "load $(cut -d' ' -f1-3 /proc/loadavg)"
echo "wine:    $("$WINE64" --version 2>/dev/null), $arch programs, $runs runs"
echo
columns='%-6s %14s %14s %17s %11s %18s\n'
printf "$columns" run game_resolved game_display game_first_frame game_wall setup_dialog_wall
run=0
while read -r -a figures; do
  run=$((run + 1))
  printf "$columns" "$run" "${figures[@]/%/ ms}"
done <<<"$results"
medians=()
for column in 1 2 3 4 5; do medians+=("$(cut -d' ' -f$column <<<"$results" | median) ms"); done
printf "$columns" median "${medians[@]}"

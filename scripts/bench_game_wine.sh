#!/usr/bin/env bash
# Times the sample game's start under Wine, warm, against the floor under
# it: a prefix of its own where setup.exe has already written d3dx.dat and
# setup.cfg (device 0 of the hardware list, 640x480x16, sound on), and one
# wine server kept running for all runs, so each run pays for its own
# process only. Not part of the test command.
#
#   scripts/bench_game_wine.sh [BUILD_DIR [GAME_DIR [RUNS]]]
#
# BUILD_DIR holds setup.exe, the test driver and game-start-floor.exe
# (default build/mingw64; build/mingw32 for the i686 programs), GAME_DIR
# game-demo.exe (default: the consumer project's build beside it,
# build/consumer-mingw64/game_demo for build/mingw64); RUNS rounds
# (default 30). Each round starts, in an order that turns round by round:
#   game-demo.exe --json --frames 1   the sample game through the layer
#   game-start-floor.exe --verified   bare calls that check the choice first
#   game-start-floor.exe --bare       bare calls that trust setup.cfg
# then setup.exe's dialog, opened and closed. Per round it prints:
#   game_resolved     game-demo.exe's own figures, from its process's
#   game_display      creation: setup.cfg read and resolved through the layer
#   game_first_frame  (resolvedMs of --json); mode set and device created
#                     (displayStartedMs); the first Flip returned (firstFrameMs)
#   game_wall         the whole `game-demo.exe --frames 1` from launch to exit
#   setup_dialog_wall setup.exe started by the driver until its dialog is
#                     up, then closed: launch to exit
#   verified_first_frame, bare_first_frame
#                     the floor's firstFrameMs, counted as the game's
# then per figure the median and range of firstFrameMs, and the ratios of
# each round's figures (game/verified, game/bare, verified/bare) as median
# and middle half: a round's figures saw the same load on the machine. Last
# comes one JSON line. Where this machine cannot run the programs' kind, it
# says SKIPPED and why, and exits 0.
set -euo pipefail
repository=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$repository/build/mingw64}" && pwd)
game_dir=$(cd "${2:-$(dirname "$build")/consumer-$(basename "$build")/game_demo}" && pwd)
runs=${3:-30}
[[ $runs =~ ^[1-9][0-9]*$ ]] || { echo "bench_game_wine.sh: RUNS is a count" >&2; exit 2; }

source "$repository/scripts/wine/wine_env.sh"
arch=$(wine_program_arch "$game_dir/game-demo.exe") || {
  echo "bench_game_wine.sh: $game_dir/game-demo.exe is not a built Windows program" >&2
  exit 1
}
floor=$build/bench/game-start-floor.exe
if [ "$(wine_program_arch "$floor" 2>/dev/null)" != "$arch" ]; then
  echo "bench_game_wine.sh: $floor is not a built $arch program (cmake --build $build --target game_start_floor)" >&2
  exit 1
fi
if ! wine_can_run "$arch"; then
  echo "bench_game_wine.sh: SKIPPED: cannot run $arch programs here: $WINE_SKIP_REASON"
  exit 0
fi
load_before=$(cut -d' ' -f1-3 /proc/loadavg)

work=$(mktemp -d "${TMPDIR:-/tmp}/game-bench-wine.XXXXXX")
cleanup() {
  HOME="$work/home" WINEPREFIX="$work/prefix" "${WINE64%/*}/wineserver" -k >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT
echo "Creating a Wine prefix in $work ..." >&2
wine_prefix_create "$work"
mkdir "$work/run"
cp "$build/app/setup.exe" "$build/tests/wine/setup_driver.exe" "$game_dir/game-demo.exe" "$floor" "$work/run/"

# Everything below runs on one X display with one persistent wine server.
cat >"$work/runs.sh" <<'SCRIPT'
set -euo pipefail
cd "$1/run"
runs=$2
wine=$3
# wine_in brought the desktop up under a server that ends a few seconds
# after its last program, and a program started while it ends dies: that
# one goes, one that stays for every run takes its place, and the desktop
# comes up again under it.
"${wine%/*}/wineserver" -k
"${wine%/*}/wineserver" -w
"${wine%/*}/wineserver" -p
"$wine" rundll32.exe user32.dll,GetDesktopWindow
now() { date +%s%N; }
"$wine" setup_driver.exe setup.exe start "select driver 0" "pick mode 640x480x16" \
  "pick sound Primary Sound Driver" "check on" "click ok" >/dev/null
[ -f setup.cfg ] || { echo "setup.exe wrote no setup.cfg" >&2; exit 1; }
# One start of each untimed: the first process of a server loads more.
"$wine" game-demo.exe --frames 1 >/dev/null
"$wine" game-start-floor.exe --verified >/dev/null
"$wine" game-start-floor.exe --bare >/dev/null
# A program that fails says so itself, unless Wine or X ended it first.
failed() { echo "round $((i + 1)): $1 exited with status $2" >&2; exit 1; }
game() {
  local start json status=0
  start=$(now)
  json=$("$wine" game-demo.exe --json --frames 1) || status=$?
  [ "$status" = 0 ] || failed "game-demo.exe --json --frames 1" "$status"
  json=$(tr -d '\r' <<<"$json")
  game_wall=$((($(now) - start) / 1000000))
  [ "$(jq -r .framesPresented <<<"$json")" = 1 ] || { echo "the game showed no frame: $json" >&2; exit 1; }
  game_steps=$(jq -r '[.resolvedMs, .displayStartedMs, .firstFrameMs] | join(" ")' <<<"$json")
}
# The floor's firstFrameMs; the program fails unless a frame was shown.
floor() {
  local json status=0
  json=$("$wine" game-start-floor.exe "--$1") || status=$?
  [ "$status" = 0 ] || failed "game-start-floor.exe --$1" "$status"
  json=$(tr -d '\r' <<<"$json")
  [ "$(jq -r .figure <<<"$json")" = "$1" ] || { echo "game-start-floor.exe --$1 printed: $json" >&2; exit 1; }
  jq -r .firstFrameMs <<<"$json"
}
for ((i = 0; i < runs; i++)); do
  # The order turns each round, so that neither figure always follows the
  # same one (a file or a cache the previous process warmed).
  if ((i % 2 == 0)); then
    game
    verified=$(floor verified)
    bare=$(floor bare)
  else
    bare=$(floor bare)
    verified=$(floor verified)
    game
  fi
  start=$(now)
  "$wine" setup_driver.exe setup.exe start close >/dev/null || failed "setup_driver.exe setup.exe start close" $?
  setup_wall=$((($(now) - start) / 1000000))
  echo "$game_steps $game_wall $setup_wall $verified $bare"
done
SCRIPT
results=$(wine_in "$work" bash "$work/runs.sh" "$work" "$runs" "$WINE64" 2>"$work/stderr") || {
  grep -v 'X connection' "$work/stderr" >&2
  exit 1
}

echo "date:    $(date -u '+%Y-%m-%d %H:%M UTC')"
echo "machine: $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ *//'), $(nproc) cores," \
  "$(awk '/MemTotal/ {printf "%.1f GiB", $2 / 1048576}' /proc/meminfo); $(uname -sr)"
echo "wine:    $("$WINE64" --version 2>/dev/null) ($(dpkg-query -W -f='${Version}' wine64 2>/dev/null || echo '?')), $arch programs, $runs rounds"
echo "load:    $load_before before the run, $(cut -d' ' -f1-3 /proc/loadavg) after"
echo
# Columns of $results: game resolved, display, first frame, game wall,
# setup dialog wall, verified first frame, bare first frame.
awk -v arch="$arch" -v rounds="$runs" '
  # The q-quantile, linearly interpolated between the sorted values v[1..n].
  function quantile(v, n, q,   position, low) {
    position = 1 + q * (n - 1); low = int(position)
    return low >= n ? v[n] : v[low] + (position - low) * (v[low + 1] - v[low])
  }
  function sorted(source, target,   i, j, t) {
    for (i = 1; i <= NR; i++) target[i] = source[i]
    for (i = 1; i <= NR; i++) for (j = i + 1; j <= NR; j++) if (target[j] < target[i]) { t = target[i]; target[i] = target[j]; target[j] = t }
  }
  BEGIN { columns = "%-7s %14s %14s %17s %11s %18s %21s %17s\n"
          printf columns, "round", "game_resolved", "game_display", "game_first_frame", "game_wall",
                 "setup_dialog_wall", "verified_first_frame", "bare_first_frame" }
  { for (c = 1; c <= 7; c++) column[c, NR] = $c
    game[NR] = $3; verified[NR] = $6; bare[NR] = $7
    gameOverVerified[NR] = $3 / $6; gameOverBare[NR] = $3 / $7; verifiedOverBare[NR] = $6 / $7
    printf "%-7d %11.1f ms %11.1f ms %14.1f ms %8d ms %15d ms %18.1f ms %14.1f ms\n", NR, $1, $2, $3, $4, $5, $6, $7 }
  END {
    for (c = 1; c <= 7; c++) { for (r = 1; r <= NR; r++) one[r] = column[c, r]; sorted(one, s); medians[c] = quantile(s, NR, 0.5) }
    printf "%-7s %11.1f ms %11.1f ms %14.1f ms %8.0f ms %15.0f ms %18.1f ms %14.1f ms\n", "median",
           medians[1], medians[2], medians[3], medians[4], medians[5], medians[6], medians[7]
    print ""
    printf "%-26s %10s %10s %10s\n", "firstFrameMs", "median", "min", "max"
    json = "{\"benchmark\":\"game_start_floor\",\"arch\":\"" arch "\",\"rounds\":" rounds ",\"firstFrameMs\":{"
    split("game verified bare", names, " ")
    for (k = 1; k <= 3; k++) {
      if (k == 1) sorted(game, s); else if (k == 2) sorted(verified, s); else sorted(bare, s)
      printf "%-26s %10.1f %10.1f %10.1f\n", names[k], quantile(s, NR, 0.5), s[1], s[NR]
      json = json sprintf("%s\"%s\":{\"median\":%.3f,\"min\":%.3f,\"max\":%.3f}", k > 1 ? "," : "", names[k],
                          quantile(s, NR, 0.5), s[1], s[NR])
    }
    print ""
    printf "%-26s %10s %16s\n", "paired ratio (per round)", "median", "middle half"
    json = json "},\"pairedRatios\":{"
    split("game/verified game/bare verified/bare", ratios, " ")
    for (k = 1; k <= 3; k++) {
      if (k == 1) sorted(gameOverVerified, s); else if (k == 2) sorted(gameOverBare, s); else sorted(verifiedOverBare, s)
      printf "%-26s %10.3f %10.3f - %.3f\n", ratios[k], quantile(s, NR, 0.5), quantile(s, NR, 0.25), quantile(s, NR, 0.75)
      json = json sprintf("%s\"%s\":{\"median\":%.4f,\"q1\":%.4f,\"q3\":%.4f}", k > 1 ? "," : "", ratios[k],
                          quantile(s, NR, 0.5), quantile(s, NR, 0.25), quantile(s, NR, 0.75))
    }
    print ""
    print json "}}"
  }' <<<"$results"

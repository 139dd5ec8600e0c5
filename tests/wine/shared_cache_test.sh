#!/usr/bin/env bash
# One d3dx.dat for the programs of both Windows builds, under Wine, where a
# 32-bit and a 64-bit game on one machine share the Windows directory:
#  - a file that one build's devinfo.exe wrote is used by the other's without
#    measuring (no surface, device or format call in Wine's trace, the
#    writer's trace showing them), which reports the same devices and leaves
#    the file byte for byte and in its time stamp as it was; both ways round,
#    and both builds write the same file;
#  - ROUNDS times, the two programs started at the same moment on a prefix
#    without d3dx.dat both report those devices and leave that same file.
#
#   tests/wine/shared_cache_test.sh BUILD_A BUILD_B LINUX_BUILD [ROUNDS]
#
# BUILD_A and BUILD_B are Windows build trees (the test command gives
# build/mingw64 and build/mingw32); LINUX_BUILD holds tools/d3dx-view.
# ROUNDS defaults to 10. Exit 0 also when the machine cannot run both
# builds' programs under Wine: the reason is printed and the test counts as
# skipped.
set -uo pipefail

if [ $# -lt 3 ] || [ $# -gt 4 ] || ! [[ ${4:-10} =~ ^[1-9][0-9]*$ ]]; then
  echo "usage: $0 BUILD_A BUILD_B LINUX_BUILD [ROUNDS]" >&2
  exit 2
fi
devinfo=("$1/tools/devinfo/devinfo.exe" "$2/tools/devinfo/devinfo.exe")
view=$3/tools/d3dx-view
rounds=${4:-10}

source "$(dirname "$0")/../../scripts/wine/wine_env.sh"
source "$(dirname "$0")/checks.sh"
arch=()
for program in "${devinfo[@]}"; do
  [ -f "$program" ] || { echo "FAIL: $program is not built" >&2; exit 1; }
  program_arch=$(wine_program_arch "$program") || { echo "FAIL: $program is not a Windows program" >&2; exit 1; }
  arch+=("$program_arch")
  if ! wine_can_run "$program_arch"; then
    echo "SKIPPED: one d3dx.dat for ${arch[0]} and ${arch[1]:-its partner}: $WINE_SKIP_REASON"
    exit 0
  fi
done
[ -x "$view" ] || { echo "FAIL: $view is not built" >&2; exit 1; }
command -v jq >/dev/null || { echo "SKIPPED: one d3dx.dat: jq is not installed (Debian package jq)"; exit 0; }

work=$(mktemp -d "${TMPDIR:-/tmp}/shared-cache.XXXXXX")
cleanup() {
  for dir in "$work"/*/; do
    WINEPREFIX="$dir/prefix" "${WINE64%/*}/wineserver" -k >/dev/null 2>&1 || true
  done
  rm -rf "$work"
}
trap cleanup EXIT
started=$SECONDS

# Waits for the wine server of prefix folder $1 to end, so that the next run
# starts afresh, as a game started later would.
settle() { HOME="$1/home" WINEPREFIX="$1/prefix" "${WINE64%/*}/wineserver" -w 2>/dev/null; }

# run DIR I NAME: devinfo.exe of build I (0 or 1) --json, traced, in prefix
# folder DIR; DIR/NAME.json the report, DIR/NAME.trace the trace, and in
# `measured` the count of measuring calls. Fails when the program does.
run() {
  local dir=$1 i=$2 name=$3 status=0
  WINE_TRACE=trace+ddraw wine_run "$dir" "${devinfo[$i]}" --json >"$dir/$name.json" \
    2>"$dir/$name.trace" || status=$?
  settle "$dir"
  measured=$(measuring_calls "$dir/$name.trace")
  [ "$status" -eq 0 ] || { fail "${arch[$i]} devinfo.exe --json exits $status"; return 1; }
}

# One build writes d3dx.dat, then the other starts with it.
# written_by I: the writer is build I; the file it wrote is kept as $work/dat$I.
written_by() {
  local writer=$1 reader=$((1 - $1))
  local dir=$work/written-by-${arch[$writer]}-$writer
  local what="${arch[$reader]} with the d3dx.dat of ${arch[$writer]}"
  wine_prefix_create "$dir"
  local cache
  cache=$(wine_windows_dir "$dir")/d3dx.dat
  run "$dir" "$writer" writer || return
  if [ "$measured" -eq 0 ] || [ ! -f "$cache" ]; then
    fail "${arch[$writer]} on an empty prefix: $measured measuring calls traced, d3dx.dat $( [ -f "$cache" ] && echo written || echo missing)"
    return
  fi
  pass "${arch[$writer]} on an empty prefix measured ($measured traced calls) and wrote d3dx.dat"
  cp -p "$cache" "$work/dat$writer"
  cp "$dir/writer.json" "$work/report$writer.json"
  local stamp
  stamp=$(stat -c %y "$cache")

  run "$dir" "$reader" reader || return
  expect_cache_used "$what" "$measured" "$dir/writer.json" "$dir/reader.json" "$work/dat$writer" \
    "$cache" "$stamp"
}

written_by 0
written_by 1
if [ -f "$work/dat0" ] && [ -f "$work/dat1" ]; then
  if cmp -s "$work/dat0" "$work/dat1"; then
    pass "${arch[0]} and ${arch[1]} write the same d3dx.dat ($(stat -c %s "$work/dat0") bytes)"
  else
    fail "${arch[0]} and ${arch[1]} write different d3dx.dat files: $(cmp "$work/dat0" "$work/dat1")"
  fi
  if "$view" --json "$work/dat0" >"$work/view.json" 2>/dev/null; then
    expect "the Linux viewer finds that file valid and undamaged" "$work/view.json" \
      '.header.valid and (.damage | length) == 0'
  else
    fail "the Linux viewer could not read that file"
  fi
fi
if ! [ -f "$work/dat0" ] || ! cmp -s "$work/report0.json" "$work/report1.json" 2>/dev/null; then
  fail "no common report and file to hold the simultaneous starts to"
  echo "one d3dx.dat: $failures check(s) failed" >&2
  exit 1
fi

# Both programs at the same moment on a prefix without d3dx.dat, in one
# display and one wine server, as two games started together would be.
dir=$work/together
wine_prefix_create "$dir"
cache=$(wine_windows_dir "$dir")/d3dx.dat
both_measured=0
round_failures=0
for ((round = 1; round <= rounds; round++)); do
  rm -f "$cache"
  before=$failures
  WINE_TRACE=trace+ddraw wine_in "$dir" sh -c '
    "$1" "$2" --json >"$4/a.json" 2>"$4/a.trace" & a=$!
    "$1" "$3" --json >"$4/b.json" 2>"$4/b.trace" & b=$!
    wait $a; echo $? >"$4/a.status"
    wait $b; echo $? >"$4/b.status"' sh "$WINE64" "${devinfo[0]}" "${devinfo[1]}" "$dir" 2>/dev/null
  settle "$dir"
  for side in a b; do
    i=$([ $side = a ] && echo 0 || echo 1)
    status=$(cat "$dir/$side.status" 2>/dev/null || echo none)
    [ "$status" = 0 ] || fail "round $round: ${arch[$i]} devinfo.exe exits $status"
    cmp -s "$dir/$side.json" "$work/report0.json" ||
      fail "round $round: ${arch[$i]} reports differently: $(diff "$work/report0.json" "$dir/$side.json" | head -5)"
  done
  if [ ! -f "$cache" ]; then
    fail "round $round: no d3dx.dat was left"
  elif ! cmp -s "$cache" "$work/dat0"; then
    mkdir -p "$work/round$round" && cp "$cache" "$work/round$round/"
    fail "round $round: d3dx.dat differs from the one a single start writes"
  fi
  [ "$(measuring_calls "$dir/a.trace")" -gt 0 ] && [ "$(measuring_calls "$dir/b.trace")" -gt 0 ] &&
    both_measured=$((both_measured + 1))
  if [ "$failures" -ne "$before" ]; then
    round_failures=$((round_failures + 1))
    mkdir -p "$work/round$round" && cp "$dir"/[ab].* "$work/round$round/"
  fi
done
if [ "$round_failures" -eq 0 ]; then
  pass "$rounds simultaneous starts of ${arch[0]} and ${arch[1]} on an empty prefix: both report the same devices and leave the same valid d3dx.dat (both measured in $both_measured rounds, one used the other's file in the rest)"
else
  fail "simultaneous starts: $round_failures of $rounds rounds failed"
  trap - EXIT
  echo "one d3dx.dat: the prefixes, reports and traces are kept in $work" >&2
fi

echo "one d3dx.dat for ${arch[0]} and ${arch[1]}: $((SECONDS - started)) s"
if [ "$failures" -ne 0 ]; then
  echo "one d3dx.dat: $failures check(s) failed" >&2
  exit 1
fi
echo "one d3dx.dat: all checks passed"

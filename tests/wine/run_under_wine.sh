#!/usr/bin/env bash
# Runs one Windows test program under Wine: the emulator that CTest puts in
# front of every test command of the mingw64 and mingw32 builds
# (cmake/D3duTesting.cmake).
#
#   tests/wine/run_under_wine.sh DIR PROGRAM.exe ARGS...
#   tests/wine/run_under_wine.sh DIR --begin-session | --end-session
#
# DIR holds one Wine prefix and HOME shared by all the test programs of a
# build tree: a prefix costs seconds to create, and the unit tests keep to
# temporary folders of their own, so sharing it is safe. The first caller
# creates it; callers running in parallel wait for that. Every program runs
# in one Wine session that lasts until --end-session (CTest's fixture
# around the Wine tests ends it after the last one), so no test can start
# while a session is ending. The test programs open no window, so no X
# display is started. The program's exit code is kept; carriage returns are
# taken out of its output, which CTest reads as text lines (test discovery
# parses it).
#
# A failure always says why on standard error: which step failed (the
# prefix, the session, the program), its exit status, and what Wine printed,
# so that a test that never reached its first line does not fail silently.
set -uo pipefail

if [ $# -lt 2 ]; then
  echo "usage: $0 DIR PROGRAM.exe [ARGS...] | $0 DIR --begin-session | --end-session" >&2
  exit 2
fi
dir=$1
shift

source "$(dirname "$0")/../../scripts/wine/wine_env.sh"
say() { echo "run_under_wine: $*" >&2; }

mkdir -p "$dir" && dir=$(cd "$dir" && pwd) || { say "cannot make the folder $dir"; exit 1; }
if [ "$1" = --end-session ]; then
  wine_session_end "$dir"
  exit 0
fi
arch=x86_64
[ "$1" = --begin-session ] || arch=$(wine_program_arch "$1") ||
  { say "$1 is not a Windows program of x86_64 or i686"; exit 1; }
if ! wine_can_run "$arch"; then
  say "cannot run $arch Windows programs here: $WINE_SKIP_REASON"
  exit 1
fi

(
  flock 9
  if [ ! -e "$dir/ready" ]; then
    rm -rf "$dir/prefix" "$dir/home"
    status=0
    wine_prefix_create "$dir" 9>&- >"$dir/prefix.log" 2>&1 || status=$?
    if [ "$status" -eq 0 ] && [ -d "$dir/prefix/drive_c/windows" ]; then
      touch "$dir/ready"
    else
      say "creating the Wine prefix in $dir failed (status $status); it printed:"
      sed 's/^/  /' "$dir/prefix.log" >&2
    fi
  fi
  [ -e "$dir/ready" ] && wine_session_begin "$dir" 9>&-
) 9>"$dir/lock" || exit 1
[ "$1" != --begin-session ] || exit 0

# Wine's own errors go to standard error with the program's; they are shown
# when the program fails, which is when they explain something. The output
# passes through as it comes, so a test that hangs still shows how far it got.
errors=$(mktemp "${TMPDIR:-/tmp}/run_under_wine.XXXXXX") && count=$(mktemp "${TMPDIR:-/tmp}/run_under_wine.XXXXXX") ||
  { say "no temporary files"; exit 1; }
trap 'rm -f "$errors" "$count"' EXIT
wine_session_env "$dir" env WINEDEBUG=-all,err+all "$WINE64" "$@" 2>"$errors" </dev/null |
  { tr -d '\r' | tee /dev/fd/3 | wc -l >"$count"; } 3>&1
status=${PIPESTATUS[0]}
lines=$(cat "$count")
wine_error='^[0-9a-f]{4}:(err|fixme):'
program=${1##*/}
if [ "$status" -eq 0 ] && [ "$lines" -gt 0 ]; then
  grep -Ev "$wine_error" "$errors" >&2
  exit 0
fi
cat "$errors" >&2
if [ "$status" -eq 0 ]; then
  # A program that Wine ends from outside (its session ending, wineserver
  # -k) exits 0 as far as Linux sees it. Every test program writes its
  # results, so silence means it never got to say them.
  say "$program ($arch) under Wine exited 0 without writing a line: it was ended from outside, e.g. by the end of its Wine session; counted as a failure"
  exit 1
fi
if [ "$status" -gt 128 ] && [ "$status" -lt 192 ]; then
  cause="killed by signal $((status - 128)) ($(kill -l $((status - 128)) 2>/dev/null || echo '?'))"
else
  cause="exit status $status"
fi
if grep -q '^wine: ' "$errors"; then
  say "Wine could not start $program ($arch): $cause; $(grep -m1 '^wine: ' "$errors")"
elif [ "$lines" -eq 0 ]; then
  say "$program ($arch) under Wine ended with $cause before writing a line: Wine did not start it, or it died on the way in (Wine's messages are above, if it printed any)"
else
  say "$program ($arch) under Wine ended with $cause (its output: $lines lines, above)"
fi
exit "$status"

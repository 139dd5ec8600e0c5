#!/usr/bin/env bash
# The Wine wrapper says why a run failed and never passes one that said
# nothing:
#
#   tests/wine/run_under_wine_test.sh DIR EXIT_PROBE.exe
#
# DIR is the wrapper's folder of the build (its prefix and session); the
# probe is tests/wine/exit_probe.cpp built for Windows.
set -uo pipefail
if [ $# -ne 2 ]; then
  echo "usage: $0 DIR EXIT_PROBE.exe" >&2
  exit 2
fi
wrapper=$(dirname "$0")/run_under_wine.sh
dir=$1 probe=$2
source "$(dirname "$0")/checks.sh"
work=$(mktemp -d "${TMPDIR:-/tmp}/run_under_wine_test.XXXXXX")
trap 'rm -rf "$work"' EXIT

# check WHAT STATUS OUTPUT ERROR -- ARGS: the wrapper's exit status, its
# output exactly (CRs taken out; * for any), and an extended pattern its error output
# must match; an empty ERROR means no error output at all.
check() {
  local what=$1 want=$2 out=$3 err=$4 status=0 ok=1
  shift 5
  "$wrapper" "$dir" "$@" >"$work/out" 2>"$work/err" || status=$?
  [ "$status" -eq "$want" ] && { [ "$out" = '*' ] || [ "$(cat "$work/out")" = "$out" ]; } || ok=0
  if [ -z "$err" ]; then [ ! -s "$work/err" ] || ok=0; else grep -Eq "$err" "$work/err" || ok=0; fi
  if [ "$ok" -eq 1 ]; then
    pass "$what"
  else
    fail "$what: exit status $status (want $want); output and error output:"
    cat "$work/out" "$work/err" >&2
  fi
}

ran="exit_probe ran"
check "a run that writes and exits 0 passes, with nothing added" 0 "$ran" "" -- "$probe"
check "a program's own status passes through, and is named" 3 "$ran" \
  'exit_probe.exe \((x86_64|i686)\) under Wine ended with exit status 3' -- "$probe" exit 3
check "a run that wrote nothing and exited 0 fails: it was ended from outside" 1 "" \
  'exited 0 without writing a line' -- "$probe" silent
head -c 4096 "$probe" >"$work/truncated.exe"
check "a program Wine cannot start fails with Wine's own message" 1 '*' \
  'Wine could not start truncated.exe.*wine: failed to start' -- "$work/truncated.exe"
[ "$failures" -eq 0 ]

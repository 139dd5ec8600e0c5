#!/usr/bin/env bash
# Runs one Windows test program under Wine: the emulator that CTest puts in
# front of every test command of the mingw64 and mingw32 builds
# (cmake/D3duTesting.cmake).
#
#   tests/wine/run_under_wine.sh DIR PROGRAM.exe ARGS...
#
# DIR holds one Wine prefix and HOME shared by all the test programs of a
# build tree: a prefix costs seconds to create, and the unit tests keep to
# temporary folders of their own, so sharing it is safe. The first caller
# creates it; callers running in parallel wait for that. The test programs
# open no window, so no X display is started. The program's exit code is
# kept; carriage returns are taken out of its output, which CTest reads as
# text lines (test discovery parses it).
set -uo pipefail

if [ $# -lt 2 ]; then
  echo "usage: $0 DIR PROGRAM.exe [ARGS...]" >&2
  exit 2
fi
dir=$1
shift

source "$(dirname "$0")/../../scripts/wine/wine_env.sh"
if ! wine_can_run "$(wine_program_arch "$1" || echo x86_64)"; then
  echo "run_under_wine: cannot run Windows programs here: $WINE_SKIP_REASON" >&2
  exit 1
fi

mkdir -p "$dir"
dir=$(cd "$dir" && pwd)
wine_here() {
  env -u DISPLAY HOME="$dir/home" WINEPREFIX="$dir/prefix" WINEDEBUG=-all \
    WINEDLLOVERRIDES="mscoree,mshtml=" "$@"
}

(
  flock 9
  if [ ! -e "$dir/ready" ]; then
    rm -rf "$dir/prefix" "$dir/home"
    wine_prefix_create "$dir" 9>&- && [ -d "$dir/prefix/drive_c/windows" ] && touch "$dir/ready"
  fi
  # The first program of a Wine session starts Wine's background processes,
  # which inherit its output. Were that a test, CTest would wait for them to
  # end before it took the test as finished; so a new session is begun here,
  # with output to nowhere, and kept for a while between tests.
  if [ -e "$dir/ready" ] && wine_here "${WINE64%/*}/wineserver" -p10 </dev/null >/dev/null 2>&1 9>&-; then
    wine_here "$WINE64" cmd.exe /c exit </dev/null >/dev/null 2>&1 9>&-
  fi
) 9>"$dir/lock"
if [ ! -e "$dir/ready" ]; then
  echo "run_under_wine: the Wine prefix in $dir could not be created" >&2
  exit 1
fi

wine_here "$WINE64" "$@" | tr -d '\r'

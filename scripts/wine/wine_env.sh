#!/usr/bin/env bash
# Sourced by the Wine test scripts: a Wine prefix and HOME of the caller's
# own, the virtual desktop so that DirectDraw offers the usual mode list, and
# a null ALSA default so that DirectSound reports devices.
#
#   source scripts/wine/wine_env.sh
#   wine_can_run || { echo "skipped: $WINE_SKIP_REASON"; exit 0; }
#   wine_prefix_create DIR        # DIR/prefix, DIR/home; a few seconds
#   wine_run DIR PROGRAM.exe ARGS # exit code of the program is kept

WINE64=${WINE64:-/usr/lib/wine/wine64}
WINE_DESKTOP_SIZE=${WINE_DESKTOP_SIZE:-1024x768}

# True when this machine can run 64-bit Windows programs under Wine with a
# virtual X display; otherwise sets WINE_SKIP_REASON.
wine_can_run() {
  WINE_SKIP_REASON=
  if [ ! -x "$WINE64" ]; then
    WINE_SKIP_REASON="Wine is not installed ($WINE64 missing; Debian packages wine, wine64)"
  elif ! command -v xvfb-run >/dev/null 2>&1; then
    WINE_SKIP_REASON="xvfb-run is not installed (Debian package xvfb)"
  fi
  [ -z "$WINE_SKIP_REASON" ]
}

# Runs a command with the environment of prefix folder $1 on a fresh virtual
# X display; every output of Wine itself is silenced, unless WINE_TRACE names
# debug channels to log on standard error (WINE_TRACE=trace+ddraw).
wine_in() {
  local dir=$1
  shift
  HOME="$dir/home" WINEPREFIX="$dir/prefix" WINEDEBUG="${WINE_TRACE:--all}" WINEDLLOVERRIDES="mscoree,mshtml=" \
    xvfb-run -a -s "-screen 0 1280x1024x24" "$@"
}

wine_prefix_create() {
  local dir=$1
  mkdir -p "$dir/home"
  printf 'pcm.!default { type null }\nctl.!default { type null }\n' >"$dir/home/.asoundrc"
  # Every program of this prefix opens in one virtual desktop: the mode list
  # of the usual sizes, and the program's own exit code kept (starting it
  # through explorer /desktop would lose it).
  wine_in "$dir" sh -c "
    '$WINE64' reg add 'HKCU\\Software\\Wine\\Explorer' /v Desktop /d Default /f &&
    '$WINE64' reg add 'HKCU\\Software\\Wine\\Explorer\\Desktops' /v Default /d '$WINE_DESKTOP_SIZE' /f &&
    '${WINE64%/*}/wineserver' -w" >/dev/null 2>&1
}

# The prefix's Windows directory, where d3dx.dat lands.
wine_windows_dir() {
  printf '%s\n' "$1/prefix/drive_c/windows"
}

wine_run() {
  local dir=$1
  shift
  wine_in "$dir" "$WINE64" "$@"
}

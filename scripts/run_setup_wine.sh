#!/usr/bin/env bash
# Runs the real Windows setup.exe under Wine on this machine's X display.
# From a fresh Debian machine: installs what is missing (Wine, the MinGW-w64
# compiler), builds the mingw64 preset's setup.exe, creates a Wine prefix of
# its own in a per-user folder on first use, and opens the Setup dialog. OK
# writes setup.cfg into the folder this is run from; d3dx.dat lands in the
# prefix's Windows directory.
#   scripts/run_setup_wine.sh
# MINGW64_BUILD_DIR names another build folder than build/mingw64.
set -euo pipefail
here=$PWD
repository=$(cd "$(dirname "$0")/.." && pwd)
build=${MINGW64_BUILD_DIR:-$repository/build/mingw64}
data=${XDG_DATA_HOME:-$HOME/.local/share}/d3dx-setup
prefix=$data/wine-prefix

if [ -z "${DISPLAY:-}" ]; then
  echo "No X display (DISPLAY is not set): run this in a graphical session." >&2
  echo "scripts/capture_wine_dialog.sh takes a picture of the dialog without one." >&2
  exit 1
fi

"$repository/scripts/install_deps.sh" wine wine64 fonts-wine cmake ninja-build \
  g++-mingw-w64-x86-64 googletest
source "$repository/scripts/wine/wine_env.sh"

echo "Building setup.exe in $build ..."
cmake -S "$repository" -B "$build" --preset mingw64 >/dev/null
if ! log=$(cmake --build "$build" --target setup 2>&1); then
  echo "$log"
  exit 1
fi

wine_here() { WINEPREFIX="$prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" "$@"; }
if [ ! -d "$prefix/drive_c/windows" ]; then
  echo "Creating the Wine prefix $prefix (once) ..."
  mkdir -p "$data"
  # A virtual desktop of its own gives DirectDraw the usual list of modes,
  # whatever this display offers.
  wine_here "$WINE64" reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d Default /f >/dev/null 2>&1
  wine_here "$WINE64" reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Default \
    /d "$WINE_DESKTOP_SIZE" /f >/dev/null 2>&1
  wine_here "${WINE64%/*}/wineserver" -w
  # Wine's own fonts are found only in the prefix's font folder.
  cp /usr/share/wine/fonts/* "$prefix/drive_c/windows/Fonts/" 2>/dev/null || true
fi

echo "setup.exe under Wine: OK writes $here/setup.cfg; d3dx.dat is in $prefix/drive_c/windows"
cd "$here"
exec env WINEPREFIX="$prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" \
  "$WINE64" "$build/app/setup.exe"

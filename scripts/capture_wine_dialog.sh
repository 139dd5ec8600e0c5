#!/usr/bin/env bash
# Renews docs/setup-dialog-wine.png: the real setup.exe under Wine, with a
# driver, a mode and a sound device chosen and sounds enabled, taken from an
# X display of its own and cut to the dialog's window. With --dpi N the
# prefix's LogPixels is N (Wine's default is 96) and the picture is
# docs/setup-dialog-wine-Ndpi.png. With --branded the example setup.ini and
# logo of tests/branding/ stand beside setup.exe, and the picture is
# docs/setup-dialog-branded.png. With --lang LOCALE the program runs with
# LANG=LOCALE (de_DE.UTF-8: the dialog in German) and the picture is
# docs/setup-dialog-wine-LL.png, LL the locale's language.
#   scripts/capture_wine_dialog.sh [--branded] [--dpi N] [--lang LOCALE] [BUILD_DIR]   (default: build/mingw64)
# Installs what is missing and builds setup.exe and the test driver first.
set -euo pipefail
repository=$(cd "$(dirname "$0")/.." && pwd)
dpi=
branded=
if [ "${1:-}" = --branded ]; then
  branded=1
  shift
fi
if [ "${1:-}" = --dpi ]; then
  dpi=${2:-}
  [[ $dpi =~ ^[1-9][0-9]{1,2}$ ]] || { echo "--dpi takes a number from 10 to 999, not '$dpi'" >&2; exit 2; }
  shift 2
fi
locale=
if [ "${1:-}" = --lang ]; then
  locale=${2:-}
  [[ $locale =~ ^[a-z]{2}_[A-Z]{2}\.UTF-8$ ]] || { echo "--lang takes a locale such as de_DE.UTF-8, not '$locale'" >&2; exit 2; }
  shift 2
fi
build=${1:-$repository/build/mingw64}
output=$repository/docs/setup-dialog-wine${dpi:+-${dpi}dpi}${locale:+-${locale:0:2}}.png
[ -z "$branded" ] || output=$repository/docs/setup-dialog-branded${dpi:+-${dpi}dpi}.png

"$repository/scripts/install_deps.sh" wine wine64 fonts-wine xvfb xauth imagemagick cmake ninja-build \
  g++-mingw-w64-x86-64 googletest locales-all fonts-ipafont-gothic fonts-arphic-uming fonts-nanum
source "$repository/scripts/wine/wine_env.sh"
wine_can_run || { echo "cannot run Windows programs here: $WINE_SKIP_REASON" >&2; exit 1; }

echo "Building setup.exe in $build ..."
cmake -S "$repository" -B "$build" --preset mingw64 >/dev/null
if ! log=$(cmake --build "$build" --target setup setup_driver 2>&1); then
  echo "$log"
  exit 1
fi

work=$(mktemp -d)
xvfb_pid=
cleanup() {
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

# The screen and Wine's virtual desktop have one size, so the desktop fills
# the screen and window positions are screen positions.
size=1024x768
WINE_DESKTOP_SIZE=$size wine_prefix_create "$work"
# Wine's own fonts (Debian fonts-wine) are found only in the prefix's font
# folder; with them "MS Sans Serif" and the caption's close box look as on
# Windows.
cp /usr/share/wine/fonts/* "$work/prefix/drive_c/windows/Fonts/"
# Wine reads the DPI when a program starts.
if [ -n "$dpi" ]; then
  wine_in "$work" sh -c "'$WINE64' reg add 'HKCU\\Control Panel\\Desktop' /v LogPixels /t REG_DWORD /d $dpi /f &&
    '${WINE64%/*}/wineserver' -w" >/dev/null 2>&1
fi
mkdir "$work/run"
cp "$build/app/setup.exe" "$build/tests/wine/setup_driver.exe" "$work/run/"
[ -z "$branded" ] || cp "$repository/tests/branding/setup.ini" "$repository/tests/branding/starfall.bmp" "$work/run/"

Xvfb -displayfd 5 -screen 0 "${size}x24" -nolisten tcp 5>"$work/display" 2>/dev/null &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
display=:$(head -n 1 "$work/display")

# The driver makes the choice, says where the dialog is, and holds it still
# while the picture is taken.
(cd "$work/run" && env ${locale:+-u LC_ALL -u LC_MESSAGES LANG="$locale"} DISPLAY="$display" HOME="$work/home" WINEPREFIX="$work/prefix" \
  WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" \
  "$WINE64" setup_driver.exe setup.exe start "select driver 0" "pick mode 640x480x16" \
  "pick sound Primary Sound Driver" "check on" rect "sleep 4000" close) \
  >"$work/transcript" 2>"$work/stderr" &
driver_pid=$!

rect=
for _ in $(seq 600); do
  rect=$(tr -d '\r' <"$work/transcript" | grep -E '^-?[0-9]+ -?[0-9]+ [0-9]+ [0-9]+$' || true)
  [ -n "$rect" ] && break
  kill -0 "$driver_pid" 2>/dev/null || break
  sleep 0.1
done
if [ -z "$rect" ]; then
  cat "$work/transcript" "$work/stderr" >&2
  echo "the dialog did not appear" >&2
  exit 1
fi
read -r x y width height <<<"$rect"
# Let the last choice paint.
sleep 1
import -display "$display" -window root -crop "${width}x${height}+${x}+${y}" +repage "$output"
wait "$driver_pid" || { cat "$work/stderr" >&2; echo "the driver failed" >&2; exit 1; }
echo "wrote ${output#"$repository"/} (${width}x${height} at $x,$y of $display)"

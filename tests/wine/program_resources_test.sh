#!/usr/bin/env bash
# What Windows reads from the programs we ship, under Wine: every program's
# manifest gives an activation context that runs it as the invoking user
# (no installer-detection prompt for a 32-bit setup.exe), names Windows 7
# to 11 and per-monitor DPI awareness, and under which comctl32 comes from
# winsxs and knows version 6's button ideal size; the running setup
# dialog's process has that comctl32;
# every file's version information (GetFileVersionInfoA, VerQueryValueA)
# carries the version devinfo --report names, its own file name, a
# description and the product name.
#
#   tests/wine/program_resources_test.sh [BUILD_DIR [GAME_DIR]]
#
# BUILD_DIR: a built mingw64 or mingw32 tree (default build/mingw64);
# GAME_DIR: the folder with game-demo.exe (default: the consumer build beside
# BUILD_DIR), left out when it holds none. Exits 0 with SKIPPED and the reason
# where the build's programs cannot run under Wine.
set -uo pipefail
repository=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$repository/build/mingw64}
game_dir=${2:-$(dirname "$build")/consumer-$(basename "$build")/game_demo}
source "$repository/scripts/wine/wine_env.sh"
source "$repository/tests/wine/checks.sh"

probe=$build/tests/wine/program_resources.exe
programs=("$build/app/setup.exe" "$build/tools/devinfo/devinfo.exe" "$build/tools/d3dx-view.exe"
  "$build/tools/brand_setup/brand-setup.exe")
[ -f "$game_dir/game-demo.exe" ] && programs+=("$game_dir/game-demo.exe")
for program in "$probe" "${programs[@]}"; do
  [ -f "$program" ] || { echo "FAIL: $program is not built" >&2; exit 1; }
done
arch=$(wine_program_arch "$probe") || { echo "FAIL: $probe is not a Windows program" >&2; exit 1; }
if ! wine_can_run "$arch"; then
  echo "SKIPPED: manifests and version information ($arch): $WINE_SKIP_REASON"
  exit 0
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/program-resources.XXXXXX")
trap 'WINEPREFIX="$work/prefix" "${WINE64%/*}/wineserver" -k >/dev/null 2>&1; rm -rf "$work"' EXIT
wine_prefix_create "$work" || { echo "FAIL: no Wine prefix" >&2; exit 1; }
# Windows programs take no Unix absolute paths: each program is copied
# beside the probe and named relatively.
cp "$probe" "${programs[@]}" "$work/"
names=()
for program in "${programs[@]}"; do names+=("${program##*/}"); done

# The version devinfo --report names: the one source of every file's.
(cd "$work" && wine_run "$work" devinfo.exe --report report.txt) >/dev/null 2>&1
version=$(tr -d '\r' <"$work/report.txt" 2>/dev/null | sed -n '1s/^devinfo \([0-9.]*\) report$/\1/p')
[ -n "$version" ] || fail "devinfo --report names no version"

(cd "$work" && wine_run "$work" program_resources.exe "${names[@]}") >"$work/facts.txt" 2>&1 ||
  fail "program_resources.exe could not read every file: $(grep missing "$work/facts.txt" | head -5)"
fact() { sed -n "s/^$1: $2: //p" "$work/facts.txt" | tr -d '\r'; }

supported_os="{35138b9a-5d96-4fbd-8e2d-a2440225f93a} {4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38} {1f676c76-80e1-4239-95bb-83d0f6d0da78} {8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"
for name in "${names[@]}"; do
  what="$arch $name"
  [ "$(fact "$name" "run level")" = asInvoker ] && pass "$what runs as the invoking user" ||
    fail "$what: run level '$(fact "$name" "run level")'"
  [ "$(fact "$name" "supported OS" | sort | tr '\n' ' ')" = "$(tr ' ' '\n' <<<"$supported_os" | sort | tr '\n' ' ')" ] &&
    pass "$what names Windows 7, 8, 8.1 and 10/11" || fail "$what: supported OS $(fact "$name" "supported OS" | tr '\n' ' ')"
  [ "$(fact "$name" dpiAware)" = true/pm ] && [ "$(fact "$name" dpiAwareness)" = "PerMonitorV2, PerMonitor" ] &&
    pass "$what is per-monitor DPI aware (version 2 where known)" ||
    fail "$what: dpiAware '$(fact "$name" dpiAware)', dpiAwareness '$(fact "$name" dpiAwareness)'"
  case $(fact "$name" "comctl32 loaded from" | tr '[:upper:]' '[:lower:]') in
    *winsxs*) pass "$what: Common Controls 6 from winsxs" ;;
    *) fail "$what: comctl32 from '$(fact "$name" "comctl32 loaded from")'" ;;
  esac
  [ "$(fact "$name" "button ideal size")" = known ] && pass "$what: a button knows its ideal size (version 6)" ||
    fail "$what: BCM_GETIDEALSIZE unknown"
  for key in "fixed file version" "fixed product version"; do
    [ "$(fact "$name" "$key")" = "$version.0" ] || fail "$what: $key '$(fact "$name" "$key")', not $version.0"
  done
  for key in FileVersion ProductVersion; do
    [ "$(fact "$name" "$key")" = "$version" ] || fail "$what: $key '$(fact "$name" "$key")', not $version"
  done
  [ "$(fact "$name" OriginalFilename)" = "$name" ] || fail "$what: OriginalFilename '$(fact "$name" OriginalFilename)'"
  [ "$(fact "$name" "file type")" = program ] || fail "$what: file type '$(fact "$name" "file type")'"
  [ -n "$(fact "$name" FileDescription)" ] && [ -n "$(fact "$name" ProductName)" ] ||
    fail "$what: no description or product name"
  pass "$what: version $version, its own name, '$(fact "$name" FileDescription)'"
done

(cd "$work" && wine_run "$work" program_resources.exe --dialog setup.exe) >"$work/dialog.txt" 2>&1
case $(sed -n "s/^setup.exe: dialog's comctl32: //p" "$work/dialog.txt" | tr -d '\r' | tr '[:upper:]' '[:lower:]') in
  *winsxs*) pass "$arch setup.exe's dialog runs on Common Controls 6" ;;
  *) fail "$arch setup.exe's dialog: $(tr -d '\r' <"$work/dialog.txt" | head -3)" ;;
esac

if [ "$failures" -ne 0 ]; then
  echo "manifests and version information ($arch): $failures check(s) failed" >&2
  exit 1
fi
echo "manifests and version information ($arch): all checks passed"

#!/usr/bin/env bash
# devinfo.exe on the real platform (Wine), end to end, in a prefix of its own:
#  - the first run reports Wine's devices on the merged primary adapter (T&L
#    HAL, HAL and the RGB rasterizer, with their composed names, the GUID
#    and monitor of the adapter's second report) and the six allowed modes,
#    and writes d3dx.dat with this version's records into the prefix's
#    Windows directory, which the Linux viewer reads (and d3dx-view.exe
#    under Wine reads the same way);
#  - a second run measures nothing: Wine's own trace of the DirectDraw calls
#    shows no surface or device created and no format enumerated (the first
#    run's trace shows them, so the trace does see such calls); the report
#    is the same and d3dx.dat is byte for byte and in its time stamp as the
#    first run left it;
#  - --explain says which devices the setup dialog offers and why not, and
#    that a setup.cfg made from the report still matches; --report writes a
#    file with the version, Windows's and Wine's versions, the explanation,
#    d3dx.dat and setup.cfg, naming no path of the test's HOME;
#  - started as a double click starts it (a console of its own, by
#    setup_driver.exe), it writes devinfo-report.txt beside itself and says
#    so in a message box; where it cannot write there, into the player's
#    documents folder;
#  - a d3dx.dat that is a link to a stranger's file is replaced, the file
#    left as it was; a link to a cache is used through the link; a FIFO under
#    the name is passed over without waiting;
#  - --branding FOLDER prints a game team's setup.ini as setup.exe shows it,
#    and exits 3 for a refused line.
#
#   tests/wine/devinfo_under_wine.sh WINDOWS_BUILD LINUX_BUILD
#
# WINDOWS_BUILD holds tools/devinfo/devinfo.exe, tools/d3dx-view.exe and
# tests/wine/setup_driver.exe
# (either architecture), LINUX_BUILD tools/d3dx-view. Exit 0 also when the
# machine cannot run the build's programs under Wine: the reason is printed
# and the test counts as skipped.
set -euo pipefail

if [ $# -ne 2 ]; then
  echo "usage: $0 WINDOWS_BUILD LINUX_BUILD" >&2
  exit 2
fi
devinfo=$1/tools/devinfo/devinfo.exe
view_exe=$1/tools/d3dx-view.exe
view=$2/tools/d3dx-view
linux_viewer=$view

source "$(dirname "$0")/../../scripts/wine/wine_env.sh"
[ -f "$devinfo" ] || { echo "FAIL: $devinfo is not built" >&2; exit 1; }
arch=$(wine_program_arch "$devinfo") || { echo "FAIL: $devinfo is not a Windows program" >&2; exit 1; }
if ! wine_can_run "$arch"; then
  echo "SKIPPED: devinfo under Wine ($arch): $WINE_SKIP_REASON"
  exit 0
fi
if ! command -v jq >/dev/null 2>&1; then
  echo "SKIPPED: devinfo under Wine: jq is not installed (Debian package jq)"
  exit 0
fi
for program in "$devinfo" "$view_exe" "$view"; do
  [ -f "$program" ] || { echo "FAIL: $program is not built" >&2; exit 1; }
done

work=$(mktemp -d /tmp/devinfo_wine.XXXXXX)
cleanup() {
  WINEPREFIX="$work/prefix" "${WINE64%/*}/wineserver" -k >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT

source "$(dirname "$0")/checks.sh"

wine_prefix_create "$work"
cache=$(wine_windows_dir "$work")/d3dx.dat
[ ! -e "$cache" ] || { echo "FAIL: a new prefix already holds $cache" >&2; exit 1; }

# run_devinfo N: report N, its trace, and in `measured` the count of
# measuring calls in that trace.
run_devinfo() {
  local n=$1 status=0
  WINE_TRACE=trace+ddraw wine_run "$work" "$devinfo" --json >"$work/report$n.json" \
    2>"$work/trace$n.txt" || status=$?
  if [ "$status" -eq 0 ]; then
    pass "run $n: devinfo.exe --json exits 0"
  else
    fail "run $n: devinfo.exe --json exits $status"
  fi
  measured=$(measuring_calls "$work/trace$n.txt")
}

# --- First run: nothing cached yet.
run_devinfo 1
measured1=$measured
report=$work/report1.json
hal='{84E63DE0-46AA-11CF-816F-0000C020156E}'
tnlhal='{F5049E78-4861-11D2-A407-00A0C90629A8}'
rgb='{A4665C60-2673-11CF-A31A-00AA00B93356}'
zero='{00000000-0000-0000-0000-000000000000}'
expect "three devices, one per level: T&L HAL, HAL, RGB" "$report" \
  '.count == 3 and ([.devices[].hardwareLevel] | sort) ==
   ["LEVEL_HW_RASTER", "LEVEL_HW_TRANSFORM_LIGHTING", "LEVEL_SW_RGB"]'
expect "each level has its Direct3D device type" "$report" \
  'all(.devices[]; .deviceTypeGuid == {"LEVEL_HW_RASTER": $hal,
       "LEVEL_HW_TRANSFORM_LIGHTING": $tnlhal, "LEVEL_SW_RGB": $rgb}[.hardwareLevel])' \
  --arg hal "$hal" --arg tnlhal "$tnlhal" --arg rgb "$rgb"
expect "handles are 0, 1, 2 in order" "$report" '[.devices[].handle] == [0, 1, 2]'
expect "all on the primary display, merged with the adapter's second report (its GUID, monitor 1)" \
  "$report" \
  'all(.devices[]; .isPrimaryDisplay == 1 and .monitor == 1 and .driverGuid != $zero)
   and ([.devices[].driverGuid] | unique | length) == 1
   and ([.devices[].deviceIdentifier] | unique | length) == 1
   and .devices[0].deviceIdentifier != $zero' \
  --arg zero "$zero"
expect 'names composed as "ADAPTER \ DEVICE": one adapter, three device descriptions' "$report" \
  '[.devices[].name | capture("^(?<adapter>.+) \\\\ (?<device>.+)$")] as $parts
   | ($parts | length) == 3 and ($parts | map(.adapter) | unique | length) == 1
     and ($parts | map(.device) | unique | length) == 3'
expect "the six allowed modes in every plain list, which holds no mode twice" "$report" \
  'all(.devices[]; .modes as $m
       | ($m | unique | length) == ($m | length)
         and all([512, 384], [640, 480], [800, 600]; . as $s
               | all(16, 32; . as $bpp | $m | index([[$s[0], $s[1], $bpp]]) != null)))'
expect "requests map to the device of their level; no reference or null device" "$report" \
  '. as $r | ($r.devices | map({(.hardwareLevel): .handle}) | add) as $by
   | $r.requests.LEVEL_HW_TRANSFORM_LIGHTING == $by.LEVEL_HW_TRANSFORM_LIGHTING
     and $r.requests.LEVEL_HW_RASTER == $by.LEVEL_HW_RASTER
     and $r.requests.LEVEL_SW_RGB == $by.LEVEL_SW_RGB
     and $r.requests.D3DX_DEFAULT == $by.LEVEL_HW_TRANSFORM_LIGHTING
     and $r.requests.LEVEL_SW_REFERENCE == "0xC8770BBA"
     and $r.requests.LEVEL_NULL_DEVICE == "0xC8770BBA"'
if [ "$measured1" -gt 0 ]; then
  pass "run 1 measured the software rasterizer ($measured1 traced surface, device and format calls)"
else
  fail "run 1: Wine's trace shows no surface, device or format call; nothing to compare run 2 with"
fi

# --- The cache the first run wrote, read by the Linux viewer.
if [ -f "$cache" ]; then
  pass "d3dx.dat written in the prefix's Windows directory ($(stat -c %s "$cache") bytes)"
  if "$view" --json "$cache" >"$work/view.json"; then
    pass "the Linux viewer reads it"
  else
    fail "the Linux viewer could not read it"
  fi
  view=$work/view.json
  expect "a valid header and no damage" "$view" '.header.valid and (.damage | length) == 0'
  expect "one VER chunk under the root: this layer's, 0x07000000" "$view" \
    '[.tree.children[] | select(.tag == "VER")] as $v
     | ($v | length) == 1 and $v[0].record.version == "0x07000000" and $v[0].record.thisLayer'
  expect "SW holds the 2D capabilities and the RGB rasterizer's 3D record, and no REF or NULL record" \
    "$view" \
    '(.tree.children[] | select(.tag == "VER") | .children[] | select(.tag == "SW")) as $sw
     | ([$sw.children[].tag] | sort) == ["2D", "3D"]
       and ($sw.children[] | select(.tag == "2D") | .record.kind) == "caps"
       and ($sw.children[] | select(.tag == "3D") | .record.kind) == "device"'
  expect "FMTS pools FMT records, and every format of the 3D record resolves to one of them" \
    "$view" \
    '(.tree.children[] | select(.tag == "VER")) as $ver
     | ([$ver.children[] | select(.tag == "FMTS") | .children[] | select(.tag == "FMT") | .offset]) as $pool
     | ($pool | length) > 0
       and ([$ver.children[] | select(.tag == "SW") | .children[] | select(.tag == "3D")
             | .record.formats[]] as $formats
            | ($formats | length) > 0
              and all($formats[]; .resolved and .tag == "FMT" and (.target as $t | $pool | index($t) != null)))'
  # The Windows viewer, on the platform that wrote the file, agrees.
  if wine_run "$work" "$view_exe" --json 'C:\windows\d3dx.dat' >"$work/view_windows.json" \
    2>/dev/null && jq -e --slurpfile linux "$view" 'del(.file) == ($linux[0] | del(.file))' \
    "$work/view_windows.json" >/dev/null; then
    pass "d3dx-view.exe under Wine reads the file as the Linux viewer does"
  else
    fail "d3dx-view.exe under Wine reads the file differently from the Linux viewer"
  fi
else
  fail "no d3dx.dat in the prefix's Windows directory ($cache)"
fi

# --- Second run: everything comes from the file.
if [ -f "$cache" ]; then
  cp -p "$cache" "$work/d3dx.dat.first"
  stamp=$(stat -c %y "$cache")
  run_devinfo 2
  expect_cache_used "run 2" "$measured" "$work/report1.json" "$work/report2.json" \
    "$work/d3dx.dat.first" "$cache" "$stamp"
fi

# --- What the setup dialog offers, and a report for a bug report, run in a
# game folder of their own with a setup.cfg the dialog could have written.
game=$work/game
mkdir -p "$game"
# The program as seen from the game folder.
devinfo_path=$(cd "$(dirname "$devinfo")" && pwd)/$(basename "$devinfo")
jq -j '(.devices[] | select(.hardwareLevel == "LEVEL_HW_TRANSFORM_LIGHTING")) as $d
       | ($d.modes | index([[640, 480, 16]])) as $m
       | "D3DDRIVER:   [\($d.handle)] \($d.name)\r\nMODE:        [\($m)] 640x480x16\r\n"
         + "SOUNDDRIVER: [-1] DISABLED\r\n"' "$report" >"$game/setup.cfg"
status=0
(cd "$game" && wine_run "$work" "$devinfo_path" --explain) >"$work/explain.txt" 2>/dev/null || status=$?
tr -d '\r' <"$work/explain.txt" >"$work/explain_lf.txt"
if [ "$status" -eq 0 ] && grep -q '^What the setup dialog offers$' "$work/explain_lf.txt"; then
  pass "devinfo.exe --explain exits 0 and explains"
else
  fail "devinfo.exe --explain exits $status"
fi
explained() {
  if grep -qE -- "$2" "$work/explain_lf.txt"; then pass "--explain: $1"; else fail "--explain: $1"; fi
}
explained "the dialog offers the two hardware devices" "the dialog offers 2\.$"
explained "the RGB device is a software rasterizer" "not offered: a software rasterizer"
explained "the adapter's second report is merged into the first" \
  "not offered: merged into report 0, an earlier report of the same adapter$"
explained "640x480x16 is offered" "640x480x16 \(mode [0-9]+\)"
explained "setup.cfg's device still matches" '^  driver \[[0-9]+\] .*: matches$'
explained "setup.cfg's mode still matches" '^  mode \[[0-9]+\] 640x480x16: matches$'
explained "setup.cfg's sound is disabled" '^  sound \[-1\] DISABLED: disabled, nothing to match$'
status=0
(cd "$game" && wine_run "$work" "$devinfo_path" --report bug.txt) >/dev/null 2>"$work/report_err.txt" ||
  status=$?
bug=$game/bug.txt
if [ "$status" -eq 0 ] && [ -f "$bug" ] && [ ! -e "$bug.new" ]; then
  pass "devinfo.exe --report bug.txt exits 0 and leaves the report alone beside nothing"
else
  fail "devinfo.exe --report bug.txt exits $status: $(cat "$work/report_err.txt")"
fi
reported() {
  if tr -d '\r' <"$bug" 2>/dev/null | grep -qE -- "$2"; then pass "report: $1"; else fail "report: $1"; fi
}
reported "the version" '^devinfo [0-9]+\.[0-9]+\.[0-9]+ report'
reported "the layer's version" '^Layer: d3dx [0-9]+\.[0-9]+\.[0-9]+$'
reported "Windows with its version, under Wine with Wine's" '^Platform: Windows [0-9]+\.[0-9]+ .*under Wine [0-9]'
reported "the Windows directory" '^Windows directory: C:\\windows'
reported "the explanation" 'the dialog offers 2\.'
reported "d3dx.dat as the viewer sees it" 'bytes; the header is valid'
reported "setup.cfg's three lines" '^  SOUNDDRIVER: \[-1\] DISABLED$'
home_windows=$(printf 'Z:%s' "$work/home" | tr / '\\')
if [ ! -f "$bug" ] || grep -qiF -e "$work/home" -e "$home_windows" "$bug"; then
  fail "report: is there and names no path of the test's HOME"
else
  pass "report: is there and names no path of the test's HOME"
fi
status=0
(cd "$game" && wine_run "$work" "$devinfo_path" --report 'missing\bug.txt') >/dev/null \
  2>"$work/report_err.txt" || status=$?
if [ "$status" -eq 1 ] && grep -q 'cannot write the report' "$work/report_err.txt"; then
  pass "--report into a missing folder fails with a message and exit 1"
else
  fail "--report into a missing folder exits $status: $(cat "$work/report_err.txt")"
fi

# --- A player's double click: no arguments, a console of its own. The
# driver reads the message box back and answers it.
driver=$1/tests/wine/setup_driver.exe
clicked=$work/clicked
mkdir -p "$clicked"
cp "$devinfo" "$driver" "$clicked/"
# double_click WHAT: devinfo.exe started from $clicked; the box's text in
# $box, the report's Unix path in $player_report.
double_click() {
  local status=0 transcript=$work/clicked.transcript
  (cd "$clicked" && wine_run "$work" setup_driver.exe devinfo.exe launch await await) >"$transcript" \
    2>"$work/clicked_err.txt" || status=$?
  # The box's text spans lines.
  box=$(tr -d '\r' <"$transcript" | tr '\n' ' ' | sed -n 's/^MessageBox "Device report": \(.*\) exited [0-9]* $/\1/p')
  player_report=
  local windows_path
  windows_path=$(sed -n 's/^The report is saved as *\([A-Za-z]:\\.*devinfo-report\.txt\) *Please send .*/\1/p' <<<"$box")
  if [ -n "$windows_path" ]; then
    # Wine's Z: is the Unix root, C: the prefix's drive_c.
    case ${windows_path:0:1} in
      [Zz]) player_report=/${windows_path:3} ;;
      *) player_report=$work/prefix/drive_c/${windows_path:3} ;;
    esac
    player_report=${player_report//\\//}
  fi
  if [ "$status" -eq 0 ] && [ "$(tr -d '\r' <"$transcript" | tail -n1)" = "exited 0" ] && [ -n "$player_report" ] &&
    tr -d '\r' <"$player_report" | head -n1 | grep -qE '^devinfo [0-9.]+ report$'; then
    pass "double-clicked, $1"
  else
    fail "double-clicked, $1: exit $status, box '$box', $(cat "$transcript" "$work/clicked_err.txt" | head -n 8)"
  fi
}
double_click "devinfo.exe writes its report beside itself and says where"
[ "$player_report" -ef "$clicked/devinfo-report.txt" ] || fail "the double-clicked report is not beside devinfo.exe: $box"
# A folder under the report's name: the program's folder takes no report.
rm -f "$clicked/devinfo-report.txt"
mkdir "$clicked/devinfo-report.txt"
double_click "devinfo.exe that cannot write beside itself writes into the documents folder"
case $player_report in
  "$work"/*/Documents/devinfo-report.txt) pass "the second report is in the player's documents" ;;
  *) fail "the second report is not in the player's documents: $player_report ($box)" ;;
esac
[ -z "$(ls -A "$clicked/devinfo-report.txt")" ] || fail "the folder under the report's name was written into"

# --- Hostile things under the cache's name: never written through.
if [ -f "$work/d3dx.dat.first" ]; then
  windows_dir=$(dirname "$cache")
  head -c 10000 /dev/urandom >"$work/stranger.bin"
  cp "$work/stranger.bin" "$work/stranger.kept"
  rm -f "$cache"
  ln -s "$work/stranger.bin" "$cache"
  run_devinfo 3
  if cmp -s "$work/stranger.bin" "$work/stranger.kept"; then
    pass "run 3: a d3dx.dat linked to a stranger's file leaves that file as it was"
  else
    fail "run 3: the stranger's file behind the d3dx.dat link was written"
  fi
  if [ -f "$cache" ] && [ ! -L "$cache" ] && "$linux_viewer" --json "$cache" >"$work/view3.json"; then
    expect "run 3: the link is replaced by a new cache without damage" "$work/view3.json" \
      '.header.valid and (.damage | length) == 0'
  else
    fail "run 3: d3dx.dat is not a plain file the viewer reads"
  fi
  leftovers=$(find "$windows_dir" -maxdepth 1 -name 'd3dx.dat?*' | wc -l)
  if [ "$leftovers" -eq 0 ]; then
    pass "run 3: no file left beside d3dx.dat"
  else
    fail "run 3: $leftovers file(s) left beside d3dx.dat"
  fi

  cp "$work/d3dx.dat.first" "$work/linked.dat"
  rm -f "$cache"
  ln -s "$work/linked.dat" "$cache"
  run_devinfo 4
  if [ "$measured" -eq 0 ] && [ -L "$cache" ] && cmp -s "$work/linked.dat" "$work/d3dx.dat.first"; then
    pass "run 4: a cache reached through a link is used as it is"
  else
    fail "run 4: a cache reached through a link was not used as it is ($measured measuring calls)"
  fi

  rm -f "$cache"
  mkfifo "$cache"
  status=0
  timeout 120 bash -c 'source "$1"; wine_run "$2" "$3" --json' _ \
    "$(dirname "$0")/../../scripts/wine/wine_env.sh" "$work" "$devinfo" >"$work/report5.json" \
    2>/dev/null || status=$?
  if [ "$status" -eq 0 ] && [ -p "$cache" ]; then
    expect "run 5: a FIFO named d3dx.dat is passed over and the devices reported" "$work/report5.json" \
      '.count == 3'
  else
    fail "run 5: with a FIFO named d3dx.dat devinfo.exe exits $status"
  fi
  rm -f "$cache"
fi

# --branding on a game's folder (a name with a space, as Windows gives it):
# the file's title and the logo's size, exit 0; a refused line named with
# its number, exit 3.
game="$work/game folder"
mkdir -p "$game"
printf '[Setup]\r\nTitle=Starfall Setup\r\nLogo=logo.bmp\r\n' >"$game/setup.ini"
cp "$(dirname "$0")/../branding/starfall.bmp" "$game/logo.bmp"
windows_game="Z:${game//\//\\}"
status=0
wine_session_env "$work" "$WINE64" "$devinfo" --branding "$windows_game" 2>/dev/null | tr -d '\r' \
  >"$work/branding.txt" || status=$?
if [ "$status" -eq 0 ] && grep -qx '  title:    "Starfall Setup"' "$work/branding.txt" &&
    grep -q '^  logo:     logo.bmp, 160 x 96 pixels' "$work/branding.txt"; then
  pass "devinfo.exe --branding shows the folder's title and logo"
else
  fail "devinfo.exe --branding exits $status: $(cat "$work/branding.txt")"
fi
# --language before the folder: the folder is still read from the wide
# command line, and the texts are the language's.
printf '[Setup.ja]\r\nTitle=Starfall \xe3\x82\xbb\xe3\x83\x83\xe3\x83\x88\r\n' >>"$game/setup.ini"
wine_session_env "$work" "$WINE64" "$devinfo" --branding --language ja "$windows_game" 2>/dev/null | tr -d '\r' \
  >"$work/branding.txt"
if grep -qx "  title:    \"Starfall $(printf '\xe3\x82\xbb\xe3\x83\x83\xe3\x83\x88')\"" "$work/branding.txt" &&
    grep -qx '  language: ja, for a player of ja' "$work/branding.txt"; then
  pass "devinfo.exe --branding --language ja shows the Japanese section"
else
  fail "devinfo.exe --branding --language ja: $(cat "$work/branding.txt")"
fi
printf 'Credits3=x\r\n' >>"$game/setup.ini"
status=0
wine_session_env "$work" "$WINE64" "$devinfo" --branding "$windows_game" 2>/dev/null | tr -d '\r' \
  >"$work/branding.txt" || status=$?
if [ "$status" -eq 3 ] && grep -qx '  setup.ini:6: an unknown key Credits3' "$work/branding.txt"; then
  pass "devinfo.exe --branding names a refused line and exits 3"
else
  fail "devinfo.exe --branding on a refused line exits $status: $(cat "$work/branding.txt")"
fi

if [ "$failures" -ne 0 ]; then
  echo "devinfo under Wine: $failures check(s) failed" >&2
  exit 1
fi
echo "devinfo under Wine: all checks passed"

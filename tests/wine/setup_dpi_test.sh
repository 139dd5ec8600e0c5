#!/usr/bin/env bash
# setup.exe under Wine at 96, 144 and 192 DPI (the prefix's LogPixels, which
# Wine reads when a program starts), with Wine's own fonts: no control
# reaches past the dialog's client area, none lies over another (a group box
# holds its controls whole), the logo fills the frame the template gives it
# at that DPI, and the open driver and sound lists are as wide as their
# longest entries measured at that DPI. Then the dialog in each language of
# tests/dialog/languages.tsv, chosen by LANG, at the three DPIs in one prefix
# and one Wine session: its texts as the table gives them, each text whole
# in its control in the language's font, the same setup.cfg from the same
# keys as in English.
#
#   tests/wine/setup_dpi_test.sh [BUILD_DIR] [TEST...]
#
# BUILD_DIR is a built mingw64 or mingw32 tree (default: build/mingw64).
# Where the build's programs cannot run under Wine it says why the tests were
# skipped and exits 0. Exits 1 when a test fails.
set -uo pipefail
repository=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$repository/build/mingw64}" 2>/dev/null && pwd) || {
  echo "setup dialog by DPI under Wine: no build folder ${1:-$repository/build/mingw64}" >&2
  exit 1
}
shift $(($# > 0 ? 1 : 0))

source "$repository/scripts/wine/wine_env.sh"
source "$repository/tests/wine/setup_case.sh"
require_wine_programs "setup dialog by DPI under Wine" "$build/app/setup.exe" \
  "$build/tests/wine/setup_driver.exe"
wine_fonts=/usr/share/wine/fonts
[ -d "$wine_fonts" ] || {
  echo "setup dialog by DPI under Wine: Wine's fonts are missing (Debian package fonts-wine)" >&2
  exit 1
}

# The logo's frame in the template, in dialog units: the size on the line
# after the picture control's (SS_BITMAP) line of the resource script.
read -r logo_units_wide logo_units_high < <(
  awk '/SS_BITMAP/ && /CONTROL/ { getline; gsub(/[ ,]+/, " "); split($0, n, " "); print n[3], n[4]; exit }' \
    "$repository/app/setup.rc")
[[ "$logo_units_wide $logo_units_high" =~ ^[0-9]+\ [0-9]+$ ]] || {
  echo "setup dialog by DPI under Wine: no picture control's size in app/setup.rc" >&2
  exit 1
}

root=$(mktemp -d "${TMPDIR:-/tmp}/setup-dpi-test.XXXXXX")
failures=0
failed_here=0

fail() {
  echo "  FAILED: $*"
  failed_here=1
}

# What is wrong with the layout in transcript $1: one line per control
# outside the client area, per two controls that overlap, per group box edge
# a control crosses and per list that no group box holds.
layout_faults() {
  awk -F'\t' '
    $1 == "client" { width = $2; height = $3 }
    $1 == "control" {
      n++; name[n] = $2 " " $3; class[n] = $3
      left[n] = $5; top[n] = $6; right[n] = $7; bottom[n] = $8
      group[n] = $3 == "Button" && substr($4, 8, 1) == "7"
    }
    function where(i) { return name[i] " at " left[i] "," top[i] "-" right[i] "," bottom[i] }
    function inside(i, g) {
      return left[i] >= left[g] && right[i] <= right[g] && top[i] >= top[g] && bottom[i] <= bottom[g]
    }
    END {
      if (n == 0) print "the dialog has no controls"
      for (i = 1; i <= n; i++) {
        if (left[i] < 0 || top[i] < 0 || right[i] > width || bottom[i] > height)
          print where(i) " reaches past the client area " width "x" height
        if (class[i] == "ComboBox") {
          held = 0
          for (g = 1; g <= n; g++) if (group[g] && inside(i, g)) held = 1
          if (!held) print where(i) " is in no group box"
        }
        for (j = i + 1; j <= n; j++) {
          if (!(left[i] < right[j] && left[j] < right[i] && top[i] < bottom[j] && top[j] < bottom[i])) continue
          if (group[i] != group[j] && (group[i] ? inside(j, i) : inside(i, j))) continue
          print where(i) " overlaps " where(j)
        }
      }
    }' "$1"
}

# The dialog at $1 DPI.
dialog_at() {
  local dpi=$1
  case_dir=$root/dpi-$dpi
  work=$case_dir/work
  wine_prefix_create "$case_dir"
  mkdir -p "$work"
  cp "$build/app/setup.exe" "$build/tests/wine/setup_driver.exe" "$work/"
  cp "$wine_fonts"/* "$case_dir/prefix/drive_c/windows/Fonts/"
  run_in_case reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null ||
    { fail "LogPixels could not be set: $(cat "$case_dir/stderr")"; return; }
  drive start dpi layout "logo $logo_units_wide $logo_units_high" "dropped driver" "dropped sound" \
    close || return
  local transcript=$case_dir/transcript
  grep -qx "dpi	$dpi" "$transcript" || fail "the programs ran at $(grep '^dpi' "$transcript"), not $dpi DPI"
  sed -n 's/^client\t/  client area: /p; s/^logo\t/  logo: /p' "$transcript" | tr '\t' ' '

  local fault
  while IFS= read -r fault; do fail "$fault"; done < <(layout_faults "$transcript")

  local control_w control_h frame_w frame_h
  read -r _ _ control_w control_h _ frame_w frame_h < <(grep '^logo' "$transcript")
  [ -n "$frame_w" ] && [ "$control_w $control_h" = "$frame_w $frame_h" ] ||
    fail "the logo is ${control_w}x$control_h pixels in a frame of ${frame_w}x$frame_h"

  local list dropped widest
  for list in driver sound; do
    read -r _ dropped _ widest _ < <(grep -P "^dropped\t" "$transcript" |
      sed -n "$([ $list = driver ] && echo 1 || echo 2)p")
    [ -n "$dropped" ] && [ "$dropped" -ge "$widest" ] ||
      fail "the open $list list is $dropped pixels wide, its longest entry $widest"
  done
  [ "$dpi" = 144 ] || branded_at "$dpi"
}

# The same prefix with a game team's setup.ini and logo beside setup.exe:
# the caption and credit lines are the file's, and the logo fills the
# frame's width at half its height (its proportions), red on the left and
# blue on the right, the dialog's face above and below.
branded_at() {
  write_branded_folder "$work"
  drive start texts "logo $logo_units_wide $logo_units_high" logo-pixels close || return
  local transcript=$case_dir/transcript
  [ "$(grep -P '^(caption|credit)\t' "$transcript")" = "$branded_texts" ] ||
    fail "the branded dialog shows: $(grep -P '^(caption|credit)\t' "$transcript" | tr '\t\n' ' |')"
  local control_w control_h frame_w frame_h
  read -r _ _ control_w control_h _ frame_w frame_h < <(grep '^logo' "$transcript")
  [ -n "$frame_w" ] && [ "$control_w $control_h" = "$frame_w $frame_h" ] ||
    fail "the team's logo is ${control_w}x$control_h pixels in a frame of ${frame_w}x$frame_h"
  local name colour
  while IFS=$'\t' read -r _ name colour; do
    echo "  branded logo at $dpi DPI, $name: $colour"
    case $name in
      left) is_near_color "$colour" FF0000 || fail "the logo's left half is $colour, not red" ;;
      right) is_near_color "$colour" 0000FF || fail "the logo's right half is $colour, not blue" ;;
      *) { ! is_near_color "$colour" FF0000 && ! is_near_color "$colour" 0000FF; } ||
        fail "the logo fills its frame's $name ($colour): its proportions were not kept" ;;
    esac
  done < <(grep -P '^logopixel\t' "$transcript")
  [ "$(grep -c '^logopixel' "$transcript")" = 4 ] || fail "the logo's pixels were not read"
  rm -f "$work/setup.ini" "$work/starfall.bmp"
}

table=$repository/tests/dialog/languages.tsv
# A team's title in a script the English dialog's ANSI code page lacks, and
# a credit line with an ampersand.
team_title='Настройка Starfall'
team_credit='music: Ana & the Echoes'

# What is wrong in transcript $1 of the language with row $2 (fields as in
# the table): texts other than the row's, a text that does not fit, a
# control's text with characters the dialog's font has no glyph for, a
# caption with characters drawn as boxes, another message.
language_faults() {
  local transcript=$1 row=$2
  local locale tag caption driver mode sound ok cancel enable info not_all
  IFS=$'\t' read -r locale tag caption driver mode sound ok cancel enable info not_all <<<"$row"
  local expected shown
  # The group boxes have no identifier (-1): they are the first three such
  # labels, in the template's order.
  expected=$(printf 'caption\t%s\n-1\t%s\n-1\t%s\n1003\t%s\n1004\t%s\n-1\t%s\n1007\t%s' \
    "$caption" "$driver" "$mode" "$ok" "$cancel" "$sound" "$enable")
  shown=$(awk -F'\t' '$1 ~ /^(caption|1003|1004|1007)$/ || ($1 == "-1" && ++groups <= 3)' "$transcript")
  [ "$shown" = "$expected" ] || echo "the texts are: $(echo "$shown" | tr '\t\n' ' |')"
  grep -qxF "MessageBox \"$info\": $not_all" "$transcript" ||
    echo "the incomplete choice says: $(grep '^MessageBox' "$transcript")"
  awk -F'\t' '$1 == "fit" && ($4 > $6 || $5 > $7) {
      print $2 " " $3 " \"" $8 "\" needs " $4 "x" $5 " pixels, has " $6 "x" $7 }
    $1 == "fit" && $9 != 0 && $2 != "caption" {
      print $2 " " $3 " \"" $8 "\": its font has no glyph for " $9 " characters" }
    $1 == "fit" && $9 != 0 && $2 == "caption" {
      print "the caption \"" $8 "\" draws " $9 " characters as boxes" }' "$transcript"
  grep -q '^fit' "$transcript" || echo "no text was measured"
}

# Every language at every DPI, then a keyboard choice in each, in one prefix,
# one X display and one Wine session (tests/wine/language_runs.sh), with the
# East Asian fonts under their Windows names (WINE_WINDOWS_FONTS), a caption
# font for every script and the locales (locales-all).
languages() {
  case_dir=$root/languages
  work=$case_dir/work
  local out=$case_dir/out
  # grep reads the whole list: one that stopped at the first match would
  # leave locale -a to a broken pipe, which pipefail takes for a failure.
  locale -a 2>/dev/null | grep -i '^ja_JP.utf8$' >/dev/null ||
    { fail "the locales are missing (Debian package locales-all)"; return; }
  local missing
  missing=$(wine_missing_fonts "WenQuanYi Zen Hei")
  [ -z "$missing" ] || {
    fail "fonts are missing: $(tr '\n' ',' <<<"$missing" | sed 's/,$//') (Debian packages fonts-ipafont-gothic, fonts-arphic-uming, fonts-nanum, fonts-wqy-zenhei)"
    return
  }
  wine_prefix_create "$case_dir"
  mkdir -p "$work" "$out"
  cp "$build/app/setup.exe" "$build/tests/wine/setup_driver.exe" "$work/"
  cp "$wine_fonts"/* "$case_dir/prefix/drive_c/windows/Fonts/"
  printf '%s\n' Down Down Tab Down Tab Tab Tab Down Tab space Return >"$out/keys"
  # setup.ini beside setup.exe: NAME, LANG, the language the dialog must
  # speak, the file's lines; the row of that language is expected, with the
  # caption of the file's title where it has one. A language forced in
  # another script's locale draws in its own fonts all the same, the caption
  # too.
  printf '%s\t%s\t%s\t%s\n' \
    forced-ja C.UTF-8 ja '[Setup]\nLanguage=ja\n' \
    forced-ko zh_CN.UTF-8 ko '[Setup]\nLanguage=ko\n' \
    forced-zh-Hant ja_JP.UTF-8 zh-Hant '[Setup]\nLanguage=zh_TW\n' \
    forced-zh-Hans ru_RU.UTF-8 zh-Hans '[Setup]\nLanguage=zh-Hans\n' \
    section-de de_DE.UTF-8 de '[Setup]\nTitle=Starfall Setup\n[Setup.de]\nTitle=Sternenfall einrichten\n' \
    section-zh-Hant zh_HK.UTF-8 zh-Hant '[Setup]\nTitle=Starfall Setup\n[Setup.zh]\nTitle=星落\n[Setup.zh-Hant]\nTitle=星落設定\n' \
    forced-unknown ru_RU.UTF-8 en '[Setup]\nLanguage=nl\n' \
    branded-en C.UTF-8 en "[Setup]\nTitle=$team_title\nCredit2=$team_credit\n" \
    branded-de de_DE.UTF-8 de "[Setup]\nTitle=$team_title\nCredit2=$team_credit\n" >"$out/ini-cases"
  (cd "$work" && wine_display "$case_dir" "$repository/tests/wine/language_runs.sh" "$WINE64" "$table" "$out") \
    >"$case_dir/runs.log" 2>&1
  sed -n "s/^language runs: /  language runs: /p" "$case_dir/runs.log"

  local row locale fault dpi name tag english_keys= keyed=
  while IFS= read -r row; do
    locale=${row%%$'\t'*}
    for dpi in 96 144 192; do
      name=$dpi-$locale
      if [ "$(cat "$out/$name.status" 2>/dev/null)" != 0 ]; then
        fail "$name: the driver failed: $(grep -v 'X connection' "$out/$name.stderr" 2>/dev/null)"
        continue
      fi
      while IFS= read -r fault; do fail "$name: $fault"; done < <(language_faults "$out/$name.transcript" "$row")
    done
    # One keyboard choice a language: its first row's.
    tag=$(cut -f2 <<<"$row")
    [[ " $keyed " == *" $tag "* ]] && continue
    keyed+=" $tag"
    [ -n "$english_keys" ] || english_keys=$out/keys-$locale.cfg
    if [ "$(cat "$out/keys-$locale.exit" 2>/dev/null)" != 0 ] || [ ! -s "$out/keys-$locale.cfg" ]; then
      fail "$locale: the keyboard choice wrote no setup.cfg: $(cat "$out/keys-$locale.stderr" 2>/dev/null)"
    elif ! cmp -s "$english_keys" "$out/keys-$locale.cfg"; then
      fail "$locale: the keyboard choice wrote another setup.cfg than in English:"
      diff "$english_keys" "$out/keys-$locale.cfg" | sed 's/^/    /'
    fi
  done < <(grep -v '^#' "$table" | tail -n +2)

  local name lang tag lines caption
  while IFS=$'\t' read -r name lang tag lines; do
    row=$(grep -v '^#' "$table" | tail -n +2 | awk -F'\t' -v tag="$tag" '$2 == tag { print; exit }')
    caption=$(printf '%b' "$lines" | sed -n 's/^Title=//p' | tail -1)
    # The team's title captions the dialog and its message boxes.
    [ -z "$caption" ] || row=$(awk -F'\t' -v OFS='\t' -v caption="$caption" '{ $3 = caption; $10 = caption; print }' <<<"$row")
    if [ "$(cat "$out/ini-$name.status" 2>/dev/null)" != 0 ]; then
      fail "$name: the driver failed: $(grep -v 'X connection' "$out/ini-$name.stderr" 2>/dev/null)"
      continue
    fi
    while IFS= read -r fault; do fail "$name: $fault"; done < <(language_faults "$out/ini-$name.transcript" "$row")
    # The window holds the credit line with its '&' doubled, so that it
    # shows as written; its caption came through in Unicode.
    case $name in
      branded-*)
        grep -qxF "credit	2	${team_credit//&/&&}" "$out/ini-$name.transcript" ||
          fail "$name: the credit line is $(grep -P '^credit\t2\t' "$out/ini-$name.transcript")" ;;
    esac
  done <"$out/ini-cases"
}

run_wanted_tests "setup dialog by DPI under Wine" "$root" \
  "dialog_at 96" "dialog_at 144" "dialog_at 192" "languages" -- "$@"

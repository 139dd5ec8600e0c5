#!/usr/bin/env bash
# The runs of setup.exe that the language test judges, in one X display and
# one Wine session: meant to run inside wine_display (setup_dpi_test.sh).
#
#   language_runs.sh WINE TABLE OUT
#
# In the current folder (setup.exe, setup_driver.exe, type_keys.sh's keys in
# OUT/keys): for each DPI of 96, 144 and 192 and each row of TABLE
# (tests/dialog/languages.tsv), setup.exe with LANG of the row, its texts,
# how they fit and the message of an incomplete choice, in
# OUT/DPI-LOCALE.transcript (the driver's exit status in .status); then at
# 96 DPI, for each language (its first row for all of its locales), a
# choice by keyboard alone, its setup.cfg kept as OUT/keys-LOCALE.cfg. Cases of setup.ini beside setup.exe follow, each
# OUT/ini-NAME.transcript: NAME<tab>LOCALE<tab>INI LINES (\n between lines)
# from OUT/ini-cases.
set -uo pipefail
wine=$1 table=$2 out=$3
wineserver=${wine%/*}/wineserver

"$wineserver" -p
# Windows draws what a caption's or a message box's font lacks from the
# fonts linked to it (every East Asian one); Wine draws only what the font
# itself has, and the session's first program, in its own locale, picks the
# font for all. Here the system's caption and message font is one that has
# every script the dialog speaks (fonts-wqy-zenhei), standing for Windows'
# font and its links, so that no language's caption depends on the order
# in which the runs started.
system_font() {
  local weight=$1 face
  face=$(printf '%s' "$2" | iconv -f UTF-8 -t UTF-16LE | od -An -tx1 -v | tr -d ' \n')
  # LOGFONTW: 8 points at 96 DPI, the weight, DEFAULT_CHARSET, variable
  # pitch Swiss; the face in 32 UTF-16 units.
  printf 'f5ffffff000000000000000000000000%s0000000100000022%s' "$weight" "$face"
  printf '%0*d' $((128 - ${#face})) 0
}
for metric in 'CaptionFont bc020000' 'MessageFont 90010000'; do
  "$wine" reg add 'HKCU\Control Panel\Desktop\WindowMetrics' /v "${metric% *}" /t REG_BINARY \
    /d "$(system_font "${metric#* }" 'WenQuanYi Zen Hei')" /f </dev/null >/dev/null 2>&1
done
"$wine" rundll32.exe user32.dll,GetDesktopWindow </dev/null >/dev/null 2>&1

rows() { grep -v '^#' "$table" | tail -n +2; }

run_driver() {
  local name=$1 locale=$2 tag=$3
  LANG=$locale LC_ALL= LC_MESSAGES= "$wine" setup_driver.exe setup.exe start texts labels "fit $tag" "click ok" close \
    </dev/null 2>"$out/$name.stderr" | tr -d '\r' >"$out/$name.transcript"
  echo "${PIPESTATUS[0]}" >"$out/$name.status"
}

# The languages of one DPI run side by side: each driver works its own
# program's windows, and none of them writes setup.cfg.
rm -f setup.cfg setup.ini
for dpi in 96 144 192; do
  "$wine" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f </dev/null >/dev/null 2>&1
  while IFS=$'\t' read -r locale tag _; do
    run_driver "$dpi-$locale" "$locale" "$tag" &
  done < <(rows)
  wait
done

echo "language runs: the texts at three DPIs: $SECONDS s"
"$wine" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d 96 /f </dev/null >/dev/null 2>&1
keyed=
while IFS=$'\t' read -r locale tag caption _; do
  # One run a language stands for every locale that gives it.
  [[ " $keyed " == *" $tag "* ]] && continue
  keyed+=" $tag"
  rm -f setup.cfg
  LANG=$locale LC_ALL= LC_MESSAGES= TYPE_KEYS_PAUSE=0.1 "$(dirname "$0")/type_keys.sh" "$wine" setup.exe \
    "$caption" "$out/keys" "$out/keys-$locale.exit" 2>"$out/keys-$locale.stderr"
  [ -f setup.cfg ] && mv setup.cfg "$out/keys-$locale.cfg"
done < <(rows)

if [ -f "$out/ini-cases" ]; then
  while IFS=$'\t' read -r name locale tag lines; do
    rm -f setup.cfg
    printf '%b' "$lines" >setup.ini
    run_driver "ini-$name" "$locale" "$tag"
  done <"$out/ini-cases"
  rm -f setup.ini
fi

echo "language runs: $SECONDS s"
"$wineserver" -k

#!/usr/bin/env bash
# Before the i686 programs are tested under Wine: do both of Wine's loaders
# offer the same platform? Each build's devinfo.exe runs once in a fresh
# prefix of its own; their adapter and device lists (names, levels, types,
# mode lists, requests) must be the same. The 32-bit Wine without its own
# OpenGL falls back to a renderer without 3D and reports another adapter and
# no RGB device: then every later i686 result would be measured on another
# platform, and a product test would fail for a missing package. So this
# stops the test command with the difference and what is likely missing.
#
#   tests/wine/same_platform_check.sh REFERENCE_BUILD BUILD
#
# REFERENCE_BUILD is normally the x86_64 build and BUILD the i686 one (any
# two Windows builds work). Exit 0 when both agree, or, saying why, when
# this machine cannot run BUILD's programs; 1 when they differ.
set -euo pipefail

if [ $# -ne 2 ]; then
  echo "usage: $0 REFERENCE_BUILD BUILD" >&2
  exit 2
fi
source "$(dirname "$0")/../../scripts/wine/wine_env.sh"

declare -a programs arches
for build in "$1" "$2"; do
  program=$build/tools/devinfo/devinfo.exe
  arch=$(wine_program_arch "$program") || { echo "FAIL: $program is not a built Windows program" >&2; exit 1; }
  if ! wine_can_run "$arch"; then
    echo "SKIPPED: the same platform under Wine for the builds of $1 and $2 ($arch): $WINE_SKIP_REASON"
    exit 0
  fi
  programs+=("$(cd "${program%/*}" && pwd)/${program##*/}")
  arches+=("$arch")
done
command -v jq >/dev/null 2>&1 || { echo "FAIL: jq is not installed (Debian package jq)" >&2; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/same_platform.XXXXXX")
cleanup() {
  for i in 0 1; do [ -d "$work/$i/prefix" ] && wine_session_end "$work/$i"; done
  rm -rf "$work"
}
trap cleanup EXIT

# What a platform is, as far as the layer sees it: the device list without
# the GUIDs that differ between any two prefixes; a line an item, so that a
# difference shows as the lines that differ.
platform='{count, error}, {requests},
  (.devices[] | {name, hardwareLevel, deviceTypeGuid, isPrimaryDisplay, modes, modesWithRefresh})'
for i in 0 1; do
  wine_prefix_create "$work/$i"
  status=0
  (cd "$work" && wine_run "$work/$i" "${programs[$i]}" --json) >"$work/$i.json" 2>"$work/$i.err" || status=$?
  if [ "$status" -ne 0 ] || ! jq -c "$platform" "$work/$i.json" >"$work/$i.platform" 2>/dev/null; then
    echo "FAIL: devinfo.exe (${arches[$i]}) did not report under Wine (exit status $status):" >&2
    cat "$work/$i.json" "$work/$i.err" >&2
    exit 1
  fi
done

if cmp -s "$work/0.platform" "$work/1.platform"; then
  echo "ok: Wine's ${arches[0]} and ${arches[1]} loaders offer the same platform:" \
    "$(jq -r '[.devices[] | .name + " (" + .hardwareLevel + ")"] | join(", ")' "$work/0.json")"
  exit 0
fi

echo "FAIL: Wine's ${arches[0]} and ${arches[1]} loaders offer different platforms, so no ${arches[1]} result" \
  "under Wine would be comparable. Devices (name, level) of each:" >&2
for i in 0 1; do
  echo "  ${arches[$i]}: $(jq -r '[.devices[] | .name + " (" + .hardwareLevel + ")"] | join(", ")' "$work/$i.json")" >&2
done
echo "  What differs, ${arches[0]} (<) against ${arches[1]} (>):" >&2
diff "$work/0.platform" "$work/1.platform" | grep '^[<>]' | cut -c1-200 | sed 's/^/    /' >&2 || true
if grep -q 'DirectDraw Emulation' "$work/1.json" || ! jq -e 'any(.devices[]; .hardwareLevel == "LEVEL_SW_RGB")' \
  "$work/1.json" >/dev/null; then
  echo "  ${arches[1]} reports Wine's renderer without 3D: its OpenGL is likely missing." >&2
fi
if [ "${arches[1]}" = i686 ]; then
  missing=()
  for package in libgl1:i386 libglx-mesa0:i386 libgl1-mesa-dri:i386; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
  done
  if [ ${#missing[@]} -gt 0 ]; then
    echo "  Not installed: ${missing[*]} (the 32-bit Wine's OpenGL; scripts/install_deps.sh installs them)." >&2
  else
    echo "  The 32-bit OpenGL packages are installed; check the 32-bit Mesa drivers and Wine's Direct3D settings." >&2
  fi
fi
exit 1

#!/usr/bin/env bash
# What the Windows builds ship, checked in the files themselves: setup.exe,
# devinfo.exe and d3dx-view.exe of each build exist for the build's
# architecture, with the right subsystem, linked statically (they import
# only DLLs that every Windows has: no C++ runtime, libgcc or winpthread
# DLL beside the game), and setup.exe carries its dialog and logo from the
# resource script. What each of them and d3dx.dll imports is what the game
# team's guide says (docs/shipping.md, "Which Windows"). Needs no Wine: this
# holds for the i686 build too.
#
#   tests/wine/check_windows_programs.sh BUILD_DIR ARCH [BUILD_DIR ARCH ...]
#
# ARCH is x86_64 or i686.
set -euo pipefail
repository=$(cd "$(dirname "$0")/../.." && pwd)
resources_header=$repository/app/resource.h

if [ $# -eq 0 ] || [ $(($# % 2)) -ne 0 ]; then
  echo "usage: $0 BUILD_DIR ARCH [BUILD_DIR ARCH ...]" >&2
  exit 2
fi

objdump=x86_64-w64-mingw32-objdump  # reads 32-bit programs as well
windres=x86_64-w64-mingw32-windres
# DLLs of Windows itself, in upper case.
system_dlls=" KERNEL32.DLL USER32.DLL GDI32.DLL DDRAW.DLL DSOUND.DLL MSVCRT.DLL ADVAPI32.DLL SHELL32.DLL OLE32.DLL WINMM.DLL "
dialog_id=$(sed -n 's/^#define IDD_SETUP \([0-9]*\).*/\1/p' "$resources_header")
logo_id=$(sed -n 's/^#define IDB_LOGO \([0-9]*\).*/\1/p' "$resources_header")

failures=0
fail() {
  echo "FAIL: $1" >&2
  failures=$((failures + 1))
}

while [ $# -gt 0 ]; do
  build=$1 arch=$2
  shift 2
  case $arch in
    x86_64) format=pei-x86-64 ;;
    i686) format=pei-i386 ;;
    *) echo "unknown architecture $arch" >&2; exit 2 ;;
  esac
  # program and its subsystem: 2 a window program, 3 a console program; a
  # DLL, "-", runs in its program's process and is not asked
  for entry in app/setup.exe:2 tools/devinfo/devinfo.exe:3 tools/d3dx-view.exe:3 dll/d3dx.dll:-; do
    program=$build/${entry%:*}
    subsystem=${entry#*:}
    name="$arch ${program##*/}"
    if [ ! -f "$program" ]; then
      fail "$name: $program is not built"
      continue
    fi
    before=$failures
    headers=$("$objdump" -p "$program")
    if ! "$objdump" -f "$program" | grep -q "file format $format\$"; then
      fail "$name: not a $format program"
    fi
    if [ "$subsystem" != - ] && ! grep -Eq "^Subsystem[[:space:]]+0*$subsystem[[:space:]]" <<<"$headers"; then
      fail "$name: subsystem is not $subsystem"
    fi
    imported=$(sed -n 's/^[[:space:]]*DLL Name: //p' <<<"$headers" | tr '[:lower:]' '[:upper:]')
    foreign=
    for dll in $imported; do
      [[ $system_dlls == *" $dll "* ]] || foreign+=" $dll"
    done
    if [ -n "$foreign" ]; then
      fail "$name: imports DLLs that are not part of Windows:$foreign"
    fi
    # The guide's list, lower case and without .dll, against the binary's.
    documented=$(python3 "$repository/tools/check_docs.py" --imports "${program##*/}" "$repository" | sort | tr '\n' ' ')
    actual=$(tr ' ' '\n' <<<"$imported" | sed -n 's/\.DLL$//p' | tr '[:upper:]' '[:lower:]' | sort | tr '\n' ' ')
    if [ "$documented" != "$actual" ]; then
      fail "$name: imports $actual; docs/shipping.md says ${documented:-nothing}"
    fi
    if [ "$failures" -eq "$before" ]; then
      echo "ok: $name ($format, subsystem $subsystem) imports only" $imported "(as docs/shipping.md says)"
    fi
  done

  resources=$("$windres" -i "$build/app/setup.exe" -O rc 2>/dev/null || true)
  if grep -q "^$dialog_id DIALOGEX" <<<"$resources" && grep -q '^CAPTION "Setup"$' <<<"$resources" &&
    grep -q "^$logo_id 2 /\* RT_BITMAP \*/" <<<"$resources"; then
    echo "ok: $arch setup.exe carries the Setup dialog ($dialog_id) and its logo ($logo_id)"
  else
    fail "$arch setup.exe: the Setup dialog $dialog_id or the logo bitmap $logo_id is missing"
  fi
done

if [ "$failures" -ne 0 ]; then
  echo "Windows programs: $failures check(s) failed" >&2
  exit 1
fi

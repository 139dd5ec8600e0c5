#!/usr/bin/env bash
# brand-setup.exe under Wine, as a game team uses it: a copy of setup.exe
# with the team's icon and version information. The copy's resources are
# read back from the file (the cross binutils' windres, a PE reader of its
# own) and by Windows' own GetFileVersionInfoW; the same inputs give the
# same bytes; the copy runs and writes the same setup.cfg as the original;
# bad input is refused with its reason and leaves nothing behind. One prefix
# for every case.
#
#   tests/wine/brand_setup_test.sh [BUILD_DIR] [TEST...]
#
# BUILD_DIR is a built mingw64 or mingw32 tree (default: build/mingw64).
# Where the build's programs cannot run under Wine it says why the tests were
# skipped and exits 0. Exits 1 when a test fails.
set -uo pipefail
repository=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$repository/build/mingw64}" 2>/dev/null && pwd) || {
  echo "brand-setup under Wine: no build folder ${1:-$repository/build/mingw64}" >&2
  exit 1
}
shift $(($# > 0 ? 1 : 0))

source "$repository/scripts/wine/wine_env.sh"
source "$repository/tests/wine/setup_case.sh"
require_wine_programs "brand-setup under Wine" "$build/tools/brand_setup/brand-setup.exe" \
  "$build/app/setup.exe" "$build/tests/wine/setup_driver.exe" "$build/tests/wine/program_resources.exe"
windres=$(command -v x86_64-w64-mingw32-windres) ||
  { echo "brand-setup under Wine: windres is missing (Debian package binutils-mingw-w64-x86-64)" >&2; exit 1; }

root=$(mktemp -d "${TMPDIR:-/tmp}/brand-setup-test.XXXXXX")
failures=0
failed_here=0
fail() {
  echo "  FAILED: $*"
  failed_here=1
}

case_dir=$root/case
work=$case_dir/work
wine_prefix_create "$case_dir"
mkdir -p "$work/a" "$work/b" "$work/refused"
cp "$build/app/setup.exe" "$build/tools/brand_setup/brand-setup.exe" "$build/tests/wine/setup_driver.exe" \
  "$build/tests/wine/program_resources.exe" "$work/"

# The team's icon: 16, 32 and 48 pixels as 32-bit bitmaps, 256 as a PNG,
# each a colour of its own.
python3 - "$work/team.ico" <<'EOF'
import struct, sys, zlib
def dib(side, colour):
    header = struct.pack('<IiiHHIIiiII', 40, side, 2 * side, 1, 32, 0, 0, 0, 0, 0, 0)
    pixels = bytes(colour) * (side * side)
    mask = b'\0' * (((side + 31) // 32) * 4 * side)
    return header + pixels + mask
def png(side, colour):
    rows = b''.join(b'\0' + bytes(colour) * side for _ in range(side))
    chunk = lambda kind, data: struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data))
    return (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', side, side, 8, 6, 0, 0, 0)) +
            chunk(b'IDAT', zlib.compress(rows)) + chunk(b'IEND', b''))
pictures = [(16, dib(16, (0, 0, 255, 255))), (32, dib(32, (0, 255, 0, 255))), (48, dib(48, (255, 0, 0, 255))),
            (256, png(256, (255, 255, 0, 255)))]
offset = 6 + 16 * len(pictures)
head, body = struct.pack('<HHH', 0, 1, len(pictures)), b''
for side, data in pictures:
    head += struct.pack('<BBBBHHII', side % 256, side % 256, 0, 0, 1, 32, len(data), offset + len(body))
    body += data
open(sys.argv[1], 'wb').write(head + body)
EOF

title='Starfall'
company='Nebula Works'
copyright='© 2026 Nebula Works'
description='Starfall — Einrichtung'
stamp() {
  run_in_case brand-setup.exe --icon team.ico --product "$title" --company "$company" --version 1.2.3.4 \
    --copyright "$copyright" --description "$description" "$@"
}

# Stamped twice from the same inputs, into two folders: the same bytes; the
# program says the signature comes after it.
stamped_copy() {
  stamp setup.exe 'a\starfall-setup.exe' >"$case_dir/first.out" || fail "brand-setup failed: $(cat "$case_dir/stderr")"
  stamp setup.exe 'b\starfall-setup.exe' >/dev/null || fail "the second brand-setup failed: $(cat "$case_dir/stderr")"
  grep -q "Sign a.starfall-setup.exe now" "$case_dir/first.out" ||
    fail "brand-setup does not say to sign the copy: $(cat "$case_dir/first.out")"
  cmp -s "$work/a/starfall-setup.exe" "$work/b/starfall-setup.exe" ||
    fail "the same inputs gave different bytes"
  cmp -s "$build/app/setup.exe" "$work/setup.exe" || fail "the release's setup.exe was changed"
  [ -z "$(ls "$work/a" | grep -v '^starfall-setup.exe$')" ] || fail "brand-setup left files behind: $(ls "$work/a")"
}

# The copy's resources read from the file: one icon group of the team's four
# pictures, byte for byte, and the version information.
read_from_file() {
  local rc=$case_dir/copy.rc
  "$windres" -i "$work/a/starfall-setup.exe" -O rc -o "$rc" 2>"$case_dir/windres.err" ||
    { fail "windres cannot read the copy: $(cat "$case_dir/windres.err")"; return; }
  python3 - "$work/a/starfall-setup.exe" "$work/team.ico" >"$case_dir/pe.txt" <<'EOF' || fail "the copy's icons: $(cat "$case_dir/pe.txt")"
# The icons as the file's resource directory holds them, read within the
# file's bounds: each RT_ICON of the group must be the .ico's picture.
import struct, sys
data = open(sys.argv[1], 'rb').read()
ico = open(sys.argv[2], 'rb').read()
def u16(b, at): return struct.unpack_from('<H', b, at)[0]
def u32(b, at): return struct.unpack_from('<I', b, at)[0]
pe = u32(data, 0x3C)
sections, optional_size = u16(data, pe + 6), u16(data, pe + 20)
optional = pe + 24
directories = optional + (96 if u16(data, optional) == 0x10B else 112)
rva = u32(data, directories + 8 * 2)
def file_offset(address):
    for i in range(sections):
        s = optional + optional_size + 40 * i
        va, size, raw = u32(data, s + 12), u32(data, s + 16), u32(data, s + 20)
        if va <= address < va + size: return raw + address - va
    raise SystemExit('address outside every section')
base = file_offset(rva)
def entries(at):
    named, ids = u16(data, base + at + 12), u16(data, base + at + 14)
    for i in range(named + ids):
        name, target = u32(data, base + at + 16 + 8 * i), u32(data, base + at + 20 + 8 * i)
        yield name, target
def leaf(type_id, name_id):
    for t, t_at in entries(0):
        if t != type_id: continue
        for n, n_at in entries(t_at & 0x7FFFFFFF):
            if name_id is not None and n != name_id: continue
            for _, l_at in entries(n_at & 0x7FFFFFFF):
                address, size = u32(data, base + l_at), u32(data, base + l_at + 4)
                return data[file_offset(address):file_offset(address) + size]
    return None
group = leaf(14, None)
if group is None: raise SystemExit('no icon group')
count = u16(group, 4)
if count != u16(ico, 4): raise SystemExit('the group has %d pictures' % count)
for i in range(count):
    side = group[6 + 14 * i] or 256
    icon_id = u16(group, 6 + 14 * i + 12)
    picture = leaf(3, icon_id)
    size, offset = u32(ico, 6 + 16 * i + 8), u32(ico, 6 + 16 * i + 12)
    if picture != ico[offset:offset + size]: raise SystemExit('picture %d is not the team\'s' % side)
    print('icon %d' % side)
EOF
  [ "$(tr '\n' ' ' <"$case_dir/pe.txt")" = "icon 16 icon 32 icon 48 icon 256 " ] ||
    fail "the copy's icons are: $(tr '\n' ' ' <"$case_dir/pe.txt")"
  grep -q 'VALUE "ProductName", "Starfall"' "$rc" || fail "windres reads no ProductName Starfall"
  grep -q 'FILEVERSION 1, *2, *3, *4' "$rc" || fail "windres reads no file version 1.2.3.4: $(grep FILEVERSION "$rc")"
}

# The version information as Windows reads it, in Unicode, and the
# header's checksum as Windows computes it.
read_by_windows() {
  run_in_case program_resources.exe --wide-version 'a\starfall-setup.exe' >"$case_dir/version.txt" ||
    fail "GetFileVersionInfoW: $(cat "$case_dir/version.txt")"
  local expected
  expected=$(printf '%s\n' "fixed file version: 1.2.3.4" "checksum: as the header says" "ProductName: $title" "CompanyName: $company" \
    "FileVersion: 1.2.3.4" "LegalCopyright: $copyright" "FileDescription: $description" \
    "OriginalFilename: starfall-setup.exe")
  [ "$(sed 's/^[^:]*: //' "$case_dir/version.txt")" = "$expected" ] ||
    fail "Windows reads: $(tr '\n' '|' <"$case_dir/version.txt")"
}

# The copy is the same program: the same choice writes the same setup.cfg.
copy_runs() {
  cp "$work/a/starfall-setup.exe" "$work/"
  local program
  for program in setup.exe starfall-setup.exe; do
    rm -f "$work/setup.cfg"
    run_in_case setup_driver.exe "$program" start "select driver 0" "select mode 0" "click ok" >"$case_dir/transcript" ||
      fail "$program: the driver failed: $(grep -v 'X connection' "$case_dir/stderr")"
    [ -f "$work/setup.cfg" ] && mv "$work/setup.cfg" "$case_dir/$program.cfg"
  done
  [ -s "$case_dir/setup.exe.cfg" ] && cmp -s "$case_dir/setup.exe.cfg" "$case_dir/starfall-setup.exe.cfg" ||
    fail "the copy wrote another setup.cfg than setup.exe"
}

# Each bad input: its reason, exit 2, and no file written.
refused() {
  local name=$1 reason=$2 status
  shift 2
  run_in_case brand-setup.exe "$@" >/dev/null
  status=$?
  [ "$status" = 2 ] || fail "$name: brand-setup exited $status, not 2"
  grep -qF -- "$reason" "$case_dir/stderr" || fail "$name: brand-setup said: $(cat "$case_dir/stderr")"
}

refusals() {
  printf 'BM not an icon' >"$work/bitmap.ico"
  head -c 22 "$work/team.ico" >"$work/cut.ico"
  head -c 5000 "$work/team.ico" >"$work/partial.ico"
  cp "$work/setup.exe" "$work/signed.exe"
  # A certificate in the security directory, as a signature puts it there.
  python3 - "$work/signed.exe" <<'EOF'
import struct, sys
data = bytearray(open(sys.argv[1], 'rb').read())
pe = struct.unpack_from('<I', data, 0x3C)[0]
optional = pe + 24
directories = optional + (96 if struct.unpack_from('<H', data, optional)[0] == 0x10B else 112)
struct.pack_into('<II', data, directories + 8 * 4, len(data), 8)
open(sys.argv[1], 'wb').write(data + b'\0' * 8)
EOF
  local out='refused\copy.exe' long
  long=$(printf 'x%.0s' $(seq 256))
  local texts=(--company "$company" --version 1.0.0)
  refused bitmap "bitmap.ico: not an icon file" --icon bitmap.ico --product "$title" "${texts[@]}" setup.exe "$out"
  refused cut "cut.ico: cut short" --icon cut.ico --product "$title" "${texts[@]}" setup.exe "$out"
  refused partial "outside the file" --icon partial.ico --product "$title" "${texts[@]}" setup.exe "$out"
  refused long "--product: longer than 255" --icon team.ico --product "$long" "${texts[@]}" setup.exe "$out"
  refused version "--version is no version" --icon team.ico --product "$title" --company "$company" --version 1.2 \
    setup.exe "$out"
  refused signed "signed.exe is signed" --icon team.ico --product "$title" "${texts[@]}" signed.exe "$out"
  refused "no program" "team.ico is no Windows program" --icon team.ico --product "$title" "${texts[@]}" team.ico "$out"
  [ -z "$(ls -A "$work/refused")" ] || fail "a refusal left files: $(ls -A "$work/refused")"
}

run_wanted_tests "brand-setup under Wine" "$root" \
  stamped_copy read_from_file read_by_windows copy_runs refusals -- "$@"

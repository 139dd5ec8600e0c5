#!/usr/bin/env bash
# Makes the release a game team downloads: d3dx-setup-VERSION-windows.zip and
# its SHA256SUMS in OUT_DIR (default build/release), from the mingw64 and
# mingw32 build trees. A tree that is not configured is configured with its
# preset; then only what is installed is built, which is nothing in a tree
# the test command built.
#
#   scripts/release.sh [OUT_DIR]
#   scripts/release.sh --list-files   # each shipped document and sample:
#                                     # SOURCE<tab>PATH in the archive
#
# The archive holds one folder, d3dx-setup-VERSION/:
#   x64/, x86/   what `cmake --install` of mingw64 and mingw32 lays out
#                (bin/: the programs; lib/: the libraries, the CMake package)
#   include/     the headers, once: both installs must hold the same
#   docs/, samples/   the few files listed below
#   LICENSE, CHANGELOG.md, README.txt (docs/release-readme.txt, in CR LF)
#   SHA256SUMS   the sums of every other file of the folder
# The same commit gives the same bytes (scripts/release_repro_test.sh): the
# builds leave no folder's path and no link time in their files
# (cmake/ReproducibleBuild.cmake), and the archive's entries come in a fixed
# order with fixed modes and the time of the last commit (SOURCE_DATE_EPOCH,
# when set, instead).
set -euo pipefail
list_files=0
if [ "${1:-}" = --list-files ]; then
  list_files=1
  shift
fi
if [ $# -gt 1 ] || { [ $list_files = 1 ] && [ $# -gt 0 ]; }; then
  echo "usage: $0 [OUT_DIR] | --list-files" >&2
  exit 2
fi
out=${1:-}
case $out in
  '') ;;
  /*) ;;
  *) out=$PWD/$out ;;
esac
cd "$(dirname "$0")/.."
root=$PWD
out=${out:-$root/build/release}

# The archive's docs/ and samples/, by their path in this repository: a
# document keeps it, a sample's tests/ becomes samples/.
# The game team's pages (docs/shipping.md lists them all) and their pictures.
docs=(docs/shipping.md docs/branding.md docs/installing.md docs/api.md docs/build-routes.md
  docs/game-demo-frame.png docs/cache-format.md docs/setup-dialog.md
  docs/setup-dialog-wine.png docs/setup-dialog-wine-192dpi.png docs/setup-dialog-branded.png
  docs/setup-dialog-wine-de.png docs/setup-dialog-wine-ru.png docs/setup-dialog-wine-ja.png)
samples=(tests/consumer/CMakeLists.txt tests/consumer/setup_check.cpp)
# The example setup.ini and its logo.
samples+=(tests/branding/setup.ini tests/branding/starfall.bmp)
samples+=(tests/consumer/game_demo/CMakeLists.txt tests/consumer/game_demo/*.cpp
  tests/consumer/game_demo/*.h)
# The game in C against d3dx.dll, with its build note; samples/consumer
# builds it through the package as well.
samples+=(tests/c_game/README.md tests/c_game/c_game.h tests/c_game/c_game_*.c)

# Each of them as SOURCE<tab>PATH in the archive's folder: what the staging
# below installs and tools/check_docs.py checks the links of.
shipped_files() {
  local file
  for file in "${docs[@]}"; do printf '%s\t%s\n' "$file" "$file"; done
  for file in "${samples[@]}"; do printf '%s\t%s\n' "$file" "samples/${file#tests/}"; done
  for file in LICENSE CHANGELOG.md; do printf '%s\t%s\n' "$file" "$file"; done
}
if [ $list_files = 1 ]; then
  shipped_files
  exit 0
fi

for tool in zip git sha256sum; do
  command -v "$tool" >/dev/null ||
    { echo "$0: $tool is missing (scripts/install_deps.sh installs it)" >&2; exit 1; }
done
if [ -e "$out" ] && [ ! -d "$out" ]; then
  echo "$0: $out is not a folder" >&2
  exit 2
fi
if [ -n "$(git status --porcelain --untracked-files=no)" ]; then
  echo "$0: note: the work tree has uncommitted changes, which no commit rebuilds" >&2
fi
epoch=${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct)}
[[ $epoch =~ ^[0-9]+$ ]] || { echo "$0: SOURCE_DATE_EPOCH is not a number: $epoch" >&2; exit 2; }

# The value of cache entry $2 of build tree $1.
cache_value() { sed -n "s/^$2:[A-Z]*=//p" "$1/CMakeCache.txt"; }

version=
for preset in mingw64 mingw32; do
  tree=build/$preset
  if [ ! -f "$tree/CMakeCache.txt" ]; then
    cmake --preset "$preset" >/dev/null
  fi
  # A tree configured from another checkout would ship that checkout.
  if [ "$(cache_value "$tree" CMAKE_HOME_DIRECTORY)" != "$root" ]; then
    echo "$0: $tree was configured from $(cache_value "$tree" CMAKE_HOME_DIRECTORY), not $root" >&2
    exit 1
  fi
  cmake --build --preset "$preset" --target shipped
  tree_version=$(cache_value "$tree" CMAKE_PROJECT_VERSION)
  if [ -z "$tree_version" ] || { [ -n "$version" ] && [ "$tree_version" != "$version" ]; }; then
    echo "$0: the builds' versions disagree or are missing: '$version' '$tree_version'" >&2
    exit 1
  fi
  version=$tree_version
done
name=d3dx-setup-$version
archive=$name-windows.zip

mkdir -p "$out"
out=$(cd "$out" && pwd)
# Everything is made in a folder of our own inside OUT_DIR and moved over
# the names at the end, so that nothing is written through a file that was
# there before, and a run that is stopped leaves the old release whole.
work=$(mktemp -d "$out/.release.XXXXXX")
trap 'rm -rf "$work"' EXIT
stage=$work/$name
mkdir "$stage"
cmake --install build/mingw64 --prefix "$stage/x64" >/dev/null
cmake --install build/mingw32 --prefix "$stage/x86" >/dev/null
if ! diff -r "$stage/x64/include" "$stage/x86/include" >&2; then
  echo "$0: the two builds install different headers" >&2
  exit 1
fi
mv "$stage/x64/include" "$stage/include"
rm -r "$stage/x86/include"
while IFS=$'\t' read -r file target; do
  install -D -m 644 "$file" "$stage/$target"
done < <(shipped_files)
# A player's or a team's Notepad reads it, whichever Windows.
sed -e "s/@VERSION@/$version/g" -e 's/$/\r/' docs/release-readme.txt >"$stage/README.txt"

# What must never ship: a capability cache, a test program, the path of a
# folder on this machine.
if find "$stage" -name d3dx.dat -o -iname '*test*.exe' -o -name 'setup_driver*' | grep .; then
  echo "$0: the release would hold the files above" >&2
  exit 1
fi
if grep -rlF -e "$root" -e "$out" -e "$work" "$stage"; then
  echo "$0: the files above name a folder of this machine" >&2
  exit 1
fi

# The sums of the unpacked files, so that a copy passed on without the zip
# is checked too.
(cd "$stage" && find . -type f | LC_ALL=C sort | sed 's|^\./||' | xargs -d '\n' sha256sum) >"$work/files.sums"
mv "$work/files.sums" "$stage/SHA256SUMS"
find "$stage" -type d -exec chmod 755 {} +
find "$stage" -type f -exec chmod 644 {} +
find "$stage" -exec touch -h -d "@$epoch" {} +
# zip stores local times: UTC gives every machine the same. -X leaves out
# owners and the extra time fields, -D the folder entries.
(cd "$work" && find "$name" -type f | LC_ALL=C sort |
  TZ=UTC zip -q -X -D -9 "$work/$archive" -@)
(cd "$work" && sha256sum "$archive" >SHA256SUMS)
mv -f "$work/$archive" "$out/$archive"
mv -f "$work/SHA256SUMS" "$out/SHA256SUMS"
echo "$out/$archive: $(stat -c %s "$out/$archive") bytes, sha256 $(cut -d' ' -f1 "$out/SHA256SUMS")"

#!/usr/bin/env bash
# Installs build/PRESET into build/PRESET-package, then configures and builds
# the consumer project (tests/consumer) against that package alone into
# build/consumer-PRESET, with the preset's toolchain. For a native preset it
# then has the setup program write a setup.cfg and checks what setup-check
# makes of it; the Windows setup-check is run under Wine elsewhere. For a
# Windows preset it then compiles the code blocks of the shipped guides
# against the package (tests/doc_snippets).
#
#   scripts/build_consumer.sh dev|asan|release|mingw64|mingw32
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

if [ $# -ne 1 ]; then
  echo "usage: $0 PRESET" >&2
  exit 2
fi
preset=$1
build=build/$preset
package=$root/build/$preset-package
consumer=build/consumer-$preset
if [ ! -f "$build/CMakeCache.txt" ]; then
  echo "$0: $build is not configured: run cmake --workflow --preset $preset first" >&2
  exit 2
fi

toolchain=()
case $preset in
  mingw64|mingw32)
    # The toolchain searches packages under its root only, to which it adds
    # the folders of CMAKE_PREFIX_PATH: the package is found where it lies.
    toolchain=(-DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-$preset.cmake")
    ;;
esac

echo "== $preset: install into $package"
rm -rf "$package"
cmake --install "$build" --prefix "$package" > /dev/null
# The package must work wherever it is copied to.
if grep -rl -e "$root/build" -e "$root/" "$package/lib/cmake"; then
  echo "$0: the package names paths of this build tree (files above)" >&2
  exit 1
fi

echo "== $preset: consumer against the package"
build_type=$(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$build/CMakeCache.txt")
cmake -S tests/consumer -B "$consumer" -G Ninja -DCMAKE_PREFIX_PATH="$package" \
  -DCMAKE_BUILD_TYPE="${build_type:-Debug}" "${toolchain[@]}" > /dev/null
cmake --build "$consumer"

case $preset in
  mingw64|mingw32)
    # The code of the guides the release ships and of README, compiled against the same
    # package; the snippets are Windows code (windows, DirectDraw calls the
    # substitute platform leaves out), so only the Windows presets have them.
    echo "== $preset: the shipped guides' code against the package"
    snippets=$consumer/doc-snippets
    rm -rf "$snippets"
    mapfile -t guides < <(scripts/release.sh --list-files | cut -f1 | grep '\.md$')
    guides+=(README.md)
    python3 tools/doc_snippets.py "$snippets/src" "${guides[@]}"
    cmake -S tests/doc_snippets -B "$snippets/build" -G Ninja -DCMAKE_PREFIX_PATH="$package" \
      -DD3DX_SNIPPETS_DIR="$root/$snippets/src" -DCMAKE_BUILD_TYPE="${build_type:-Debug}" \
      "${toolchain[@]}" > /dev/null
    cmake --build "$snippets/build"
    exit 0
    ;;
esac

echo "== $preset: setup writes setup.cfg, setup-check reads it"
scratch=$(mktemp -d "${TMPDIR:-/tmp}/d3dx-consumer.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
setup=$root/$build/app/setup
check=$root/$consumer/setup-check

# Runs setup-check in the scratch folder; fails unless it exits with
# `status` and prints every one of the given lines.
expect() {
  local status=$1
  shift
  local output actual=0
  output=$(cd "$scratch" && "$check") || actual=$?
  printf '%s\n' "$output" | sed 's/^/  /'
  if [ "$actual" -ne "$status" ]; then
    echo "$0: setup-check exited $actual, expected $status" >&2
    exit 1
  fi
  local line
  for line in "$@"; do
    if ! grep -qxF -- "$line" <<< "$output"; then
      echo "$0: setup-check did not print: $line" >&2
      exit 1
    fi
  done
}

# The built-in machine: the first driver, its second mode, the first sound
# device of the sorted list ("Primary Sound Driver", reported without a GUID).
(cd "$scratch" && printf 'select driver 0\nselect mode 1\ncheck on\nselect sound 0\nclick ok\n' |
  "$setup" --script - > /dev/null)
field() { sed -n "$1" "$scratch/setup.cfg"; }
handle=$(field '1s/^D3DDRIVER:   \[\([0-9]*\)\] .*/\1/p')
device=$(field '1s/^D3DDRIVER:   \[[0-9]*\] //p')
index=$(field '2s/^MODE:        \[\([0-9]*\)\] .*/\1/p')
size=$(field '2s/^MODE:        \[[0-9]*\] //p')
expect 0 "device: [$handle] $device: found by name and handle" \
  "mode: $size: offered at index $index" \
  "sound: Primary Sound Driver: found, the default device"

# The same file after the machine changed: a device, mode and sound device
# that are not there fall back, and say so.
sed -i -e '1s/\] /] Gone /' -e '2s/\] .*/] 1234x567x16/' -e '3s/\] .*/] Gone Sound/' "$scratch/setup.cfg"
expect 1 "mode: mode not offered by this device" "sound: sound device gone"
fallen=$(cd "$scratch" && "$check" || true)
grep -q "^device: \[[0-9]*\] .*: device gone, the default device instead$" <<< "$fallen"

# A damaged file is named by line and column.
printf 'D3DDRIVER:   [0] x\nMODE: [0] 640x480x16\n' > "$scratch/setup.cfg"
expect 2 'setup.cfg: line 2, column 7: expected "MODE:        ["'
echo "== $preset: consumer checks passed"

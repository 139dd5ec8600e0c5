#!/usr/bin/env bash
# Proves that the release is the same bytes from every build: makes it
# twice with scripts/release.sh, each time from a clean clone of HEAD with
# its own mingw64 and mingw32 trees, in folders of different path lengths,
# one after the other (so at different times) and with a different time zone
# and umask, then compares the archives. Where they differ it names each
# file inside the archive that differs and its first differing offset.
# Four cross builds: a separate command, not part of scripts/run_tests.sh.
#
#   scripts/release_repro_test.sh [WORK_DIR]
#
# WORK_DIR (default build/repro, emptied first) holds the clones; they are
# removed when the archives match and kept for a look when they do not.
# Exits 0 when the archives are identical, 1 when not.
set -euo pipefail
cd "$(dirname "$0")/.."
repository=$PWD
work=${1:-build/repro}

if [ -n "$(git status --porcelain --untracked-files=no)" ]; then
  echo "$0: note: uncommitted changes are not in the clones; HEAD is tested" >&2
fi
commit=$(git rev-parse HEAD)
rm -rf "$work"
mkdir -p "$work"
work=$(cd "$work" && pwd)
first=$work/a
second=$work/a-second-clone-in-a-folder-with-a-much-longer-path/b

# Clones HEAD into $1 and makes the release there in time zone $2 with
# umask $3; the archive lands in $1/build/release.
release_in() {
  local dir=$1 zone=$2 mask=$3
  echo "== release in $dir (TZ=$zone, umask $mask)"
  (
    umask "$mask"
    git clone --quiet --no-local --no-checkout "$repository" "$dir"
    git -C "$dir" checkout --quiet --detach "$commit"
    cd "$dir" && TZ=$zone scripts/release.sh build/release
  )
}
started=$SECONDS
release_in "$first" UTC 022
# Let the clock move on so that a stamp taken at build time would differ.
sleep 2
release_in "$second" Pacific/Kiritimati 077

name=$(cd "$first/build/release" && ls ./*.zip)
name=${name#./}
one=$first/build/release/$name
two=$second/build/release/$name
echo "release repro test: $((SECONDS - started)) s, $name $(stat -c %s "$one") bytes"
if cmp -s "$one" "$two" && cmp -s "$first/build/release/SHA256SUMS" "$second/build/release/SHA256SUMS"; then
  echo "release repro test: identical, sha256 $(sha256sum <"$one" | cut -d' ' -f1)"
  rm -rf "$work"
  exit 0
fi

# Which entries differ, and where.
echo "release repro test: the archives differ"
for side in one two; do
  mkdir -p "$work/unpacked-$side"
  unzip -q "${!side}" -d "$work/unpacked-$side"
done
diff <(zipinfo -1 "$one") <(zipinfo -1 "$two") | sed 's/^/  entries: /' || true
while IFS= read -r entry; do
  a=$work/unpacked-one/$entry
  b=$work/unpacked-two/$entry
  [ -f "$b" ] || continue
  if ! cmp -s "$a" "$b"; then
    byte=$(cmp "$a" "$b" 2>/dev/null | sed -n 's/.* differ: byte \([0-9]*\),.*/\1/p')
    if [ -z "$byte" ]; then
      echo "  $entry: one is a prefix of the other ($(stat -c %s "$a") and $(stat -c %s "$b") bytes)"
    else
      printf '  %s: first difference at offset %d (0x%x)\n' "$entry" $((byte - 1)) $((byte - 1))
    fi
  fi
done < <(zipinfo -1 "$one")
byte=$(cmp "$one" "$two" 2>/dev/null | sed -n 's/.* differ: byte \([0-9]*\),.*/\1/p')
echo "  the archive itself: first difference at offset $((${byte:-1} - 1)) (entry times, modes or order when no entry differs above)"
echo "release repro test: the clones are kept in $work"
exit 1

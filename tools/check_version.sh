#!/usr/bin/env bash
# Copyright (c) 2026 The D3DX Setup authors
# SPDX-License-Identifier: Zlib
#
# VERSION is one that may be released: CHANGELOG.md's topmost section is
# VERSION's ("## 1.1.0" or "## 1.1.0 (DATE)"), and no document names the
# archive of another version (d3dx-setup-X.Y.Z).
#
#   tools/check_version.sh VERSION [ROOT]    # ROOT: the repository (default
#                                            # the one holding this script)
# Exits 1 naming each fault; scripts/release.sh refuses an archive so.
set -uo pipefail
[ $# -ge 1 ] && [ $# -le 2 ] || { echo "usage: $0 VERSION [ROOT]" >&2; exit 2; }
version=$1
root=${2:-$(cd "$(dirname "$0")/.." && pwd)}
[[ $version =~ ^[0-9]+\.[0-9]+\.[0-9]+$ ]] || { echo "check_version: '$version' is not x.y.z" >&2; exit 2; }
faults=0
top=$(grep -m1 -n '^## ' "$root/CHANGELOG.md" 2>/dev/null)
if ! grep -qxE "[0-9]+:## ${version//./\\.}( \(.*\))?" <<<"$top"; then
  echo "check_version: CHANGELOG.md's topmost section is not version $version: ${top:-no section}" >&2
  faults=$((faults + 1))
fi
# The guides' lines that name an unpacked archive.
while IFS= read -r hit; do
  echo "check_version: names another version's archive: $hit" >&2
  faults=$((faults + 1))
done < <(cd "$root" && grep -rnoE 'd3dx-setup-[0-9]+\.[0-9]+\.[0-9]+' README.md docs | grep -vF "d3dx-setup-$version")
exit $((faults > 0))

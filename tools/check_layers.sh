#!/usr/bin/env bash
# Fails, naming file and line, when a folder includes a header of a folder
# above it. The layers, bottom first:
#   platform < base < cache < hel < enum < app
# A folder may include its own headers and those of the folders below it.
# tools/, tests/, bench/ and fuzz/ stand outside the layers and may include
# anything; of the layers' own files only their tests (*_test.cpp) may use
# the test support there.
#
# Usage: check_layers.sh [repository root]   (default: this script's parent)
set -euo pipefail

root=${1:-$(cd "$(dirname "$0")/.." && pwd)}
layers=(platform base cache hel enum app)
outside=(tools tests bench fuzz)

rank_of() {
  local i
  for i in "${!layers[@]}"; do
    if [[ ${layers[$i]} == "$1" ]]; then
      echo "$i"
      return
    fi
  done
  echo -1
}

is_outside() {
  local name
  for name in "${outside[@]}"; do [[ $name == "$1" ]] && return 0; done
  return 1
}

faults=0
for layer in "${layers[@]}"; do
  [[ -d $root/$layer ]] || continue
  own=$(rank_of "$layer")
  while IFS= read -r -d '' file; do
    line=0
    while IFS= read -r text || [[ -n $text ]]; do
      line=$((line + 1))
      [[ $text =~ ^[[:space:]]*#[[:space:]]*include[[:space:]]*\"([^/\"]+)/ ]] || continue
      folder=${BASH_REMATCH[1]}
      # A first part that is no top-level folder is a path beside the file.
      [[ -d $root/$folder ]] || continue
      relative=${file#"$root"/}
      rank=$(rank_of "$folder")
      if ((rank > own)); then
        echo "$relative:$line: $layer/ includes $folder/, a layer above it"
        faults=$((faults + 1))
      elif ((rank < 0)) && is_outside "$folder" && [[ $file != *_test.cpp ]]; then
        echo "$relative:$line: $layer/ includes $folder/, which is outside the layers"
        faults=$((faults + 1))
      fi
    done < "$file"
  done < <(find "$root/$layer" -type f \( -name '*.h' -o -name '*.cpp' -o -name '*.rc' \) -print0 | sort -z)
done

if ((faults > 0)); then
  echo "$faults include(s) against the layer order"
  exit 1
fi
echo "no folder includes a folder above it"

#!/usr/bin/env bash
# Sourced by the Wine test scripts: counted checks, and what Wine's DirectDraw
# trace shows of the layer measuring the software rasterizer.
#
#   pass WHAT / fail WHAT          # fail counts in `failures`
#   expect WHAT FILE JQ-FILTER [jq options]   # the filter must yield true
#   measuring_calls TRACE          # prints the count of measuring calls
#   measuring_calls_before_display TRACE  # those before a game sets its mode

failures=0
pass() { echo "ok: $1"; }
fail() {
  echo "FAIL: $1" >&2
  failures=$((failures + 1))
}

expect() {
  local what=$1 file=$2 filter=$3
  shift 3
  if jq -e "$@" "$filter" "$file" >/dev/null; then pass "$what"; else fail "$what"; fi
}

# The calls by which the layer measures the software rasterizer, as Wine's
# DirectDraw trace (WINE_TRACE=trace+ddraw) names them. A start that found
# everything in d3dx.dat makes none of them.
measuring_calls() {
  grep -cE 'trace:ddraw:[A-Za-z0-9_]*(CreateSurface|CreateDevice|EnumZBufferFormats|EnumTextureFormats)\b' \
    "$1" || true
}

# A game makes the same calls to draw once it has set its display mode;
# only those before that are the layer's enumeration.
measuring_calls_before_display() {
  sed '/trace:ddraw:[A-Za-z0-9_]*SetDisplayMode\b/,$d' "$1" >"$1.enumeration"
  measuring_calls "$1.enumeration"
}

# expect_cache_used WHAT MEASURED REPORT_BEFORE REPORT FILE_BEFORE FILE STAMP:
# a start that found everything in d3dx.dat made no measuring call (MEASURED
# of them traced), reported what the start that wrote the file did, and left
# FILE byte for byte as its copy FILE_BEFORE and with its time stamp STAMP.
expect_cache_used() {
  local what=$1 measured=$2 report_before=$3 report=$4 file_before=$5 file=$6 stamp=$7
  if [ "$measured" -eq 0 ]; then
    pass "$what measured nothing: no surface, device or format call in Wine's trace"
  else
    fail "$what measured again: $measured traced surface, device and format calls"
  fi
  if cmp -s "$report_before" "$report"; then
    pass "$what reports exactly what the first start reported"
  else
    fail "$what reports differently: $(diff "$report_before" "$report" | head -5)"
  fi
  if cmp -s "$file_before" "$file" && [ "$(stat -c %y "$file")" = "$stamp" ]; then
    pass "$what leaves d3dx.dat byte for byte as it was, not even rewritten"
  else
    fail "$what changed d3dx.dat"
  fi
}

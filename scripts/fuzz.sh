#!/usr/bin/env bash
# Builds the fuzz targets (fuzz/) with clang's libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs each for a bounded time, starting from
# its seed corpus in fuzz/corpus/NAME/. Fails on any crash, leak, undefined
# behaviour or input that runs longer than 10 s.
#   scripts/fuzz.sh [SECONDS_PER_TARGET]   (default 45)
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-45}
build=build/fuzz
CC=clang CXX=clang++ cmake -S fuzz -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build"

for target in "$build"/*_fuzz; do
  name=$(basename "$target" _fuzz)
  # In memory where the machine has it: the target writes and flushes
  # setup.cfg for every input.
  work=$(mktemp -d -p /dev/shm 2>/dev/null || mktemp -d)
  echo "== fuzz: $name for ${seconds} s"
  # New inputs and any crashing one go to the scratch folder, never into the
  # seed corpus. Paths are absolute: a target may change its working folder.
  if ! TMPDIR="$work" "$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
      -artifact_prefix="$work/" -print_final_stats=1 "$work" "$PWD/fuzz/corpus/$name" >"$work.log" 2>&1; then
    tail -n 60 "$work.log"
    echo "fuzz: $name failed; the input that failed is kept in $work"
    exit 1
  fi
  grep -E "stat::number_of_executed_units|Done [0-9]+ runs" "$work.log" || true
  rm -rf "$work" "$work.log"
done

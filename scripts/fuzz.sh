#!/usr/bin/env bash
# The fuzz step of the test command. Builds the fuzz targets (fuzz/) with
# the fuzz preset: clang's libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer over the project's own libraries; then,
# for each target NAME, runs every committed input (fuzz/corpus/NAME/ and
# fuzz/regressions/NAME/) once on its own, and fuzzes from them with a fixed
# seed for a fixed number of executions. The same commit explores the same
# inputs every time, so a failure here reproduces with the same command.
# Fails on any crash, leak, undefined behaviour, sanitizer report, input
# that runs longer than 10 s or process above 2 GiB.
#   scripts/fuzz.sh
# Exploring with fresh seeds is scripts/fuzz_campaign.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
source fuzz/fuzz_common.sh

if (( $# != 0 )); then
  echo "usage: scripts/fuzz.sh   (no arguments: its runs are fixed; scripts/fuzz_campaign.sh takes a time)" >&2
  exit 2
fi

seed=1
# The platform substitute keys its handle tables by address, so with the
# addresses laid out anew on each run the coverage can differ; the fixed run
# goes without address randomisation where the machine allows it.
same_addresses=()
if setarch "$(uname -m)" -R true 2>/dev/null; then
  same_addresses=(setarch "$(uname -m)" -R)
fi
# Executions of the fixed run, seed inputs included: each target well under
# a minute on a two-core machine that others are building on.
declare -A runs=([cache_records]=8000 [parse_setup_text]=50000 [read_setup_file]=50000 [parse_setup_ini]=50000
  [decode_bmp]=200000)

fuzz_build_targets
fuzz_check_inputs

work=
keep=
trap '[[ -n $work && -z $keep ]] && rm -rf "$work"' EXIT

# fail LOG MESSAGE: shows the end of LOG and keeps the run's folder.
fail() {
  tail -n 60 "$1"
  keep=1
  echo "fuzz: $2"
  echo "fuzz: the run's folder is kept: $work"
  exit 1
}

for name in $(fuzz_target_names); do
  target=$fuzz_build/${name}_fuzz
  if [[ -z ${runs[$name]:-} ]]; then
    echo "fuzz: $name has no fixed number of executions in scripts/fuzz.sh" >&2
    exit 1
  fi
  # In memory where the machine has it: a target writes and flushes its file
  # for every input. Paths are absolute: a target may change its working folder.
  work=$(mktemp -d -p /dev/shm 2>/dev/null || mktemp -d)
  fuzz_prepare_run "$name" "$work"
  corpus=$(fuzz_inputs "$name" corpus | wc -l)
  echo "== fuzz: $name"

  if (( ${#inputs[@]} > 0 )); then
    if ! TMPDIR="$work" "$target" "${fuzz_limits[@]}" "${inputs[@]}" >"$work/replay.log" 2>&1 ||
        ! fuzz_log_is_clean "$work/replay.log"; then
      failed=$(sed -n 's/^Running: //p' "$work/replay.log" | tail -n 1)
      fail "$work/replay.log" "$name fails on $failed; reproduce with: $target $failed"
    fi
    replayed=$(grep -c '^Executed ' "$work/replay.log" || true)
    if (( replayed != ${#inputs[@]} )); then
      fail "$work/replay.log" "$name ran $replayed of its ${#inputs[@]} committed inputs"
    fi
  fi
  echo "replayed $corpus corpus and $(( ${#inputs[@]} - corpus )) regression inputs: no faults"

  # New inputs and any failing one go to the run's folder, never into the
  # committed ones. CMP-guided mutation is off: it feeds compared values into
  # new inputs, and those include addresses, which differ from run to run.
  if ! TMPDIR="$work" "${same_addresses[@]}" "$target" -seed="$seed" -runs="${runs[$name]}" -use_cmp=0 -reload=0 "${fuzz_limits[@]}" \
      -print_final_stats=1 -artifact_prefix="$work/" "${seeds[@]}" "$work/new" >"$work/fuzz.log" 2>&1 ||
      ! fuzz_log_is_clean "$work/fuzz.log"; then
    fail "$work/fuzz.log" "$name failed with seed $seed; the failing input is the crash-, leak-, timeout- or oom- file in $work"
  fi
  if ! fuzz_loaded_seeds "$work/fuzz.log" "$seeded"; then
    fail "$work/fuzz.log" "$name did not start from all of its $seeded non-empty committed inputs"
  fi
  executed=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/fuzz.log")
  if [[ $executed != "${runs[$name]}" ]]; then
    fail "$work/fuzz.log" "$name stopped after ${executed:-no} executions of ${runs[$name]}"
  fi
  coverage=$(grep -oE 'DONE +cov: [0-9]+ ft: [0-9]+ corp: [0-9]+/[0-9]+[A-Za-z]*' "$work/fuzz.log" | sed 's/DONE *//')
  # The names of the inputs it kept are their SHA-1s: one digest of them
  # shows whether two runs explored alike.
  found=$(find "$work/new" -type f | wc -l)
  digest=$(find "$work/new" -type f -printf '%f\n' | LC_ALL=C sort | sha256sum | cut -c1-16)
  echo "seed $seed: $executed executions, no faults; $coverage; $found new inputs (digest $digest)"
  rm -rf "$work"
done

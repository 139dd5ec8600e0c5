#!/usr/bin/env bash
# A fuzz campaign with fresh randomness, apart from the test command: builds
# the fuzz targets as scripts/fuzz.sh does and fuzzes each target NAME from
# its committed inputs (fuzz/corpus/NAME/, fuzz/regressions/NAME/) for
# SECONDS (default 600), with a new seed every time and CMP-guided mutation
# on. Each run differs; the corpus keeps what it finds:
#  - after a clean run, the new inputs that reach paths the corpus does not
#    are merged into fuzz/corpus/NAME/ (libFuzzer -merge=1); review them with
#    git status and commit them, and scripts/fuzz.sh starts from them;
#  - an input that fails is kept, with the run's log, in a folder the script
#    names, and nothing is merged for that target. Reproduce it with
#    build/fuzz/NAME_fuzz FILE, fix the fault, then commit the input as
#    fuzz/regressions/NAME/WHAT_IT_SHOWS.bin so that every test run replays
#    it, and merge the rest of the folder's finds by hand:
#      build/fuzz/NAME_fuzz -merge=1 fuzz/corpus/NAME FOLDER/new
#   scripts/fuzz_campaign.sh [SECONDS_PER_TARGET] [NAME...]   (default: all targets)
set -euo pipefail
cd "$(dirname "$0")/.."
source fuzz/fuzz_common.sh

seconds=${1:-600}
if [[ ! $seconds =~ ^[1-9][0-9]*$ ]]; then
  echo "usage: scripts/fuzz_campaign.sh [SECONDS_PER_TARGET] [NAME...]" >&2
  exit 2
fi
shift $(( $# > 0 ? 1 : 0 ))

fuzz_build_targets
fuzz_check_inputs
names=("$@")
if (( ${#names[@]} == 0 )); then
  mapfile -t names < <(fuzz_target_names)
fi

work=
trap '[[ -n $work ]] && rm -rf "$work"' EXIT
failed=()
for name in "${names[@]}"; do
  target=$fuzz_build/${name}_fuzz
  if [[ ! -x $target ]]; then
    echo "fuzz campaign: no target $name (targets: $(fuzz_target_names | tr '\n' ' '))" >&2
    exit 2
  fi
  work=$(mktemp -d -p /dev/shm 2>/dev/null || mktemp -d)
  fuzz_prepare_run "$name" "$work"
  echo "== fuzz campaign: $name for $seconds s"
  if TMPDIR="$work" "$target" -max_total_time="$seconds" "${fuzz_limits[@]}" -print_final_stats=1 \
      -artifact_prefix="$work/" "${seeds[@]}" "$work/new" >"$work/fuzz.log" 2>&1 &&
      fuzz_log_is_clean "$work/fuzz.log" && fuzz_loaded_seeds "$work/fuzz.log" "$seeded"; then
    sed -n 's/^INFO: Seed: /seed /p; s/^stat::number_of_executed_units: */executions /p' "$work/fuzz.log"
    before=$(find fuzz/corpus/"$name" -type f 2>/dev/null | wc -l)
    mkdir -p fuzz/corpus/"$name"
    # A merge survives inputs that fail by starting over ("attempt 2"); after
    # a clean run none may.
    if ! TMPDIR="$work" "$target" -merge=1 "${fuzz_limits[@]}" "$PWD/fuzz/corpus/$name" "$work/new" \
        >"$work/merge.log" 2>&1 || ! fuzz_log_is_clean "$work/merge.log" ||
        grep -q 'MERGE-OUTER: attempt 2' "$work/merge.log" || ! grep -q 'MERGE-OUTER: [0-9]* new files' "$work/merge.log"; then
      tail -n 30 "$work/merge.log"
      echo "fuzz campaign: merging into fuzz/corpus/$name failed"
      exit 1
    fi
    echo "merged $(( $(find fuzz/corpus/"$name" -type f | wc -l) - before )) new inputs into fuzz/corpus/$name"
    rm -rf "$work"
  else
    tail -n 60 "$work/fuzz.log"
    sed -n 's/^INFO: Seed: /seed /p' "$work/fuzz.log"
    echo "fuzz campaign: $name failed or did not start from all its committed inputs; any failing input (crash-, leak-, timeout- or oom-) and fuzz.log are in $work"
    failed+=("$name")
  fi
  work=
done

if (( ${#failed[@]} > 0 )); then
  echo "fuzz campaign: failures in ${failed[*]}"
  exit 1
fi

# shellcheck shell=bash disable=SC2034  # its variables are the callers' to read
# Shell helpers shared by scripts/fuzz.sh and scripts/fuzz_campaign.sh;
# sourced from the repository root, never run.
#
# Every target NAME (fuzz/NAME_fuzz.cpp) starts from its committed inputs:
#   fuzz/corpus/NAME/       inputs that reach the target's paths
#   fuzz/regressions/NAME/  inputs that once found a fault, kept after the fix

# The fuzz preset's build tree. Absolute: libFuzzer's merge starts the
# target again by the name it was started with, after the target may have
# changed its working folder.
fuzz_build=$PWD/build/fuzz
# Every run stops on an input slower than 10 s or a process above 2 GiB.
fuzz_limits=(-timeout=10 -rss_limit_mb=2048)

# Builds every target with libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer into $fuzz_build, through the fuzz preset.
fuzz_build_targets() {
  # A tree left by the fuzz folder's former project of its own cannot be
  # configured from the repository root; it holds nothing but build output.
  if grep -qx 'CMAKE_HOME_DIRECTORY:INTERNAL=.*/fuzz' "$fuzz_build/CMakeCache.txt" 2>/dev/null; then
    echo "fuzz: removing $fuzz_build, a build of the former separate fuzz project" >&2
    rm -rf "$fuzz_build"
  fi
  cmake --preset fuzz >/dev/null
  cmake --build --preset fuzz
}

# The names of the built targets, one a line, in a fixed order.
fuzz_target_names() {
  local target
  for target in "$fuzz_build"/*_fuzz; do
    [[ -x $target ]] && basename "$target" _fuzz
  done | LC_ALL=C sort
}

# Fails unless every corpus and regression folder belongs to a built target
# and holds only plainly named regular files: an input that no target runs
# would pass unnoticed, and libFuzzer splits its seed lists at commas.
fuzz_check_inputs() {
  local names folder file ok=0
  names=$(fuzz_target_names)
  for folder in fuzz/corpus/* fuzz/regressions/*; do
    [[ -e $folder ]] || continue
    if [[ ! -d $folder || -L $folder ]] || ! grep -qxF "$(basename "$folder")" <<<"$names"; then
      echo "fuzz: $folder belongs to no target (targets: $(tr '\n' ' ' <<<"$names"))" >&2
      ok=1
      continue
    fi
    for file in "$folder"/* "$folder"/.[!.]*; do
      [[ -e $file || -L $file ]] || continue
      if [[ ! -f $file || -L $file || ! ${file##*/} =~ ^[A-Za-z0-9._-]+$ ]]; then
        echo "fuzz: $file is not a plainly named regular file" >&2
        ok=1
      fi
    done
  done
  return $ok
}

# The absolute paths of NAME's committed inputs, one a line, in byte order
# of their paths, corpus first; KIND limits them to corpus or regressions.
fuzz_inputs() {
  local name=$1 kind
  for kind in ${2:-corpus regressions}; do
    [[ -d fuzz/$kind/$name ]] || continue
    find "$PWD/fuzz/$kind/$name" -mindepth 1 -maxdepth 1 -type f | LC_ALL=C sort
  done
}

# Writes PATHS as a libFuzzer seed list (-seed_inputs=@LIST): commas between,
# nothing after; libFuzzer would take a final newline as part of the last
# name and silently skip that input. Prints how many inputs libFuzzer loads:
# it skips empty ones too, having run the empty input already.
fuzz_write_seed_list() {
  local list=$1 path loaded=0
  shift
  (IFS=,; printf '%s' "$*") >"$list"
  for path in "$@"; do
    [[ -s $path ]] && loaded=$((loaded + 1))
  done
  echo "$loaded"
}

# For a run of target NAME in folder WORK, sets inputs (NAME's committed
# inputs), seeds (the libFuzzer flags that start from them) and seeded (how
# many of them libFuzzer loads), and makes WORK/new for what the run finds.
fuzz_prepare_run() {
  mapfile -t inputs < <(fuzz_inputs "$1")
  seeds=()
  seeded=0
  if (( ${#inputs[@]} > 0 )); then
    seeded=$(fuzz_write_seed_list "$2/seeds" "${inputs[@]}")
    seeds=(-seed_inputs=@"$2/seeds")
  fi
  mkdir "$2/new"
}

# Succeeds when the fuzzing run that wrote LOG started from COUNT inputs.
fuzz_loaded_seeds() {
  (( $2 == 0 )) || grep -qx "INFO: seed corpus: files: $2 .*" "$1"
}

# Succeeds when LOG holds no sanitizer or libFuzzer fault report; a report
# fails the run even where the process somehow exited 0.
fuzz_log_is_clean() {
  ! grep -qE 'ERROR: (AddressSanitizer|LeakSanitizer|UndefinedBehaviorSanitizer|libFuzzer)|runtime error:|^SUMMARY: |ALARM: working on the last Unit|==[0-9]+== ERROR' "$1"
}

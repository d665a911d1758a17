#!/usr/bin/env bash
# Runs every fuzz_* program of a fuzz build (make fuzz) for a while, each starting from its
# corpus fuzz/corpus/<program>/, and prints executions per second, total executions and
# crashes. New inputs found go to a temporary folder and are dropped, unless FUZZ_MERGE=1
# merges them into the corpus. Inputs that crash are kept in BUILD/fuzz-artifacts/<program>/.
# Fails when any program crashes, times out or reports a sanitizer error. FUZZ_PARALLEL
# (default 2) programs run at a time.
#
#   fuzz/run.sh BUILD_DIR [SECONDS_PER_PROGRAM]
set -euo pipefail

build=${1:?usage: fuzz/run.sh BUILD_DIR [SECONDS]}
seconds=${2:-${FUZZ_SECONDS:-60}}
repo=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d /tmp/nomnik-fuzz.XXXXXX)
trap 'rm -rf "$work"' EXIT

mapfile -t programs < <(find "$build" -type f -perm -u+x -name 'fuzz_*' | sort)
[ ${#programs[@]} -gt 0 ] || { echo "no fuzz_* programs in $build" >&2; exit 1; }

stat_of() { sed -n "s/^stat::$1: *//p" "$2" | tail -n1; }

# run_one PROGRAM: fuzzes it, prints its row of the table into $work/NAME.row and fails when it
# crashed, timed out or a sanitizer spoke.
run_one() {
  local program=$1 name corpus found artifacts log status=0 crashes
  name=$(basename "$program")
  corpus="$repo/fuzz/corpus/$name"
  found="$work/$name"
  artifacts="$(cd "$build" && pwd)/fuzz-artifacts/$name"
  log="$work/$name.log"
  rm -rf "$artifacts"
  mkdir -p "$found" "$artifacts"
  local folders=("$found")
  [ -d "$corpus" ] && folders+=("$corpus")

  "$program" -max_total_time="$seconds" -timeout=25 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$artifacts/" "${folders[@]}" >"$log" 2>&1 || status=$?

  # libFuzzer also keeps slow-unit-* files: slow on a busy machine, not a failure.
  crashes=$(find "$artifacts" -type f \( -name 'crash-*' -o -name 'leak-*' -o -name 'timeout-*' -o -name 'oom-*' \) | wc -l)
  printf '%-22s %10s %14s %8s\n' "$name" "$(stat_of average_exec_per_sec "$log")" \
    "$(stat_of number_of_executed_units "$log")" "$crashes" >"$work/$name.row"
  if [ "${FUZZ_MERGE:-0}" = 1 ]; then
    mkdir -p "$corpus"
    "$program" -merge=1 "$corpus" "$found" >"$work/$name.merge.log" 2>&1
  fi
  if [ "$status" -ne 0 ] || [ "$crashes" -ne 0 ] || grep -q 'ERROR: \(Address\|Leak\|Undefined\)Sanitizer\|runtime error:' "$log"; then
    { echo "--- $name failed (exit $status); the end of its log:"; tail -n 40 "$log"; } >"$work/$name.failure"
    return 1
  fi
}

# FUZZ_PARALLEL programs at a time (each keeps its full time).
parallel=${FUZZ_PARALLEL:-2}
running=0
for program in "${programs[@]}"; do
  if [ "$running" -ge "$parallel" ]; then
    wait -n || true
    running=$((running - 1))
  fi
  run_one "$program" &
  running=$((running + 1))
done
wait

failed=0
printf '%-22s %10s %14s %8s\n' program 'execs/s' 'total execs' crashes
for program in "${programs[@]}"; do
  name=$(basename "$program")
  cat "$work/$name.row" 2>/dev/null || { echo "$name: no result"; failed=1; }
  if [ -f "$work/$name.failure" ]; then
    failed=1
    cat "$work/$name.failure" >&2
  fi
done
exit "$failed"

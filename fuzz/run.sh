#!/usr/bin/env bash
# Runs every fuzz_* program of a fuzz build (make fuzz) for a while, each starting from its
# corpus fuzz/corpus/<program>/, and prints executions per second, total executions and
# crashes. New inputs found go to a temporary folder and are dropped, unless FUZZ_MERGE=1
# merges them into the corpus. Inputs that crash are kept in BUILD/fuzz-artifacts/<program>/.
# Fails when any program crashes, times out or reports a sanitizer error.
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

failed=0
printf '%-22s %10s %14s %8s\n' program 'execs/s' 'total execs' crashes
for program in "${programs[@]}"; do
  name=$(basename "$program")
  corpus="$repo/fuzz/corpus/$name"
  found="$work/$name"
  artifacts="$(cd "$build" && pwd)/fuzz-artifacts/$name"
  log="$work/$name.log"
  rm -rf "$artifacts"
  mkdir -p "$found" "$artifacts"
  folders=("$found")
  [ -d "$corpus" ] && folders+=("$corpus")

  status=0
  "$program" -max_total_time="$seconds" -timeout=25 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$artifacts/" "${folders[@]}" >"$log" 2>&1 || status=$?

  # libFuzzer also keeps slow-unit-* files: slow on a busy machine, not a failure.
  crashes=$(find "$artifacts" -type f \( -name 'crash-*' -o -name 'leak-*' -o -name 'timeout-*' -o -name 'oom-*' \) | wc -l)
  printf '%-22s %10s %14s %8s\n' "$name" "$(stat_of average_exec_per_sec "$log")" \
    "$(stat_of number_of_executed_units "$log")" "$crashes"
  if [ "$status" -ne 0 ] || [ "$crashes" -ne 0 ] || grep -q 'ERROR: \(Address\|Leak\|Undefined\)Sanitizer\|runtime error:' "$log"; then
    failed=1
    echo "--- $name failed (exit $status); the end of its log:" >&2
    tail -n 40 "$log" >&2
  fi
  if [ "${FUZZ_MERGE:-0}" = 1 ]; then
    mkdir -p "$corpus"
    "$program" -merge=1 "$corpus" "$found" >"$work/$name.merge.log" 2>&1
  fi
done
exit "$failed"

#!/usr/bin/env bash
# make test: three lanes build their trees side by side; then the end-to-end tests and the
# service's unit tests run one after the other, since both hold deadlines of a second or two
# that a CPU-bound neighbour (a sanitizer-built server under load) would break:
#   optimised tree (make run's): the game, the service and the packages, then the end-to-end
#     tests under Xvfb, several at a time (each has its own display, folders and ports), with
#     the packages' script tests, which need no build, in the CPU time they leave;
#   sanitizer tree: the unit tests under ASan/UBSan, in a few processes that mostly wait on
#     clocks, sockets and child processes, the slowest started first: the game's (a clock
#     stepped by hand) at a low priority beside the end-to-end tests, the service's eight at a
#     time after those, beside the game's last ones;
#   clang tree: the golden replays on its own replay tool, then the fuzz targets, two at a
#     time, for FUZZ_SECONDS each, beside both suites once every tree is built, in a session
#     of their own (see lane below).
# The sanitizer tree compiles in the idle class: the optimised build comes first, and the
# end-to-end tests, which wait on real windows and deadlines, are never starved by its
# compilers. The clang tree, in its own session, builds and fuzzes with about half the
# machine. Each lane's output is shown whole when it ends; the wall time of every phase is
# printed last.
#
#   tests/run-all.sh [--jobs N] [--fuzz-seconds S] BUILD ASAN_BUILD FUZZ_BUILD PACKAGE_DIR
set -uo pipefail
# Debian's programs before any version manager's shims: the tests call python3 about a hundred
# times, and a pyenv shim costs half a second of CPU per call.
export PATH="/usr/bin:/bin:$PATH"

jobs=$(nproc)
fuzz_seconds=20
while [[ ${1:-} == --* ]]; do
  case $1 in
    --jobs) jobs=$2 ;;
    --fuzz-seconds) fuzz_seconds=$2 ;;
    *) echo "unknown option $1" >&2; exit 2 ;;
  esac
  shift 2
done
[ $# -eq 4 ] || { echo "usage: $0 [--jobs N] [--fuzz-seconds S] BUILD ASAN_BUILD FUZZ_BUILD PACKAGE_DIR" >&2; exit 2; }
build=$1 asan=$2 fuzz=$3 package_dir=$4
repo=$(cd "$(dirname "$0")/.." && pwd)
cd "$repo"

work=$(mktemp -d /tmp/nomnik-test-run.XXXXXX)
lane_pids=()
stop_lanes() {
  for pid in "${lane_pids[@]}"; do kill -- -"$pid" 2>/dev/null; done
  rm -rf "$work"
}
trap stop_lanes EXIT
trap 'exit 130' INT TERM
started=$(date +%s.%N)

# phase NAME COMMAND...: runs the command and records when it started and ended.
phase() {
  local name=$1 begin status=0
  shift
  begin=$(date +%s.%N)
  "$@" || status=$?
  printf '%s\t%s\t%s\t%s\n' "$name" "$begin" "$(date +%s.%N)" "$status" >>"$work/phases"
  return "$status"
}

configure() {
  local dir=$1
  shift
  cmake -S . -B "$dir" "$@" >"$work/configure-${dir//\//_}.log" 2>&1 || {
    cat "$work/configure-${dir//\//_}.log"
    return 1
  }
}

# after NAME: waits until that lane's tests have ended (or its lane gave up before them).
after() {
  while [ ! -e "$work/$1.done" ]; do sleep 0.5; done
}

# built NAME: marks that lane's tree as built; after_built NAME waits for the mark, or for the
# lane's end if it gave up first.
built() { touch "$work/$1.built"; }
after_built() {
  while [ ! -e "$work/$1.built" ] && [ ! -e "$work/$1.done" ]; do sleep 0.5; done
}

optimised_lane() {
  phase "configure optimised" configure "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo &&
    phase "build game, service, packages" cmake --build "$build" -j "$jobs" \
      --target nomnik nomnik-scores nomnik-replay-tool e2e_pixels nomnik_package_files nomnik_rules_wasm &&
    phase "make packages" packaging/make-packages.sh "$build" "$package_dir" &&
    built optimised &&
    phase "end-to-end tests, replays, scripts" bash -c "cd '$build' && ctest -L 'e2e|replays|scripts' -j 4 --output-on-failure"
}

sanitizer_lane() {
  phase "configure sanitizer" configure "$asan" -DCMAKE_BUILD_TYPE=Debug -DNOMNIK_SANITIZE=ON &&
    phase "build unit tests (sanitizers)" chrt --idle 0 cmake --build "$asan" -j "$jobs" \
      --target nomnik_tests nomnik_server_tests nomnik_server_postgres_tests &&
    built sanitizer || return
  # The game's tests run on a clock stepped by hand: beside the end-to-end tests, in what CPU
  # they leave. The service's hold real deadlines, so they wait for the end-to-end tests, then
  # run beside the game's last ones, which yield to them.
  phase "game unit tests" nice -n 7 bash -c "cd '$asan' && ctest -L game -j 4 --output-on-failure" \
    >"$work/game-unit-tests.log" 2>&1 &
  local game=$! status=0
  { after optimised &&
    phase "service unit tests" bash -c "cd '$asan' && ctest -L unit -LE game -j 8 --output-on-failure"; } || status=$?
  wait "$game" || status=$?
  cat "$work/game-unit-tests.log"
  return "$status"
}

fuzz_lane() {
  CXX=clang++ phase "configure fuzz" configure "$fuzz" -DNOMNIK_FUZZ=ON &&
    phase "build fuzz targets" cmake --build "$fuzz" -j "$jobs" --target fuzz_targets nomnik-replay-tool &&
    phase "golden replays (clang)" tests/replays/check_golden.sh "$fuzz/nomnik-replay-tool" &&
    after_built optimised && after_built sanitizer &&
    phase "fuzzing (own session)" env FUZZ_PARALLEL=2 fuzz/run.sh "$fuzz" "$fuzz_seconds"
}

# lane NAME NICENESS FUNCTION [own]: a lane in its own process group, its output in a file;
# NAME.done marks its end for the lanes that run after it. Linux shares the CPU fairly between
# sessions before it looks at priorities inside them: the suites share the caller's session, so
# their priorities hold against each other, and the fuzzers, in a session of their own (own),
# get about half the machine while they run. In the idle class beside the suites they got
# almost none: a few hundred runs in their 20 s.
lane() {
  local name=$1 niceness=$2 function=$3 start=(bash -c)
  # A process group by job control, or a session by setsid. Job control stays off for setsid:
  # as a group leader it would fork, and the lane would seem to end at once.
  if [ "${4:-}" = own ]; then start=(setsid bash -c); else set -m; fi
  "${start[@]}" "$(declare -f phase configure after built after_built "$function"); \
    work='$work' build='$build' asan='$asan' fuzz='$fuzz' package_dir='$package_dir' \
    jobs='$jobs' fuzz_seconds='$fuzz_seconds'; renice -n $niceness \$\$ >/dev/null; \
    $function; status=\$?; touch '$work/$name.done'; exit \$status" \
    >"$work/$name.log" 2>&1 &
  set +m
  lane_pids+=($!)
  echo "$!" >"$work/$name.pid"
}

lane optimised 0 optimised_lane
lane sanitizer 3 sanitizer_lane
lane fuzz 5 fuzz_lane own

failed=()
for name in optimised sanitizer fuzz; do
  pid=$(cat "$work/$name.pid")
  status=0
  wait "$pid" || status=$?
  echo "===== $name lane (exit $status) ====="
  cat "$work/$name.log"
  [ "$status" -eq 0 ] || failed+=("$name")
done
lane_pids=()

echo
echo "===== phase times (wall; lanes overlap) ====="
sort -t$'\t' -k2,2n "$work/phases" | while IFS=$'\t' read -r name begin end status; do
  printf '%-32s start %6.1f s  took %6.1f s%s\n' "$name" "$(echo "$begin - $started" | bc)" \
    "$(echo "$end - $begin" | bc)" "$([ "$status" -eq 0 ] || echo "  FAILED ($status)")"
done
printf '%-32s %6.1f s\n' "make test, all lanes" "$(echo "$(date +%s.%N) - $started" | bc)"

if [ ${#failed[@]} -gt 0 ]; then
  echo "failed lanes: ${failed[*]}" >&2
  exit 1
fi

#!/usr/bin/env bash
# Requests per second and p99 latency of nomnik-scores on 127.0.0.1, each against a floor
# measured in the same run:
#   GET  against a cpp-httplib server with the same limits answering a fixed top-ten body;
#   POST against bare one-row SQLite transactions with the same durability (WAL, synchronous FULL).
# The GET runs alternate between the two servers, ROUNDS times, and the best round of each
# counts, so load from other programs on the machine skews both sides alike.
# usage: bench/server/run.sh BUILD_DIR     (about 30 s)
set -euo pipefail

BUILD=${1:?usage: $0 BUILD_DIR}
HERE=$(cd "$(dirname "$0")" && pwd)
SECONDS_PER_RUN=${NOMNIK_BENCH_SECONDS:-3}
ROUNDS=3
CONNECTIONS=8
WRK_THREADS=2
SERVER_THREADS=8
TARGET=0.5

SCORES=$BUILD/nomnik-scores
FIXED=$BUILD/bench/server/nomnik_bench_fixed_body
INSERTS=$BUILD/bench/server/nomnik_bench_sqlite_inserts
for program in "$SCORES" "$FIXED" "$INSERTS"; do
  [[ -x $program ]] || { echo "missing $program (build with -DNOMNIK_BENCH=ON)" >&2; exit 1; }
done
command -v wrk >/dev/null || { echo "wrk is not installed" >&2; exit 1; }

WORK=$(mktemp -d)
PIDS=()
cleanup() {
  for pid in "${PIDS[@]}"; do kill -TERM "$pid" 2>/dev/null || true; done
  for pid in "${PIDS[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$WORK"
}
trap cleanup EXIT

# start_server NAME COMMAND...: runs a server that prints "listening on 127.0.0.1:PORT" and
# sets PORT to that port. Not to be called in a subshell: cleanup must see the pid.
start_server() {
  local name=$1
  shift
  "$@" >"$WORK/$name.out" &
  PIDS+=($!)
  for _ in $(seq 100); do
    PORT=$(sed -n 's/^listening on 127\.0\.0\.1:\([0-9]*\)$/\1/p' "$WORK/$name.out")
    [[ -n $PORT ]] && return 0
    sleep 0.05
  done
  echo "$name did not start" >&2
  exit 1
}

# measure PORT METHOD: one wrk run; prints "REQUESTS_PER_SECOND P99_MS ERRORS".
measure() {
  local port=$1 method=$2 output
  local script=()
  [[ $method == POST ]] && script=(-s "$HERE/post.lua")
  output=$(wrk -t "$WRK_THREADS" -c "$CONNECTIONS" -d "${SECONDS_PER_RUN}s" --timeout 3s --latency \
    "${script[@]}" "http://127.0.0.1:$port/nomnik/api/scores")
  awk '/^Requests\/sec:/ {rate = $2}
       $1 == "99%" {v = $2; u = v; gsub(/[0-9.]/, "", u); gsub(/[a-z]/, "", v);
                    p99 = v * ((u == "us") ? 0.001 : (u == "s") ? 1000 : (u == "m") ? 60000 : 1)}
       /Non-2xx or 3xx responses:/ {errors += $NF}
       /Socket errors:/ {errors += 1}
       END {printf "%s %.2f %d\n", rate, p99, errors}' <<<"$output"
}

# best LINES: of "RATE P99 ERRORS" lines, the highest rate with the lowest p99 and all errors.
best() {
  awk '$1 > rate {rate = $1} p99 == "" || $2 < p99 {p99 = $2} {errors += $3}
       END {printf "%.0f %.2f %d\n", rate, p99, errors}'
}

ratio() {
  awk -v a="$1" -v b="$2" -v t="$TARGET" 'BEGIN {r = (b > 0) ? a / b : 0;
      printf "%.2f %s\n", r, (r >= t) ? "ok" : "BELOW_TARGET"}'
}

echo "measuring the SQLite insert floor" >&2
insert_rate=$("$INSERTS" "$WORK/floor.db" | awk '{printf "%.0f", $2}')

start_server scores "$SCORES" --host 127.0.0.1 --port 0 --db "$WORK/scores.db" --threads "$SERVER_THREADS"
scores_port=$PORT
start_server fixed "$FIXED" "$SERVER_THREADS"
fixed_port=$PORT

echo "measuring nomnik-scores POST" >&2
read -r post_rate post_p99 post_errors <<<"$(measure "$scores_port" POST | best)"

echo "measuring GET: nomnik-scores and the fixed-body floor, $ROUNDS rounds" >&2
for _ in $(seq "$ROUNDS"); do
  measure "$scores_port" GET >>"$WORK/get.scores"
  measure "$fixed_port" GET >>"$WORK/get.fixed"
done
read -r get_rate get_p99 get_errors <<<"$(best <"$WORK/get.scores")"
read -r floor_rate floor_p99 floor_errors <<<"$(best <"$WORK/get.fixed")"

read -r get_ratio get_verdict <<<"$(ratio "$get_rate" "$floor_rate")"
read -r post_ratio post_verdict <<<"$(ratio "$post_rate" "$insert_rate")"

printf '\nnomnik-scores on 127.0.0.1: wrk %d threads, %d connections, %d s runs; %d server threads\n' \
  "$WRK_THREADS" "$CONNECTIONS" "$SECONDS_PER_RUN" "$SERVER_THREADS"
row() { printf '%-38s %12s %10s %8s\n' "$@"; }
row "measure" "requests/s" "p99 ms" "errors"
row "GET  nomnik-scores" "$get_rate" "$get_p99" "$get_errors"
row "GET  floor: fixed-body cpp-httplib" "$floor_rate" "$floor_p99" "$floor_errors"
row "POST nomnik-scores" "$post_rate" "$post_p99" "$post_errors"
row "POST floor: SQLite one-row commits" "$insert_rate" "-" "-"
printf '%-38s %12s   target >= %s  %s\n' "GET  ratio to its floor" "$get_ratio" "$TARGET" "$get_verdict"
printf '%-38s %12s   target >= %s  %s\n' "POST ratio to its floor" "$post_ratio" "$TARGET" "$post_verdict"

#!/usr/bin/env bash
# Requests per second and p99 latency of nomnik-scores on 127.0.0.1, each beside a floor
# measured in the same run:
#   GET  on SQLite and on PostgreSQL (one instance) against nginx answering the very bytes of
#   that instance's top ten from memory (`return 200 '...'`);
#   GET  of the top-ten page on SQLite beside the JSON GET of the same instance;
#   POST on SQLite against bare one-row SQLite commits with the same durability (WAL, synchronous FULL);
#   GET and POST on PostgreSQL, one instance, and two instances behind HAProxy (configured by
#   server/deploy/haproxy.cfg with its addresses replaced); POST against bare one-row PostgreSQL
#   commits with the same durability (the server's defaults: fsync, synchronous_commit on);
#   the resident memory of a fresh instance at start and after 10,000 bad requests, and of another
#   before, at the peak of and after three rounds of 3,000 clients stalling near the end of the
#   largest body (the unit's MemoryMax is the bound);
#   POST on SQLite with a flood of health checks beside it, against POST alone, taking turns.
# Each GET and POST run alternates with its floor, ROUNDS times, and the best round of each counts, so
# load from other programs on the machine skews both sides alike.
# PostgreSQL 15 runs from a temporary folder as an unprivileged user; everything started here
# is stopped at the end. NOMNIK_BENCH_SCORES measures another nomnik-scores binary.
# Beside the rows above, GET on SQLite with the access log off (--quiet), against the same nginx
# whose log is off too: the like-for-like pair.
# NOMNIK_BENCH_ROWS=get runs only the GET rows against nginx (a few submissions fill the top ten).
# usage: bench/server/run.sh BUILD_DIR     (about two minutes)
set -euo pipefail

BUILD=${1:?usage: $0 BUILD_DIR}
HERE=$(cd "$(dirname "$0")" && pwd)
SOURCE=$(cd "$HERE/../.." && pwd)
SECONDS_PER_RUN=${NOMNIK_BENCH_SECONDS:-3}
ROUNDS=3
CONNECTIONS=8
WRK_THREADS=2
SERVER_THREADS=8
PG_BIN=/usr/lib/postgresql/15/bin

SCORES=${NOMNIK_BENCH_SCORES:-$BUILD/nomnik-scores}
ROWS=${NOMNIK_BENCH_ROWS:-all}
[[ $ROWS == all || $ROWS == get ]] || { echo "NOMNIK_BENCH_ROWS is all or get" >&2; exit 1; }
INSERTS=$BUILD/bench/server/nomnik_bench_sqlite_inserts
PG_INSERTS=$BUILD/bench/server/nomnik_bench_postgres_inserts
BAD_REQUESTS=10000
# Clients sending all but the end of the largest body, per round, and the rounds.
STALLED_CONNECTIONS=3000
STALLED_ROUNDS=3
# The unit's MemoryMax: the peak of the stalled bodies must stay below it.
MEMORY_BUDGET_KB=262144
for program in "$SCORES" "$INSERTS" "$PG_INSERTS"; do
  [[ -x $program ]] || { echo "missing $program (build with -DNOMNIK_BENCH=ON)" >&2; exit 1; }
done
for tool in wrk haproxy nginx "$PG_BIN/initdb"; do
  command -v "$tool" >/dev/null || { echo "$tool is not installed (make deps)" >&2; exit 1; }
done

WORK=$(mktemp -d)
# PostgreSQL's folder inside belongs to another user, who must reach it.
chmod 711 "$WORK"
PIDS=()
PG_DATA=""
# PostgreSQL refuses to run as root.
as_pg() { if [[ $(id -u) == 0 ]]; then runuser -u nobody -- "$@"; else "$@"; fi; }
cleanup() {
  for pid in "${PIDS[@]}"; do kill -TERM "$pid" 2>/dev/null || true; done
  for pid in "${PIDS[@]}"; do wait "$pid" 2>/dev/null || true; done
  [[ -n $PG_DATA ]] && as_pg "$PG_BIN/pg_ctl" -w -m fast -D "$PG_DATA" stop >/dev/null 2>&1 || true
  rm -rf "$WORK"
}
trap cleanup EXIT

free_port() { python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }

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

# wait_ok URL: until a GET of URL answers 200 (bounded).
wait_ok() {
  for _ in $(seq 100); do
    python3 -c 'import sys, urllib.request; urllib.request.urlopen(sys.argv[1], timeout=1)' "$1" 2>/dev/null && return 0
    sleep 0.1
  done
  echo "$1 never answered 200" >&2
  exit 1
}

# measure PORT METHOD [PATH]: one wrk run; prints "REQUESTS_PER_SECOND P99_MS ERRORS".
measure() {
  local port=$1 method=$2 path=${3:-/nomnik/api/scores} output
  local script=()
  [[ $method == POST ]] && script=(-s "$HERE/post.lua")
  output=$(wrk -t "$WRK_THREADS" -c "$CONNECTIONS" -d "${SECONDS_PER_RUN}s" --timeout 3s --latency \
    "${script[@]}" "http://127.0.0.1:$port$path")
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

# alternate_gets PORT_A NAME_A PORT_B NAME_B: ROUNDS GET runs on each, taking turns, into
# $WORK/get.NAME_A and $WORK/get.NAME_B.
alternate_gets() {
  for _ in $(seq "$ROUNDS"); do
    measure "$1" GET >>"$WORK/get.$2"
    measure "$3" GET >>"$WORK/get.$4"
  done
}

# ratio A B TARGET: prints "A/B ok|BELOW_TARGET".
ratio() {
  awk -v a="$1" -v b="$2" -v t="$3" 'BEGIN {r = (b > 0) ? a / b : 0;
      printf "%.2f %s\n", r, (r >= t) ? "ok" : "BELOW_TARGET"}'
}

# start_nginx SQLITE_BODY_FILE PG_BODY_FILE: nginx with one worker process per core, on two
# free ports (NGINX_SQLITE_PORT, NGINX_PG_PORT), each answering GET with its file's bytes.
start_nginx() {
  local dir=$WORK/nginx body_sqlite body_pg
  body_sqlite=$(cat "$1")
  body_pg=$(cat "$2")
  # Inside nginx's single quotes only these would need care; bench names never have them.
  if [[ $body_sqlite$body_pg == *[\'\\\$]* ]]; then echo "a top ten nginx cannot quote" >&2; exit 1; fi
  mkdir -p "$dir"
  NGINX_SQLITE_PORT=$(free_port)
  NGINX_PG_PORT=$(free_port)
  local user=""
  [[ $(id -u) == 0 ]] && user="user nobody nogroup;"
  cat >"$dir/nginx.conf" <<CONF
$user
worker_processes auto;
pid $dir/nginx.pid;
error_log $dir/error.log;
events { worker_connections 1024; }
http {
  access_log off;
  keepalive_requests 100000000;
  default_type application/json;
  client_body_temp_path $dir/body; proxy_temp_path $dir/proxy; fastcgi_temp_path $dir/fastcgi;
  uwsgi_temp_path $dir/uwsgi; scgi_temp_path $dir/scgi;
  server { listen 127.0.0.1:$NGINX_SQLITE_PORT; location = /nomnik/api/scores { return 200 '$body_sqlite'; } }
  server { listen 127.0.0.1:$NGINX_PG_PORT; location = /nomnik/api/scores { return 200 '$body_pg'; } }
}
CONF
  nginx -p "$dir" -c "$dir/nginx.conf" -g 'daemon off;' >"$dir/out.log" 2>&1 &
  PIDS+=($!)
  wait_ok "http://127.0.0.1:$NGINX_SQLITE_PORT/nomnik/api/scores"
  wait_ok "http://127.0.0.1:$NGINX_PG_PORT/nomnik/api/scores"
  curl -s "http://127.0.0.1:$NGINX_SQLITE_PORT/nomnik/api/scores" | cmp -s - "$1" ||
    { echo "nginx does not answer the same bytes" >&2; exit 1; }
}

# save_body PORT FILE: the GET body of the scores as the service sends it.
save_body() { curl -s --fail "http://127.0.0.1:$1/nomnik/api/scores" >"$2"; }

rss_kb() { awk '/^VmRSS:/ {print $2}' "/proc/$1/status"; }

# seed PORT: a top ten of submissions like those of the POST runs, for GET-only runs.
seed() {
  for i in $(seq 100001 100010); do
    curl -s --fail -o /dev/null -H 'Content-Type: application/json' \
      -d "{\"name\":\"bench-$i\",\"score\":$i}" "http://127.0.0.1:$1/nomnik/api/scores"
  done
}

# alternate_posts PORT NAME FLOOR_PROGRAM FLOOR_DB...: POST runs on PORT taking turns with the
# insert floor (FLOOR_PROGRAM on a fresh store each round), one round per FLOOR_DB, into
# $WORK/post.NAME and $WORK/floor.NAME; both sides are read as the best of their rounds, as the
# GETs are.
alternate_posts() {
  local port=$1 name=$2 floor_program=$3 db
  shift 3
  for db in "$@"; do
    "$floor_program" "$db" | awk '{printf "%.0f\n", $2}' >>"$WORK/floor.$name"
    measure "$port" POST >>"$WORK/post.$name"
  done
}
highest() { sort -n | tail -n1; }

# ---- SQLite
# The load comes from one address: the per-client submission limit is lifted. The POST rows
# measure the store's insert path, so their scores go unchecked (bench/server/verified_post.py
# measures the checks).
start_server scores "$SCORES" --host 127.0.0.1 --port 0 --db "$WORK/scores.db" --threads "$SERVER_THREADS" \
  --post-rate 0 --accept-unverified
scores_port=$PORT

if [[ $ROWS == all ]]; then
  echo "measuring nomnik-scores POST on SQLite beside its insert floor, $ROUNDS rounds" >&2
  alternate_posts "$scores_port" sqlite "$INSERTS" $(for round in $(seq "$ROUNDS"); do echo "$WORK/floor-$round.db"; done)
  insert_rate=$(highest <"$WORK/floor.sqlite")
  read -r post_rate post_p99 post_errors <<<"$(best <"$WORK/post.sqlite")"
else
  seed "$scores_port"
fi
save_body "$scores_port" "$WORK/body.sqlite"
# The same table, served without an access log.
start_server quiet "$SCORES" --host 127.0.0.1 --port 0 --db "$WORK/scores.db" --threads "$SERVER_THREADS" --quiet
quiet_port=$PORT

if [[ $ROWS == all ]]; then
  echo "measuring GET of the page beside the JSON GET on SQLite, $ROUNDS rounds" >&2
  for _ in $(seq "$ROUNDS"); do
    measure "$scores_port" GET /nomnik/ >>"$WORK/get.page"
    measure "$scores_port" GET >>"$WORK/get.json"
  done
  read -r page_rate page_p99 page_errors <<<"$(best <"$WORK/get.page")"
  read -r json_rate json_p99 json_errors <<<"$(best <"$WORK/get.json")"
fi

# ---- PostgreSQL
echo "starting PostgreSQL 15" >&2
mkdir "$WORK/pg"
[[ $(id -u) == 0 ]] && chown nobody "$WORK/pg"
as_pg "$PG_BIN/initdb" --auth=trust --encoding=UTF8 --locale=C --username=nomnik -D "$WORK/pg/data" >/dev/null
PG_DATA=$WORK/pg/data
pg_port=$(free_port)
as_pg "$PG_BIN/pg_ctl" -w -D "$PG_DATA" -l "$WORK/pg/log" \
  -o "-p $pg_port -h 127.0.0.1 -k $WORK/pg -c max_connections=200" start >/dev/null
floor_dbs=()
for round in $(seq "$ROUNDS"); do floor_dbs+=("floor$round"); done
for db in "${floor_dbs[@]}" scores; do "$PG_BIN/createdb" -h 127.0.0.1 -p "$pg_port" -U nomnik "$db"; done
pg_uri() { echo "postgresql://nomnik@127.0.0.1:$pg_port/$1"; }

start_server pg1 "$SCORES" --host 127.0.0.1 --port 0 --db "$(pg_uri scores)" --threads "$SERVER_THREADS" \
  --post-rate 0 --trusted-proxy 127.0.0.1 --accept-unverified
pg1_port=$PORT
start_server pg2 "$SCORES" --host 127.0.0.1 --port 0 --db "$(pg_uri scores)" --threads "$SERVER_THREADS" \
  --post-rate 0 --trusted-proxy 127.0.0.1 --accept-unverified
pg2_port=$PORT
front_port=$(free_port)
# The load comes from one address: the shipped per-client submission limit is lifted.
sed -e "s/bind \*:80/bind 127.0.0.1:$front_port/" -e "s/10\.0\.0\.11:8080/127.0.0.1:$pg1_port/" \
  -e "s/10\.0\.0\.12:8080/127.0.0.1:$pg2_port/" -e "s/bind 127\.0\.0\.1:8404/bind 127.0.0.1:$(free_port)/" \
  -e "s|stats socket /run/haproxy/admin.sock|stats socket $WORK/haproxy.sock|" -e "/bind \*:443 ssl/d" \
  -e "s/sc_http_req_rate(0) gt 30 /sc_http_req_rate(0) gt 1000000000 /" \
  "$SOURCE/server/deploy/haproxy.cfg" >"$WORK/haproxy.cfg"
haproxy -db -f "$WORK/haproxy.cfg" >"$WORK/haproxy.log" 2>&1 &
PIDS+=($!)
wait_ok "http://127.0.0.1:$front_port/nomnik/api/health"

if [[ $ROWS == all ]]; then
  echo "measuring nomnik-scores POST on PostgreSQL beside its insert floor, $ROUNDS rounds; then two instances behind HAProxy" >&2
  alternate_posts "$pg1_port" pg "$PG_INSERTS" $(for db in "${floor_dbs[@]}"; do pg_uri "$db"; done)
  pg_insert_rate=$(highest <"$WORK/floor.pg")
  read -r pg_post_rate pg_post_p99 pg_post_errors <<<"$(best <"$WORK/post.pg")"
  read -r lb_post_rate lb_post_p99 lb_post_errors <<<"$(measure "$front_port" POST | best)"
else
  seed "$pg1_port"
  # The other instance sees the new rows within a second; GET must not race that.
  sleep 1
fi
save_body "$pg1_port" "$WORK/body.pg"

# ---- GET, each beside nginx answering the same bytes
start_nginx "$WORK/body.sqlite" "$WORK/body.pg"
echo "measuring GET: nomnik-scores on SQLite and nginx, $ROUNDS rounds" >&2
alternate_gets "$scores_port" scores "$NGINX_SQLITE_PORT" nginx_sqlite
echo "measuring GET: nomnik-scores on SQLite without its access log and nginx, $ROUNDS rounds" >&2
alternate_gets "$quiet_port" quiet "$NGINX_SQLITE_PORT" nginx_quiet
echo "measuring GET: nomnik-scores on PostgreSQL and nginx, then two instances behind HAProxy" >&2
alternate_gets "$pg1_port" pg "$NGINX_PG_PORT" nginx_pg
alternate_gets "$front_port" lb "$pg1_port" pg
read -r get_rate get_p99 get_errors <<<"$(best <"$WORK/get.scores")"
read -r floor_rate floor_p99 floor_errors <<<"$(best <"$WORK/get.nginx_sqlite")"
read -r pg_get_rate pg_get_p99 pg_get_errors <<<"$(best <"$WORK/get.pg")"
read -r pg_floor_rate pg_floor_p99 pg_floor_errors <<<"$(best <"$WORK/get.nginx_pg")"
read -r lb_get_rate lb_get_p99 lb_get_errors <<<"$(best <"$WORK/get.lb")"
read -r quiet_rate quiet_p99 quiet_errors <<<"$(best <"$WORK/get.quiet")"
read -r quiet_floor_rate quiet_floor_p99 quiet_floor_errors <<<"$(best <"$WORK/get.nginx_quiet")"

# ---- Memory: a fresh instance before and after a stream of bad requests
if [[ $ROWS == all ]]; then
  echo "sending $BAD_REQUESTS bad requests to a fresh instance" >&2
  start_server rss "$SCORES" --host 127.0.0.1 --port 0 --db "$WORK/rss.db" --threads "$SERVER_THREADS"
  rss_port=$PORT
  rss_pid=${PIDS[-1]}
  wait_ok "http://127.0.0.1:$rss_port/nomnik/api/scores"
  rss_start=$(rss_kb "$rss_pid")
  read -r bad_replied bad_closed <<<"$(python3 "$HERE/bad_requests.py" "$rss_port" "$BAD_REQUESTS")"
  wait_ok "http://127.0.0.1:$rss_port/nomnik/api/scores"
  rss_after=$(rss_kb "$rss_pid")
  rss_growth_mb=$(awk -v a="$rss_after" -v b="$rss_start" 'BEGIN {printf "%.1f", (a - b) / 1024}')
  rss_verdict=$(awk -v g="$rss_growth_mb" 'BEGIN {print (g <= 10) ? "ok" : "ABOVE_TARGET"}')
  echo "stalling $STALLED_ROUNDS rounds of $STALLED_CONNECTIONS large bodies on a fresh instance" >&2
  start_server stalled "$SCORES" --host 127.0.0.1 --port 0 --db "$WORK/stalled.db" --threads "$SERVER_THREADS" --quiet
  read -r stall_before stall_peak stall_after stall_refused <<<"$(python3 "$HERE/stalled_bodies.py" "$PORT" \
    "${PIDS[-1]}" "$STALLED_CONNECTIONS" "$STALLED_ROUNDS")"
  stall_verdict=$(awk -v p="$stall_peak" -v b="$MEMORY_BUDGET_KB" 'BEGIN {print (p <= b) ? "ok" : "ABOVE_TARGET"}')

  # Health checks need no worker and no store call: a flood of them leaves submissions alone.
  echo "measuring POST on SQLite with and without a flood of health checks, $ROUNDS rounds" >&2
  start_server flooded "$SCORES" --host 127.0.0.1 --port 0 --db "$WORK/flooded.db" --threads "$SERVER_THREADS" \
    --post-rate 0 --quiet
  flooded_port=$PORT
  for _ in $(seq "$ROUNDS"); do
    measure "$flooded_port" POST >>"$WORK/post.unflooded"
    wrk -t 1 -c 4 -d "$((SECONDS_PER_RUN + 1))s" "http://127.0.0.1:$flooded_port/nomnik/api/health" \
      >"$WORK/flood.out" 2>&1 &
    flood_pid=$!
    measure "$flooded_port" POST >>"$WORK/post.flooded"
    wait "$flood_pid"
    awk '/^Requests\/sec:/ {printf "%.0f\n", $2}' "$WORK/flood.out" >>"$WORK/flood.rate"
  done
  read -r unflooded_rate unflooded_p99 unflooded_errors <<<"$(best <"$WORK/post.unflooded")"
  read -r flooded_rate flooded_p99 flooded_errors <<<"$(best <"$WORK/post.flooded")"
  flood_rate=$(highest <"$WORK/flood.rate")
  read -r flood_ratio flood_verdict <<<"$(ratio "$flooded_rate" "$unflooded_rate" 0.9)"
  read -r page_ratio page_verdict <<<"$(ratio "$page_rate" "$json_rate" 0.8)"
  read -r post_ratio post_verdict <<<"$(ratio "$post_rate" "$insert_rate" 1.0)"
  read -r pg_post_ratio pg_post_verdict <<<"$(ratio "$pg_post_rate" "$pg_insert_rate" 1.0)"
fi

read -r get_ratio get_verdict <<<"$(ratio "$get_rate" "$floor_rate" 0.9)"
read -r quiet_ratio quiet_verdict <<<"$(ratio "$quiet_rate" "$quiet_floor_rate" 0.9)"
read -r pg_get_ratio pg_get_verdict <<<"$(ratio "$pg_get_rate" "$pg_floor_rate" 0.85)"
read -r lb_get_ratio lb_get_verdict <<<"$(ratio "$lb_get_rate" "$pg_get_rate" 1.5)"

printf '\nnomnik-scores on 127.0.0.1: wrk %d threads, %d connections, %d s runs; %d server threads per instance\n' \
  "$WRK_THREADS" "$CONNECTIONS" "$SECONDS_PER_RUN" "$SERVER_THREADS"
row() { printf '%-46s %12s %10s %8s\n' "$@"; }
row "measure" "requests/s" "p99 ms" "errors"
row "GET  SQLite" "$get_rate" "$get_p99" "$get_errors"
row "GET  floor: nginx, the same bytes" "$floor_rate" "$floor_p99" "$floor_errors"
row "GET  SQLite, no access log (--quiet)" "$quiet_rate" "$quiet_p99" "$quiet_errors"
row "GET  floor: nginx, the same bytes, log off" "$quiet_floor_rate" "$quiet_floor_p99" "$quiet_floor_errors"
row "GET  PostgreSQL, one instance" "$pg_get_rate" "$pg_get_p99" "$pg_get_errors"
row "GET  floor: nginx, the same bytes" "$pg_floor_rate" "$pg_floor_p99" "$pg_floor_errors"
row "GET  PostgreSQL, two instances + HAProxy" "$lb_get_rate" "$lb_get_p99" "$lb_get_errors"
if [[ $ROWS == all ]]; then
  row "GET  SQLite page /nomnik/" "$page_rate" "$page_p99" "$page_errors"
  row "GET  SQLite JSON, beside the page" "$json_rate" "$json_p99" "$json_errors"
  row "POST SQLite" "$post_rate" "$post_p99" "$post_errors"
  row "POST floor: SQLite one-row commits" "$insert_rate" "-" "-"
  row "POST PostgreSQL, one instance" "$pg_post_rate" "$pg_post_p99" "$pg_post_errors"
  row "POST PostgreSQL, two instances + HAProxy" "$lb_post_rate" "$lb_post_p99" "$lb_post_errors"
  row "POST floor: PostgreSQL one-row commits" "$pg_insert_rate" "-" "-"
  row "POST SQLite alone" "$unflooded_rate" "$unflooded_p99" "$unflooded_errors"
  row "POST SQLite beside $flood_rate health checks/s" "$flooded_rate" "$flooded_p99" "$flooded_errors"
  printf '%-46s %12s KB\n' "RSS of a fresh instance at start" "$rss_start"
  printf '%-46s %12s KB\n' "RSS before stalled large bodies" "$stall_before"
  printf '%-46s %12s KB   (%s bodies refused with 503)\n' \
    "RSS at the peak, $STALLED_ROUNDS x $STALLED_CONNECTIONS stalled bodies" "$stall_peak" "$stall_refused"
  printf '%-46s %12s KB\n' "RSS after the stalled clients left" "$stall_after"
  printf '%-46s %12s KB   (%s replies, %s closes)\n' "RSS after $BAD_REQUESTS bad requests" "$rss_after" \
    "$bad_replied" "$bad_closed"
fi
target() { printf '%-46s %12s   target >= %s  %s\n' "$@"; }
target "GET  SQLite / nginx" "$get_ratio" 0.9 "$get_verdict"
target "GET  SQLite, both logs off / nginx" "$quiet_ratio" 0.9 "$quiet_verdict"
target "GET  PostgreSQL / nginx" "$pg_get_ratio" 0.85 "$pg_get_verdict"
if [[ $ROWS == all ]]; then
  target "GET  page / JSON GET" "$page_ratio" 0.8 "$page_verdict"
  target "POST SQLite / its floor" "$post_ratio" 1.0 "$post_verdict"
  target "POST PostgreSQL / its floor" "$pg_post_ratio" 1.0 "$pg_post_verdict"
fi
target "GET  two instances / one instance" "$lb_get_ratio" 1.5 "$lb_get_verdict"
if [[ $ROWS == all ]]; then
  printf '%-46s %12s   target <= 10 MB  %s\n' "RSS growth after bad requests (MB)" "$rss_growth_mb" "$rss_verdict"
  target "POST beside a health flood / POST alone" "$flood_ratio" 0.9 "$flood_verdict"
  printf '%-46s %12s   target <= %s KB  %s\n' "RSS peak of stalled bodies (KB)" "$stall_peak" "$MEMORY_BUDGET_KB" \
    "$stall_verdict"
fi

#!/usr/bin/env bash
# make run: the game against a local nomnik-scores on a free port of 127.0.0.1, its database
# in the player's data folder. The service is stopped however the game ends: Exit, the
# close control, Ctrl+C, SIGTERM, a crash. With NOMNIK_API_URL set, only the game runs.
# Usage: run-with-service.sh GAME SERVICE [game arguments]
set -uo pipefail
game=$1 service=$2
shift 2
[ -n "${NOMNIK_API_URL:-}" ] && exec "$game" "$@"

# The same folder as make serve's and the packaged game's.
. "$(dirname "$0")/../packaging/data-folder.sh"
data=${nomnik_data:?run-with-service: no data folder: set HOME or XDG_DATA_HOME}
mkdir -p "$data" || { echo "run-with-service: cannot create $data" >&2; exit 1; }

service_pid="" game_pid=""
stop_service() {
  [ -n "$service_pid" ] || return 0
  kill -TERM "$service_pid" 2>/dev/null
  wait "$service_pid" 2>/dev/null
  service_pid=""
}
trap stop_service EXIT

free_port() {
  python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

# 0 once GET of the scores answers 200; 1 when the service died (the port was taken).
wait_until_serving() {
  local url=$1
  for _ in $(seq 100); do
    kill -0 "$service_pid" 2>/dev/null || return 1
    python3 - "$url" 2>/dev/null <<'PY' && return 0
import sys, urllib.request
with urllib.request.urlopen(sys.argv[1] + "/scores", timeout=1) as reply:
    sys.exit(0 if reply.status == 200 else 1)
PY
    sleep 0.1
  done
  return 1
}

# NOMNIK_SCORES_PORT, when set, is tried first. A port in use, or one found free but taken
# before the service binds it, makes the service exit: then another is taken.
for attempt in 1 2 3 4 5; do
  if [ "$attempt" = 1 ] && [ -n "${NOMNIK_SCORES_PORT:-}" ]; then port=$NOMNIK_SCORES_PORT; else port=$(free_port); fi
  "$service" --host 127.0.0.1 --port "$port" --db "$data/nomnik-scores.db" --quiet &
  service_pid=$!
  url=http://127.0.0.1:$port/nomnik/api
  wait_until_serving "$url" && break
  stop_service
  [ "$attempt" = 5 ] && { echo "run-with-service: nomnik-scores did not start" >&2; exit 1; }
done
echo "Top ten served by nomnik-scores at $url (database $data/nomnik-scores.db)"

# The game runs in the background so that a signal reaching this script is passed on; a
# background job ignores SIGINT, so Ctrl+C is passed on as SIGTERM, which ends it the same way.
NOMNIK_API_URL=$url "$game" "$@" &
game_pid=$!
forward() { kill -TERM "$game_pid" 2>/dev/null; }
trap forward INT TERM HUP
status=0
while :; do
  wait "$game_pid"
  status=$?
  kill -0 "$game_pid" 2>/dev/null || break
done
stop_service
exit "$status"

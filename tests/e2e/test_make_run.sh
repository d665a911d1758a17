#!/usr/bin/env bash
# make run's wrapper: a local nomnik-scores comes up on a free port (another one when the
# first is taken), serves the game's top ten, and is gone however the game ends; with
# NOMNIK_API_URL set only the game runs.
source "$(dirname "$0")/lib.sh"

SERVICE=${NOMNIK_BUILD_DIR:?set by CTest}/nomnik-scores
WRAPPER=$NOMNIK_SOURCE_DIR/tools/run-with-service.sh
export HOME=$E2E_TMP/home
unset XDG_DATA_HOME NOMNIK_API_URL NOMNIK_SCORES_PORT
DATA=$HOME/.local/share/nomnik
ROOT=$(make_root)
export NOMNIK_ROOT=$ROOT
SESSION_PID="" BLOCKER_PID=""
trap '[ -n "$SESSION_PID" ] && kill -KILL -- "-$SESSION_PID" 2>/dev/null || true; [ -n "$BLOCKER_PID" ] && kill "$BLOCKER_PID" 2>/dev/null || true; cleanup' EXIT

# Starts the wrapper in a session of its own (as a terminal would run it) and waits for the
# game's window; SERVICE_PID is the service it started, if any.
start_wrapped() {
  (cd "$ROOT" && exec setsid "$WRAPPER" "$NOMNIK_BINARY" "$SERVICE") >"$E2E_TMP/game.out" 2>&1 &
  SESSION_PID=$!
  GAME_PID=$SESSION_PID
  wait_for_window
  SERVICE_PID=$(pgrep -s "$SESSION_PID" -x nomnik-scores || true)
  URL=$(sed -n 's/^Top ten served by nomnik-scores at \([^ ]*\) .*/\1/p' "$E2E_TMP/game.out")
}

# Waits for the wrapper to end, then checks that nothing of its session is left.
expect_all_gone() {
  wait_for_exit 15 || true
  for _ in $(seq 50); do pgrep -s "$SESSION_PID" >/dev/null || break; sleep 0.1; done
  pgrep -s "$SESSION_PID" >/dev/null && fail "$1: left running: $(pgrep -a -s "$SESSION_PID")"
  SESSION_PID=""
}

start_xvfb

# The service serves the records screen: a row sent to it shows as the first row.
start_wrapped
[ -n "$SERVICE_PID" ] || fail "no nomnik-scores was started"
[[ $URL == http://127.0.0.1:*/nomnik/api ]] || fail "no service address: $(cat "$E2E_TMP/game.out")"
# The service checks every score, so a bare one is refused; a checked row is put straight into
# its database (verified, on the shipped level, whose id is FNV-1a of its rows) and served.
python3 - "$URL" "$DATA/nomnik-scores.db" "$(dirname "$0")/../../src/logic/field" <<'PY' || fail "the service did not serve a row"
import json, sqlite3, sys, time, urllib.error, urllib.request
url, db, field = sys.argv[1:4]
request = urllib.request.Request(url + "/scores", data=json.dumps({"name": "Bob", "score": 99}).encode(),
                                 headers={"Content-Type": "application/json"})
try:
    urllib.request.urlopen(request, timeout=5)
    sys.exit("a bare score was taken")
except urllib.error.HTTPError as refused:
    if refused.code != 422:
        sys.exit(f"a bare score got {refused.code}")
rows = "".join(line.strip() + "\n" for line in open(field) if line.strip())
digest = 0xcbf29ce484222325
for byte in rows.encode():
    digest = ((digest ^ byte) * 0x100000001b3) % 2**64
with sqlite3.connect(db) as connection:
    connection.execute("INSERT INTO submissions (player, score, verified, level, ticks) VALUES ('Bob', 99, 1, ?, 60)",
                       (f"{digest:016x}",))
for _ in range(50):
    with urllib.request.urlopen(url + "/scores", timeout=5) as reply:
        if any(row["player"] == "Bob" for row in json.load(reply)["scores"]):
            sys.exit(0)
    time.sleep(0.1)
sys.exit("the row was not served")
PY
click 500 330   # Records
sleep 0.5
shot=$(screenshot records)
[ "$(count_color "$shot" 255 465 100 20 255,255,255)" -gt 10 ] || fail "the service's row is not on the records screen"
click 1100 740  # Menu
click 500 250   # Exit
expect_all_gone "Exit"
[ -f "$DATA/nomnik-scores.db" ] || fail "no database in the player's data folder"

# A port already taken: the service started on it exits and another one is taken.
python3 -c 'import socket, sys, time
s = socket.socket(); s.bind(("127.0.0.1", 0)); s.listen(); print(s.getsockname()[1], flush=True); time.sleep(300)' \
  >"$E2E_TMP/blocker" &
BLOCKER_PID=$!
for _ in $(seq 50); do [ -s "$E2E_TMP/blocker" ] && break; sleep 0.1; done
taken=$(cat "$E2E_TMP/blocker")
NOMNIK_SCORES_PORT=$taken start_wrapped
[ -n "$SERVICE_PID" ] || fail "no service after a taken port"
[ -n "$URL" ] && [[ $URL != *":$taken/"* ]] || fail "the taken port $taken was used: '$URL'"

# SIGTERM to the wrapper.
kill -TERM "$SESSION_PID"
expect_all_gone "SIGTERM"

# Ctrl+C: SIGINT to every process of the terminal's group.
start_wrapped
kill -INT -- "-$SESSION_PID"
expect_all_gone "Ctrl+C"

# The window's close control.
start_wrapped
python3 "$(dirname "$0")/close_window.py" "$WID" || fail "could not close the window"
expect_all_gone "close control"
grep -q "X Error" "$E2E_TMP/game.out" && fail "the close control crashed the game"

# The window destroyed under the game, which ends it with an X error, as a crash would.
start_wrapped
xdotool windowclose "$WID"
expect_all_gone "window destroyed"

# A service named by the player: no local one.
NOMNIK_API_URL=http://127.0.0.1:9/nomnik/api start_wrapped
[ -z "$SERVICE_PID" ] || fail "a local service was started although NOMNIK_API_URL was set"
grep -q "Top ten served" "$E2E_TMP/game.out" && fail "the wrapper announced a local service"
kill -TERM "$SESSION_PID"
expect_all_gone "NOMNIK_API_URL"
echo "make run: ok"

#!/usr/bin/env bash
# Scores anyone can trust: against a real nomnik-scores that checks every game, the game asks
# for each game ahead (the menu, then Start for the next), plays it on the issued seed, and
# the games it won and lost through the window are both listed on the board, verified. A
# watched replay's result screen records nothing. With Hunt chosen in settings.json, the game
# asks for a hunt game and its score is listed on the hunt board alone.
source "$(dirname "$0")/lib.sh"

BUILD=${NOMNIK_BUILD_DIR:?set by CTest}
SERVICE=$BUILD/nomnik-scores
SERVICE_PID=""
trap '[ -n "$SERVICE_PID" ] && kill "$SERVICE_PID" 2>/dev/null || true; cleanup' EXIT

# Row 10 open in columns 0 to 4, walls elsewhere: the ghosts, whose start cell is a wall,
# never move, and walking back and forth wins.
write_win_level() {
  for row in $(seq 0 11); do
    if [ "$row" = 10 ]; then echo 000001111111111111; else echo 111111111111111111; fi
  done >"$1"
}

on_win_screen() { [ "$(count_color "$1" 470 475 212 40 255,255,0)" -gt 20 ]; }
on_menu() { [ "$(pixel "$1" 480 430)" = 255,255,0 ]; }

# record NAME: types the name on the result screen and confirms it.
record() {
  sleep 0.8   # keys of the last moments of play type nothing into the name
  for _ in $(seq 10); do xdotool key --window "$WID" BackSpace; done
  xdotool type --window "$WID" --delay 80 "$1"
  press Return
  on_menu "$(wait_for_pixel 480 430 255,255,0)" || fail "no menu after recording $1"
}

# board LEVEL_ID [MODE]: that level's rows at the service as "name score verified", one a line;
# without a mode, the classic board.
board() {
  python3 - "$URL" "$1" "${2:-}" <<'PY'
import json, sys, urllib.request
mode = "&mode=" + sys.argv[3] if sys.argv[3] else ""
with urllib.request.urlopen(sys.argv[1] + "/scores?level=" + sys.argv[2] + mode, timeout=5) as reply:
    for row in json.load(reply)["scores"]:
        print(row["player"], row["score"], str(row.get("verified", "")).lower())
PY
}

start_xvfb
ROOT=$(make_root)
write_win_level "$E2E_TMP/win.field"
write_corridor_level "$E2E_TMP/lose.field"
cp "$E2E_TMP/win.field" "$ROOT/logic/field"
WIN=$(level_id "$E2E_TMP/win.field")
LOSE=$(level_id "$E2E_TMP/lose.field")
BACKUP=$ROOT/logic/highscore_backup.txt
OUTBOX=$ROOT/logic/highscore_outbox.txt
PORT=$(free_port)
URL=http://127.0.0.1:$PORT/nomnik/api
"$SERVICE" --host 127.0.0.1 --port "$PORT" --db "$E2E_TMP/scores.db" --verify-replays \
  --level "$E2E_TMP/win.field" --level "$E2E_TMP/lose.field" >"$E2E_TMP/service.log" 2>&1 &
SERVICE_PID=$!
for _ in $(seq 100); do list_scores "$URL" >/dev/null 2>&1 && break; sleep 0.1; done
list_scores "$URL" >/dev/null || fail "nomnik-scores did not start: $(cat "$E2E_TMP/service.log")"
status=$(curl -s -o /dev/null -w '%{http_code}' -X POST -H 'Content-Type: application/json' -d '{}' "$URL/games")
[ "$status" = 200 ] || fail "the service issues no games (POST /games: $status): it needs the games route"

export NOMNIK_API_URL=$URL
start_game
sleep 1   # the menu's request for the next game is answered

# --- a won game ---
click 500 400   # Start
sleep 3.5       # a maze cleared within 3 s restarts
won=""
for step in $(seq 20); do
  if [ $((step % 2)) = 1 ]; then press d; else press a; fi
  sleep 1.2
  if on_win_screen "$(screenshot "win-$step")"; then won=yes; break; fi
done
[ -n "$won" ] || fail "no win screen"
# The next game is on the other level: the menu asks for it when it opens.
cp "$E2E_TMP/lose.field" "$ROOT/logic/field"
record Win
won_score=$(sed -n 's/^Win \([0-9]*\)$/\1/p' "$BACKUP")
[ -n "$won_score" ] || fail "the backup holds no Win: $(cat "$BACKUP" 2>&1)"
sleep 1   # the menu's request for the next game is answered

# --- a lost game ---
click 500 400   # Start
KEYS=(w a s d Up Down Left Right space)
ended=""
for step in $(seq 300); do
  xdotool key --window "$WID" "${KEYS[RANDOM % ${#KEYS[@]}]}"
  sleep 0.$((2 + RANDOM % 4))
  if [ $((step % 4)) = 0 ]; then
    shot=$(screenshot lose)
    if on_result_screen "$shot"; then ended=yes; break; fi
  fi
done
[ -n "$ended" ] || fail "no result screen after $step random keys"
on_win_screen "$shot" && fail "the game on the losing level was won"
record Los
lost_score=$(sed -n 's/^Los \([0-9]*\)$/\1/p' "$BACKUP")
[ -n "$lost_score" ] || fail "the backup holds no Los: $(cat "$BACKUP" 2>&1)"

# Both games are on the board, verified, and nothing waits in the outbox.
for _ in $(seq 20); do board "$LOSE" | grep -qx "Los $lost_score true" && break; sleep 0.25; done
board "$WIN" | grep -qx "Win $won_score true" ||
  fail "the board does not list Win $won_score verified: $(board "$WIN"; cat "$E2E_TMP/service.log")"
board "$LOSE" | grep -qx "Los $lost_score true" ||
  fail "the board does not list Los $lost_score verified: $(board "$LOSE"; cat "$E2E_TMP/service.log")"
grep -v '"kept"' "$OUTBOX" | grep -q '"name"' && fail "scores still wait in the outbox: $(cat "$OUTBOX")"
for replay in "$ROOT"/logic/replays/*.replay; do
  grep -qx 'game [A-Za-z0-9_-]*' "$replay" && ! grep -qx 'game -' "$replay" || fail "a replay names no game: $(head -n5 "$replay")"
done

# --- a watched replay records nothing ---
click 500 250   # Exit
wait_for_exit 10 || fail "exit status $?"
replay=$(grep -l "^000001111111111111$" "$ROOT"/logic/replays/*.replay | head -n1)   # the won game: the shorter
rows_before=$( (board "$WIN"; board "$LOSE") | wc -l)
backup_before=$(cat "$BACKUP")
(cd "$ROOT" && NOMNIK_ROOT="$ROOT" exec "$NOMNIK_BINARY" --replay "$replay") >"$E2E_TMP/game.out" 2>&1 &
GAME_PID=$!
wait_for_window
ended=""
for _ in $(seq 120); do
  if on_result_screen "$(screenshot watched)"; then ended=yes; break; fi
  sleep 0.5
done
[ -n "$ended" ] || fail "the watched replay reached no result screen"
xdotool type --window "$WID" --delay 80 "Eve"
press Return
on_menu "$(wait_for_pixel 480 430 255,255,0)" || fail "no menu after Return on a watched game"
click 500 250   # Exit
wait_for_exit 10 || fail "exit status $?"
[ "$( (board "$WIN"; board "$LOSE") | wc -l)" = "$rows_before" ] || fail "the watched game was recorded at the service"
(board "$WIN"; board "$LOSE") | grep -q "^Eve " && fail "the watched game was listed under Eve"
grep -q "^Eve " "$BACKUP" && fail "the watched game was kept in the backup"
[ "$(grep -v '^Eve ' "$BACKUP")" = "$backup_before" ] || fail "the backup changed: $(cat "$BACKUP")"

# --- a hunt game, chosen in settings.json, on the losing level ---
[ -z "$(board "$LOSE" hunt)" ] || fail "the hunt board is not empty before a hunt game: $(board "$LOSE" hunt)"
echo '{"mode": "hunt"}' >"$ROOT/settings.json"
start_game
sleep 1   # the menu's request for the next game, a hunt one, is answered
click 500 400   # Start
ended=""
for step in $(seq 400); do
  xdotool key --window "$WID" "${KEYS[RANDOM % ${#KEYS[@]}]}"
  sleep 0.$((2 + RANDOM % 4))
  if [ $((step % 4)) = 0 ]; then
    if on_result_screen "$(screenshot hunt)"; then ended=yes; break; fi
  fi
done
[ -n "$ended" ] || fail "no result screen of the hunt game after $step random keys"
record Hun
# Each mode keeps its own backup beside the level's.
HUNT_BACKUP=$ROOT/logic/highscore_backup-hunt.txt
hunt_score=$(sed -n 's/^Hun \([0-9]*\)$/\1/p' "$HUNT_BACKUP")
[ -n "$hunt_score" ] || fail "the hunt backup holds no Hun: $(cat "$HUNT_BACKUP" 2>&1)"
grep -q "^Hun " "$BACKUP" && fail "the hunt game is in the classic backup: $(cat "$BACKUP")"
hunt_replay=$(grep -l '^mode hunt$' "$ROOT"/logic/replays/*.replay | head -n1)
[ -n "$hunt_replay" ] || fail "no replay of the hunt game"
grep -qx 'game [A-Za-z0-9_-]*-hunt-[A-Za-z0-9_-]*' "$hunt_replay" || fail "the hunt game was not issued for hunt: $(head -n5 "$hunt_replay")"
for _ in $(seq 20); do board "$LOSE" hunt | grep -qx "Hun $hunt_score true" && break; sleep 0.25; done
board "$LOSE" hunt | grep -qx "Hun $hunt_score true" ||
  fail "the hunt board does not list Hun $hunt_score verified: $(board "$LOSE" hunt; cat "$E2E_TMP/service.log")"
board "$LOSE" | grep -q "^Hun " && fail "the hunt game is on the classic board: $(board "$LOSE")"
click 500 250   # Exit
wait_for_exit 10 || fail "exit status $?"
echo "trusted scores: ok (won $won_score, lost $lost_score, hunt $hunt_score)"

#!/usr/bin/env bash
# Every game is its replay: a game played with random keys through the window ends on its
# result screen; the replay the game kept beside its backup plays again headless (the replay
# tool) to the score the screen showed and the name entry recorded, and a real nomnik-scores
# that verifies replays lists that score.
source "$(dirname "$0")/lib.sh"

BUILD=${NOMNIK_BUILD_DIR:?set by CTest}
SERVICE=$BUILD/nomnik-scores
TOOL=$BUILD/nomnik-replay-tool
SERVICE_PID=""
trap '[ -n "$SERVICE_PID" ] && kill "$SERVICE_PID" 2>/dev/null || true; cleanup' EXIT

[ -x "$TOOL" ] || fail "no replay tool at $TOOL"
start_xvfb
ROOT=$(make_root)
write_corridor_level "$ROOT/logic/field"
PORT=$(free_port)
URL=http://127.0.0.1:$PORT/nomnik/api
"$SERVICE" --host 127.0.0.1 --port "$PORT" --db "$E2E_TMP/scores.db" --verify-replays --level "$ROOT/logic/field" \
  >"$E2E_TMP/service.log" 2>&1 &
SERVICE_PID=$!
for _ in $(seq 100); do list_scores "$URL" >/dev/null 2>&1 && break; sleep 0.1; done
list_scores "$URL" >/dev/null || fail "nomnik-scores did not start: $(cat "$E2E_TMP/service.log")"

export NOMNIK_API_URL=$URL
start_game
click 500 400   # Start

KEYS=(w a s d Up Down Left Right space)
ended=""
for step in $(seq 300); do
  xdotool key --window "$WID" "${KEYS[RANDOM % ${#KEYS[@]}]}"
  sleep 0.$((2 + RANDOM % 4))
  if [ $((step % 4)) = 0 ] && on_result_screen "$(screenshot play)"; then ended=yes; break; fi
done
[ -n "$ended" ] || fail "no result screen after $step random keys"

# Keys that arrived after the switch were typed into the entry: clear them.
for _ in $(seq 10); do xdotool key --window "$WID" BackSpace; done
xdotool type --window "$WID" --delay 80 "Rex"
press Return
for _ in $(seq 20); do [ "$(pixel "$(screenshot menu)" 480 430)" = 255,255,0 ] && break; sleep 0.25; done

score=$(grep -o '^Rex [0-9-]*' "$ROOT/logic/highscore_backup.txt" 2>/dev/null | head -n1 | cut -d' ' -f2 || true)
[ -n "$score" ] || fail "no row for Rex in the backup file: $(cat "$ROOT/logic/highscore_backup.txt" 2>&1)"

replays=("$ROOT"/logic/replays/*.replay)
[ ${#replays[@]} = 1 ] && [ -f "${replays[0]}" ] || fail "not one replay kept: ${replays[*]}"
read -r outcome ticks played < <("$TOOL" events "${replays[0]}") || fail "the replay tool failed on ${replays[0]}"
case $outcome in game-over | won) ;; *) fail "the replay plays to '$outcome', not to an end" ;; esac
[ "$played" = "$score" ] || fail "the replay plays to $played after $ticks ticks; the game recorded $score"

for _ in $(seq 20); do list_scores "$URL" "$(level_id "$ROOT/logic/field")" | grep -qxF "Rex $score" && break; sleep 0.25; done
list_scores "$URL" "$(level_id "$ROOT/logic/field")" | grep -qxF "Rex $score" ||
  fail "the verifying service does not list Rex $score: $(list_scores "$URL" "$(level_id "$ROOT/logic/field")"; cat "$E2E_TMP/service.log")"
echo "replay: ok ($outcome after $ticks ticks, score $score)"

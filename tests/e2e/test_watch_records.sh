#!/usr/bin/env bash
# Watching the best games from Records: a game the real nomnik-scores issued is played (by the
# replay tool's scripted player) and posted with its replay; Records lists it with a Watch
# button, whose click plays that game in the window; Esc brings Records back. The screenshots
# stay in the build tree's Testing/e2e folder.
source "$(dirname "$0")/lib.sh"

BUILD=${NOMNIK_BUILD_DIR:?set by CTest}
SERVICE=$BUILD/nomnik-scores
TOOL=$BUILD/nomnik-replay-tool
SERVICE_PID=""
trap '[ -n "$SERVICE_PID" ] && kill "$SERVICE_PID" 2>/dev/null || true; cleanup' EXIT

GRAY=128,128,128
WALL=12,0,150   # the game's wall blue at alpha 150 over the black window

ROOT=$(make_root)
write_corridor_level "$ROOT/logic/field"
PORT=$(free_port)
URL=http://127.0.0.1:$PORT/nomnik/api
"$SERVICE" --host 127.0.0.1 --port "$PORT" --db "$E2E_TMP/scores.db" --level "$ROOT/logic/field" --quiet \
  >"$E2E_TMP/service.log" 2>&1 &
SERVICE_PID=$!
for _ in $(seq 100); do list_scores "$URL" >/dev/null 2>&1 && break; sleep 0.1; done
list_scores "$URL" >/dev/null || fail "nomnik-scores did not start: $(cat "$E2E_TMP/service.log")"
LEVEL=$(level_id "$ROOT/logic/field")

# A game issued for the corridor, played by the scripted player on its seed; the shortest of a
# few players, since the service takes the score no sooner than the game could be played.
read -r GAME SEED < <(curl -sf -X POST -H 'Content-Type: application/json' -d "{\"level\": \"$LEVEL\"}" "$URL/games" |
  python3 -c 'import json, sys; r = json.load(sys.stdin); print(r["game"], int(r["seed"], 16))') ||
  fail "no game issued: $(cat "$E2E_TMP/service.log")"
ISSUED=$(date +%s.%N)
best=""
for player in 1 2 3 4 5 6; do
  "$TOOL" record "$ROOT/logic/field" "$SEED" "$player" "$E2E_TMP/p$player" >/dev/null || fail "the replay tool failed"
  ticks=$(sed -n 's/^ticks //p' "$E2E_TMP/p$player.replay")
  if [ -z "$best" ] || [ "$ticks" -lt "$best_ticks" ]; then best=$player best_ticks=$ticks; fi
done
sed "s/^game -\$/game $GAME/" "$E2E_TMP/p$best.replay" >"$E2E_TMP/game.replay"
SCORE=$(sed -n 's/^score //p' "$E2E_TMP/game.replay")

start_xvfb
export NOMNIK_API_URL=$URL
start_game

# The service takes the game once it could have been played.
python3 - "$ISSUED" "$best_ticks" <<'PY'
import sys, time
ready = float(sys.argv[1]) + int(sys.argv[2]) / 60 + 0.5
time.sleep(max(0.0, ready - time.time()))
PY
python3 - "$URL" "$SCORE" "$E2E_TMP/game.replay" <<'PY' || fail "the game was not taken: $(cat "$E2E_TMP/service.log")"
import json, sys, urllib.request
body = json.dumps({"name": "Rex", "score": int(sys.argv[2]), "replay": open(sys.argv[3]).read()}).encode()
request = urllib.request.Request(sys.argv[1] + "/scores", body, {"Content-Type": "application/json"})
with urllib.request.urlopen(request, timeout=10) as reply:
    assert json.load(reply)["success"] is True
PY

click 500 330   # Records
records=$(wait_for_pixel 496 466 "$GRAY")   # the Watch button right of the first row
keep_shot "$records" watch-records.ppm
[ "$(count_color "$records" 300 522 140 16 "$GRAY")" -gt 10 ] || fail "no level name above the table"
[ "$(count_color "$records" 0 0 1152 768 "$WALL")" = 0 ] || fail "a maze under the records screen"

click 520 474   # Watch
for _ in $(seq 20); do
  shot=$(screenshot watching)
  [ "$(count_color "$shot" 0 0 1152 768 "$WALL")" -gt 10000 ] && break
  sleep 0.25
done
[ "$(count_color "$shot" 0 0 1152 768 "$WALL")" -gt 10000 ] || fail "no game shown after Watch"
cp "$shot" "$E2E_TMP/first.ppm"
sleep 1
later=$(screenshot watching-later)
cmp -s "$E2E_TMP/first.ppm" "$later" && fail "the watched game does not move"
keep_shot "$later" watch-game.ppm

press Escape
back=$(wait_for_pixel 496 466 "$GRAY")
[ "$(count_color "$back" 0 0 1152 768 "$WALL")" = 0 ] || fail "Esc did not bring Records back"
grep -q 'Не удалось загрузить запись игры' "$E2E_TMP/game.out" && fail "the replay failed to load"
[ "$(list_scores "$URL" "$LEVEL")" = "Rex $SCORE" ] || fail "the watched game was recorded: $(list_scores "$URL" "$LEVEL")"
echo "watch records: ok (score $SCORE after $best_ticks ticks)"

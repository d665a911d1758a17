#!/usr/bin/env bash
# A won game is recorded: play a five-cell level to the win screen, type a name, press
# Return; the row lands in the backup file and at the high-score service (a local one,
# reached through NOMNIK_API_URL), and the Records screen lists it.
source "$(dirname "$0")/lib.sh"

SERVICE_PID=""
trap '[ -n "$SERVICE_PID" ] && kill "$SERVICE_PID" 2>/dev/null || true; cleanup' EXIT

# The service issues games, keeps what it is sent, answers GET with the best ten, and logs
# each request.
start_service() {
  cat >"$E2E_TMP/service.py" <<'PY'
import http.server, json, sys, time

log_path, port_path = sys.argv[1], sys.argv[2]
scores = []

class Service(http.server.BaseHTTPRequestHandler):
    def reply(self, status, payload):
        body = json.dumps(payload).encode()
        self.send_response(status)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def do_GET(self):
        if self.path != "/nomnik/api/scores":
            return self.reply(404, {})
        best = sorted(scores, key=lambda row: -row["score"])[:10]
        self.reply(200, {"scores": [{"player": row["name"], "score": row["score"]} for row in best]})

    def do_POST(self):
        body = self.rfile.read(int(self.headers.get("Content-Length", 0))).decode()
        with open(log_path, "a") as log:
            log.write(f"POST {self.path} {self.headers.get('Content-Type')} {body}\n")
        if self.path == "/nomnik/api/games":
            level = json.loads(body).get("level", "")
            return self.reply(200, {"game": "game-1", "seed": "0123456789abcdef", "level": level,
                                    "expires": int(time.time()) + 86400})
        if self.path != "/nomnik/api/scores":
            return self.reply(404, {})
        scores.append(json.loads(body))
        self.reply(200, {"success": True})

    def log_message(self, *args):
        pass

server = http.server.HTTPServer(("127.0.0.1", 0), Service)
with open(port_path, "w") as out:
    out.write(str(server.server_address[1]))
server.serve_forever()
PY
  python3 "$E2E_TMP/service.py" "$E2E_TMP/requests.log" "$E2E_TMP/port" &
  SERVICE_PID=$!
  for _ in $(seq 100); do [ -s "$E2E_TMP/port" ] && break; sleep 0.05; done
  [ -s "$E2E_TMP/port" ] || fail "the score service did not start"
  export NOMNIK_API_URL="http://127.0.0.1:$(cat "$E2E_TMP/port")/nomnik/api"
}

# Text of the win screen: "YOU WIN!" is yellow around (576, 484).
on_win_screen() { [ "$(count_color "$1" 470 475 212 40 255,255,0)" -gt 20 ]; }

# The level: row 10 (the player's start row) open in columns 0 to 4, the rest walls, so
# the ghosts, whose start cell is a wall, never move. The first line is the bottom row.
write_level() {
  local line
  for row in $(seq 0 11); do
    if [ "$row" = 10 ]; then line=000001111111111111; else line=111111111111111111; fi
    echo "$line"
  done >"$ROOT/logic/field"
}

start_xvfb
start_service
ROOT=$(make_root)
write_level
start_game

click 500 400   # Start
# Clearing the level within 3 s of its start would restart it: wait first, then walk
# back and forth (a cherry may appear on any cell) until the win screen shows.
sleep 3.5
won=""
for step in $(seq 20); do
  if [ $((step % 2)) = 1 ]; then press d; else press a; fi
  sleep 1.2
  shot=$(screenshot "play-$step")
  if on_win_screen "$shot"; then won=yes; break; fi
done
[ -n "$won" ] || fail "no win screen"

# A steering key that arrived after the switch was typed into the entry: clear it.
for _ in $(seq 8); do xdotool key --window "$WID" BackSpace; done
xdotool type --window "$WID" --delay 80 "Ann"
sleep 0.3
shot=$(screenshot typed)
[ "$(count_color "$shot" 470 378 120 30 255,255,255)" -gt 10 ] || fail "the typed name is not shown at (476, 384)"
press Return
sleep 0.5
shot=$(screenshot menu)
expect_pixel "$shot" 480 430 255,255,0   # back in the menu: Start

score=$(grep -o 'Ann [0-9-]*' "$ROOT/logic/highscore_backup.txt" | head -n1 | cut -d' ' -f2)
[ -n "$score" ] || fail "no row for Ann in the backup file: $(cat "$ROOT/logic/highscore_backup.txt" 2>&1)"
[ "$score" -gt 0 ] || fail "Ann's score is $score"
# The menu asked for the game on the level it plays; the body is the name, the score and the
# game's replay, which names that game and plays on its seed, nothing else.
python3 - "$E2E_TMP/requests.log" "$score" <<'PY' ||
import json, sys
prefix = "POST /nomnik/api/scores application/json "
bodies = [json.loads(line[len(prefix):]) for line in open(sys.argv[1]) if line.startswith(prefix)]
sys.exit(not any(sorted(body) == ["name", "replay", "score"] and body["name"] == "Ann"
                 and body["score"] == int(sys.argv[2])
                 and body["replay"].startswith("nomnik-replay 2\nrules 1\nmode classic\ngame game-1\nseed 0123456789abcdef\n")
                 for body in bodies))
PY
  fail "the service did not receive Ann with $score and a replay: $(cat "$E2E_TMP/requests.log" 2>&1)"
grep -q '^POST /nomnik/api/games application/json {"level":"[0-9a-f]\{16\}","mode":"classic"}$' "$E2E_TMP/requests.log" ||
  fail "the game did not ask for its game: $(cat "$E2E_TMP/requests.log" 2>&1)"

click 500 330   # Records
sleep 0.5
shot=$(screenshot records)
[ "$(count_color "$shot" 255 465 100 20 255,255,255)" -gt 10 ] || fail "no first row on the records screen"
[ "$(count_color "$shot" 430 465 45 20 255,255,255)" -gt 5 ] || fail "no score in the first row"
[ "$(count_color "$shot" 255 440 220 20 255,255,255)" = 0 ] || fail "a second row on the records screen"

click 1100 740  # Menu
click 500 250   # Exit
wait_for_exit 10 || fail "exit status $?"
grep -q "^Ann $score$" "$ROOT/logic/highscore_backup.txt" || fail "the exit saves lost the row"
grep -q "^Рекорд отправлен на сервер$" "$E2E_TMP/game.out" || fail "the game did not report the submission"
echo "scores: ok"

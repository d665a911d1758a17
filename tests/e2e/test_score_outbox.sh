#!/usr/bin/env bash
# A score made while the high-score service is down is not lost: it waits in the player's
# files and reaches a real nomnik-scores once that answers.
source "$(dirname "$0")/lib.sh"

SERVICE=${NOMNIK_BUILD_DIR:?set by CTest}/nomnik-scores
SERVICE_PID=""
trap '[ -n "$SERVICE_PID" ] && kill "$SERVICE_PID" 2>/dev/null || true; cleanup' EXIT

# About the outbox, not the checks: the service keeps every score unchecked.
start_service() {
  "$SERVICE" --host 127.0.0.1 --port "$PORT" --db "$E2E_TMP/scores.db" --accept-unverified >"$E2E_TMP/service.log" 2>&1 &
  SERVICE_PID=$!
  for _ in $(seq 100); do list_scores "$URL" >/dev/null 2>&1 && return 0; sleep 0.1; done
  fail "nomnik-scores did not start: $(cat "$E2E_TMP/service.log")"
}

on_win_screen() { [ "$(count_color "$1" 470 475 212 40 255,255,0)" -gt 20 ]; }
on_menu() { [ "$(pixel "$1" 480 430)" = 255,255,0 ]; }   # the yellow Start button

# Row 10 open in columns 0 to 4, walls elsewhere: a game won by walking back and forth.
write_level() {
  for row in $(seq 0 11); do
    if [ "$row" = 10 ]; then echo 000001111111111111; else echo 111111111111111111; fi
  done >"$ROOT/logic/field"
}

win_a_game() {
  click 500 400   # Start
  sleep 3.5       # a maze cleared within 3 s restarts
  for step in $(seq 20); do
    if [ $((step % 2)) = 1 ]; then press d; else press a; fi
    sleep 1.2
    on_win_screen "$(screenshot "play-$step")" && return 0
  done
  fail "no win screen"
}

start_xvfb
ROOT=$(make_root)
write_level
BACKUP=$ROOT/logic/highscore_backup.txt
OUTBOX=$ROOT/logic/highscore_outbox.txt

# --- the score made while the service is down ---
PORT=$(free_port)
URL=http://127.0.0.1:$PORT/nomnik/api
export NOMNIK_API_URL=$URL
start_game
win_a_game
sleep 0.8   # keys of the last moments of play type nothing into the name
xdotool type --window "$WID" --delay 80 "Ann"
press Return
on_menu "$(wait_for_pixel 480 430 255,255,0)" || fail "no menu after Return"
score=$(sed -n 's/^Ann \([0-9]*\)$/\1/p' "$BACKUP")
[ -n "$score" ] || fail "the backup holds no Ann: $(cat "$BACKUP" 2>&1)"
grep -q '"name":"Ann"' "$OUTBOX" || fail "the outbox holds no Ann: $(cat "$OUTBOX" 2>&1)"

# The service comes up; Records sends the waiting score, then Exit saves once.
start_service
click 500 330   # Records
shot=$(wait_for_pixel 1100 740 128,128,128)   # the records screen's Menu button
[ "$(count_color "$shot" 255 465 100 20 255,255,255)" -gt 10 ] || fail "no first row on the records screen"
click 1100 740  # Menu
click 500 250   # Exit
wait_for_exit 10 || fail "exit status $?"
grep -qx "Ann $score" "$BACKUP" || fail "the exit save lost Ann: $(cat "$BACKUP")"
list_scores "$URL" | grep -qx "Ann $score" || fail "the service never got Ann: $(list_scores "$URL")"
grep -q '"name":"Ann"' "$OUTBOX" && fail "Ann is still waiting in the outbox"
grep -q "^Рекорд отправлен на сервер$" "$E2E_TMP/game.out" || fail "no line for the sent score"

# The service stopped and started again: a new start sends nothing twice.
kill -TERM "$SERVICE_PID"; wait "$SERVICE_PID" 2>/dev/null || true; SERVICE_PID=""
start_service
start_game
click 500 250   # Exit
wait_for_exit 10 || fail "exit status $?"
[ "$(list_scores "$URL" | grep -c "^Ann ")" = 1 ] || fail "Ann was sent twice: $(list_scores "$URL")"
kill -TERM "$SERVICE_PID"; wait "$SERVICE_PID" 2>/dev/null || true; SERVICE_PID=""
echo "score outbox: ok"

#!/usr/bin/env bash
# The window never waits on the network: with a service that takes requests and never
# answers, the records screen's load runs beside the event loop, so SIGTERM, the close
# control and Exit end the game at once, and F11 is answered during the wait.
source "$(dirname "$0")/lib.sh"

HUNG_PID=""
trap '[ -n "$HUNG_PID" ] && kill "$HUNG_PID" 2>/dev/null || true; cleanup' EXIT

start_xvfb
ROOT=$(make_root)

python3 -c 'import socket, sys, time
s = socket.socket(); s.bind(("127.0.0.1", 0)); s.listen(64)
print(s.getsockname()[1], flush=True)
held = []
while True:
    held.append(s.accept()[0])' >"$E2E_TMP/hung_port" &
HUNG_PID=$!
for _ in $(seq 50); do [ -s "$E2E_TMP/hung_port" ] && break; sleep 0.1; done
export NOMNIK_API_URL=http://127.0.0.1:$(cat "$E2E_TMP/hung_port")/nomnik/api

# ends_during_the_wait START WHAT: the game ends, status 0, without waiting for the load's
# 2 s time-out (a game that waited would print its line first). The time taken is printed.
ends_during_the_wait() {
  local start=$1 what=$2 took state end
  for _ in $(seq 1000); do
    state=$(awk '{print $3}' "/proc/$GAME_PID/stat" 2>/dev/null || echo gone)
    [ "$state" = Z ] || [ "$state" = gone ] && break
    sleep 0.01
  done
  end=$(date +%s.%N)
  wait_for_exit 10 || fail "$what: exit status $?"
  took=$(python3 -c "print(f'{$end - $start:.2f}')")
  echo "$what during the wait: ended after $took s"
  grep -q "timed out" "$E2E_TMP/game.out" && fail "$what waited for the service's time-out ($took s)"
  return 0
}

start_game
click 500 330   # Records: the load waits
start=$(date +%s.%N); kill -TERM "$GAME_PID"
ends_during_the_wait "$start" SIGTERM

start_game
python3 "$(dirname "$0")/close_window.py" "$WID" "$E2E_TMP/close-now" &
closer=$!
sleep 3   # the close tool's display is open
click 500 330
start=$(date +%s.%N); touch "$E2E_TMP/close-now"
wait "$closer" || fail "could not close the window"
ends_during_the_wait "$start" "the close control"

start_game
click 500 330
start=$(date +%s.%N); xdotool mousemove --window "$WID" 500 $((WINDOW_HEIGHT - 1 - 250)) click 1   # Exit
ends_during_the_wait "$start" Exit

# F11 during the wait: the window goes fullscreen at once, and the records screen follows
# the time-out.
# The focus is given first, so that only the key itself lies between the click and the check.
start_wm
start_game
xdotool windowfocus --sync "$WID"
click 500 330
xdotool key F11
for _ in $(seq 60); do
  eval "$(xdotool getwindowgeometry --shell "$WID")"
  [ "$WIDTH" = 1280 ] && [ "$HEIGHT" = 1024 ] && break
  sleep 0.05
done
grep -q "timed out" "$E2E_TMP/game.out" && fail "the load ended before F11 was answered"
[ "$WIDTH" = 1280 ] && [ "$HEIGHT" = 1024 ] || fail "F11 during the wait: the window is ${WIDTH}x${HEIGHT}"
sleep 2
grep -q "Ошибка загрузки с сервера: .*timed out" "$E2E_TMP/game.out" || fail "no time-out line"
kill -TERM "$GAME_PID"
wait_for_exit 10 || fail "exit status $?"
echo "network wait: ok"

#!/usr/bin/env bash
# On a 1024 × 600 screen the 1152 × 768 picture opens scaled down to fit, the same picture:
# a click on the scaled Start button starts a game, the arrow keys steer, and F11 shows it
# fullscreen, letterboxed, and back; the next start opens as the last one was left.
source "$(dirname "$0")/lib.sh"

WALL=12,0,150
PLAYER=255,230,0

start_xvfb 1024x600
start_wm     # fullscreen is the window manager's to grant
start_game

eval "$(xdotool getwindowgeometry --shell "$WID")"
[ "$WIDTH" -le 1024 ] && [ "$HEIGHT" -le 600 ] || fail "window is ${WIDTH}x${HEIGHT}, larger than the screen"
[ "$HEIGHT" -ge 590 ] || fail "window is ${WIDTH}x${HEIGHT}, smaller than it needs to be"
[ $(( WIDTH * 768 - HEIGHT * 1152 )) -le 1152 ] && [ $(( HEIGHT * 1152 - WIDTH * 768 )) -le 1152 ] \
  || fail "window is ${WIDTH}x${HEIGHT}, not the picture's proportions"
SHOWN_WIDTH=$WIDTH

# Game coordinates (origin bottom-left, 1152 × 768) to the pixels of a screenshot that shows
# the picture SCALE_W pixels wide, OFFSET_X pixels in from its left edge.
SCALE_W=$SHOWN_WIDTH; OFFSET_X=0
to_screen_x() { echo $(( OFFSET_X + $1 * SCALE_W / 1152 )); }
to_screen_y() { echo $(( (767 - $1) * SCALE_W / 1152 )); }
scaled_pixel() {
  local x y
  x=$(to_screen_x "$2"); y=$(to_screen_y "$3")
  "$NOMNIK_E2E_PIXELS" pixel "$1" "$x" "$y"
}
expect_scaled() {
  local got
  got=$(scaled_pixel "$1" "$2" "$3")
  [ "$got" = "$4" ] || fail "$5: pixel at game ($2, $3) is $got, expected $4"
}

shot=$(screenshot small-menu)
expect_scaled "$shot" 480 430 255,255,0 "Start"
expect_scaled "$shot" 480 355 128,128,128 "Records"
expect_scaled "$shot" 480 370 0,0,0 "the gap between Start and Records"

xdotool mousemove --window "$WID" "$(to_screen_x 576)" "$(to_screen_y 409)" click 1
sleep 0.5
shot=$(screenshot small-game)
expect_scaled "$shot" 160 608 "$WALL" "cell (9, 2), a wall"
expect_scaled "$shot" 579 730 255,0,0 "a life"
expect_scaled "$shot" 31 671 "$PLAYER" "the player on cell (10, 0)"

press Right
for _ in $(seq 20); do
  shot=$(screenshot small-moved)
  [ "$(scaled_pixel "$shot" 287 671)" = "$PLAYER" ] && break
  sleep 0.25
done
expect_scaled "$shot" 287 671 "$PLAYER" "the player, steered right by the arrow key"

# The window manager takes F11's request only from a window that has the focus.
fullscreen_key() { xdotool windowfocus --sync "$WID"; xdotool key F11; sleep 0.7; }

fullscreen_key
eval "$(xdotool getwindowgeometry --shell "$WID")"
[ "$WIDTH" = 1024 ] && [ "$HEIGHT" = 600 ] || fail "fullscreen window is ${WIDTH}x${HEIGHT}"
# 600 rows high, 900 wide, with black bars of 62 pixels either side.
SCALE_W=900; OFFSET_X=62
shot=$(screenshot small-fullscreen)
expect_scaled "$shot" 160 608 "$WALL" "cell (9, 2) in fullscreen"
expect_scaled "$shot" 579 730 255,0,0 "a life in fullscreen"
expect_scaled "$shot" 287 671 "$PLAYER" "the player in fullscreen"
[ "$("$NOMNIK_E2E_PIXELS" pixel "$shot" 30 40)" = 0,0,0 ] || fail "no black bar on the left"

fullscreen_key
eval "$(xdotool getwindowgeometry --shell "$WID")"
[ "$WIDTH" = "$SHOWN_WIDTH" ] || fail "after F11 again the window is ${WIDTH}x${HEIGHT}"

# Fullscreen is kept for the next start, and so is leaving it.
fullscreen_key
kill -TERM "$GAME_PID"
wait_for_exit 10 || fail "SIGTERM: exit status $?"
grep -q '"fullscreen": true' "$ROOT/settings.json" || fail "settings: $(cat "$ROOT/settings.json")"
start_game
sleep 0.5
eval "$(xdotool getwindowgeometry --shell "$WID")"
[ "$WIDTH" = 1024 ] && [ "$HEIGHT" = 600 ] || fail "the next start opens ${WIDTH}x${HEIGHT}, not fullscreen"
fullscreen_key
kill -TERM "$GAME_PID"
wait_for_exit 10 || fail "SIGTERM: exit status $?"
start_game
eval "$(xdotool getwindowgeometry --shell "$WID")"
[ "$WIDTH" = "$SHOWN_WIDTH" ] || fail "the start after leaving fullscreen opens ${WIDTH}x${HEIGHT}"
echo "small screen: ok"

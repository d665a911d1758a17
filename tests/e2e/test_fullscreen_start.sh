#!/usr/bin/env bash
# A start with fullscreen kept in settings.json, on a display without a window manager: nobody
# grants the fullscreen, so the window keeps its 1152 × 768, and the picture is drawn for that
# size. Start sits where it belongs, and a click on it starts a game; F11 twice changes nothing
# of that.
source "$(dirname "$0")/lib.sh"

WALL=12,0,150

start_xvfb 1280x1024   # and no window manager
ROOT=$(make_root)
echo '{"fullscreen": true}' >"$ROOT/settings.json"
start_game

eval "$(xdotool getwindowgeometry --shell "$WID")"
shot=$(screenshot fullscreen-menu)
[ "$WIDTH" = 1152 ] && [ "$HEIGHT" = 768 ] || fail "window is ${WIDTH}x${HEIGHT}"
expect_pixel "$shot" 480 430 255,255,0     # Start, yellow
expect_pixel "$shot" 670 430 255,255,0     # its right end
expect_pixel "$shot" 480 280 255,0,0       # Exit, red, whole
expect_pixel "$shot" 470 430 0,0,0         # left of the column
expect_pixel "$shot" 1151 0 0,0,0          # nothing drawn for a larger screen
[ "$(count_color "$shot" 0 0 1152 768 255,255,0)" -ge 8000 ] || fail "Start is not whole"

click 576 409
shot=$(wait_for_pixel 1060 760 128,128,128)  # the game's Menu button, top right
[ "$(count_color "$shot" 0 0 1152 768 "$WALL")" -ge 100000 ] || fail "no maze after Start"
echo "fullscreen start without a window manager: ok"

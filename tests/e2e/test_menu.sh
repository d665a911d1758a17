#!/usr/bin/env bash
# The menu opens in a 1152 × 768 window named Nomnik; the main-row 2 shows the settings
# screen and back; Exit ends the process with status 0.
source "$(dirname "$0")/lib.sh"

start_xvfb
start_game

eval "$(xdotool getwindowgeometry --shell "$WID")"
[ "$WIDTH" = 1152 ] && [ "$HEIGHT" = 768 ] || fail "window is ${WIDTH}x${HEIGHT}"

shot=$(screenshot menu)
expect_pixel "$shot" 480 430 255,255,0     # Start, yellow
expect_pixel "$shot" 480 355 128,128,128   # Records, grey
expect_pixel "$shot" 480 280 255,0,0       # Exit, red
expect_pixel "$shot" 480 370 0,0,0         # the gap between Start and Records
expect_pixel "$shot" 470 430 0,0,0         # left of the column

press 2
shot=$(screenshot settings)
expect_pixel "$shot" 460 740 128,128,128   # the settings button across the top right
expect_pixel "$shot" 480 430 0,0,0         # the menu is gone

press 2
shot=$(screenshot menu-again)
expect_pixel "$shot" 480 430 255,255,0

click 500 250
wait_for_exit 10 || fail "exit status $?"
echo "menu: ok"

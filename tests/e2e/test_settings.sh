#!/usr/bin/env bash
# The settings screen: a picture of each level with the chosen one framed in yellow and the
# keyboard's frame in white; Right and Enter choose the second level, which is kept in
# settings.json, and Enter on the menu starts a game on it. The screenshot stays as
# settings.ppm in the build tree's Testing/e2e folder.
source "$(dirname "$0")/lib.sh"

WALL=12,0,150      # the game's wall blue at alpha 150 over the black window
YELLOW=255,255,0
WHITE=255,255,255

start_xvfb
start_game
press 2
shot=$(wait_for_pixel 191 640 "$YELLOW")   # the chosen level's frame, left of the first picture
cp "$shot" "$E2E_TMP/settings.ppm"
shot=$E2E_TMP/settings.ppm
keep_shot "$shot" settings.ppm
expect_pixel "$shot" 460 740 128,128,128   # the button back to the menu, where it always was
expect_pixel "$shot" 195 640 "$WHITE"      # the keyboard's frame, inside the yellow one
expect_pixel "$shot" 203 603 16,16,32      # the first picture's floor, bottom-left cell
[ "$(pixel "$shot" 203 683)" != 16,16,32 ] || fail "no wall along the top of the first picture"
expect_pixel "$shot" 480 430 0,0,0         # the menu is gone
expect_pixel "$shot" 203 403 128,128,128   # the sound button
[ "$(count_color "$shot" 0 0 1152 768 "$YELLOW")" -gt 300 ] || fail "the yellow frame is missing"

press Right
press Return
shot=$(wait_for_pixel 337 640 "$YELLOW")   # the frame moved to the second picture
expect_pixel "$shot" 191 640 0,0,0
grep -q '"level": "02-spiral"' "$ROOT/settings.json" || fail "the choice is not kept: $(cat "$ROOT/settings.json")"

press 2
press Return                               # Start, marked from the first
# Cell (9, 4) is a wall of the spiral and open floor in the shipped maze.
wait_for_pixel 258 578 "$WALL" >/dev/null
echo "settings: ok"

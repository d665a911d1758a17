#!/usr/bin/env bash
# Start opens a game: the maze, the three life circles and the player in its corner facing
# right; D moves the player right along its row.
source "$(dirname "$0")/lib.sh"

PLAYER=255,230,0   # the player's yellow, a shade off the pellets' 255,255,0
WALL=12,0,150      # the wall blue at alpha 150 over the black window

start_xvfb
start_game
click 576 409      # Start

# A whole new picture reaches the window top row first, over a few frames on a busy machine:
# the checks below wait for the wall of cell (9, 2), the lowest of them on the screen.
shot=$(wait_for_pixel 133 581 "$WALL")
expect_pixel "$shot" 70 581 0,0,0         # cell (9, 1) is floor, away from its pellets
expect_pixel "$shot" 96 608 255,255,0     # the pellet at the centre of cell (9, 1)
for x in 539 579 619; do
  expect_pixel "$shot" "$x" 730 255,0,0   # the three lives
done
expect_pixel "$shot" 559 730 "$WALL"      # between two life circles
expect_pixel "$shot" 10 671 "$PLAYER"     # the player on cell (10, 0)
expect_pixel "$shot" 266 671 0,0,0        # floor beside the pellet of cell (10, 4)

press d
# Row 10 is open up to column 4: the player runs right and stops at x = 256.
shot=$(wait_for_pixel 266 671 "$PLAYER")
expect_pixel "$shot" 10 671 0,0,0         # its start cell is empty now
echo "game: ok"

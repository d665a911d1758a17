#pragma once

#include <cstddef>

#include "config/constants.h"

// The numbers of the game's rules: points, reaches, distances and the length of a game.
inline constexpr int SEED_SCORE = 1;
inline constexpr int BIG_SEED_SCORE = 10;
inline constexpr int CHERRY_SCORE = 100;
inline constexpr int CHERRY_THRESHOLD = 20;
inline constexpr int LIFE_BONUS = 100;
inline constexpr int START_LIVES = 3;
inline constexpr std::size_t BIG_SEED_COUNT = 10;

// Reaches from the player's rectangle to a collectible's centre, in pixels.
inline constexpr int SEED_REACH = 10;
inline constexpr int BIG_SEED_REACH = 20;
inline constexpr int CHERRY_REACH = 20;
// A ghost touches the player within this many pixels on both axes.
inline constexpr int CONTACT_DISTANCE = 30;

// A level cleared sooner than this after the start is played again instead of won.
inline constexpr int RESTART_TICKS = 3 * TICKS_PER_SECOND;

inline constexpr int PLAYER_START_X = 0;
inline constexpr int PLAYER_START_Y = 640;
inline constexpr int ACTOR_SIZE = 63;
inline constexpr int PLAYER_SPEED = 4;
inline constexpr int GHOST_STEP = 2;
inline constexpr int GHOST_START_X = 640;
inline constexpr int GHOST_START_Y = 448;
// Hunt: the ghosts that chase once home (red and pink; orange and blue keep wandering), how far
// ahead of the player pink aims, in cells, and the extra 2-pixel steps the ghosts take: on
// `extra` ticks of every `every`, by maze (1, 2, 3, 4 and later). 150 px/s in the first maze,
// up to 200 px/s, always below the player's 240.
inline constexpr std::size_t HUNT_CHASER_RED = 0;
inline constexpr std::size_t HUNT_CHASER_AHEAD = 2;
inline constexpr int HUNT_AHEAD_CELLS = 2;
struct ExtraSteps {
    int extra;
    int every;
};
inline constexpr ExtraSteps HUNT_EXTRA_STEPS[] = {{1, 4}, {1, 3}, {1, 2}, {2, 3}};

// The player is held inside the window's area, in pixels.
inline constexpr int PLAY_AREA_WIDTH = WINDOW_WIDTH * WALL_SIZE;
inline constexpr int PLAY_AREA_HEIGHT = WINDOW_HEIGHT * WALL_SIZE;

#pragma once

#include <vector>

#include "config/constants.h"
#include "rules/field_grid.h"

class GameRandom;

// Every open cell, row by row and within a row by column, each row over its own length.
std::vector<GridPos> open_cells(const FieldGrid& field);

// Every open cell in an order drawn from the game's generator.
std::vector<GridPos> shuffled_open_cells(const FieldGrid& field, GameRandom& random);

// The centre of a cell in window pixels.
inline float cell_centre_x(GridPos cell) { return static_cast<float>(cell.col * WALL_SIZE + WALL_SIZE / 2); }
inline float cell_centre_y(GridPos cell) { return static_cast<float>(cell.row * WALL_SIZE + WALL_SIZE / 2); }

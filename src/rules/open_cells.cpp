/*
 * Lists a maze's open cells in grid order or shuffled. Shuffling starts from the fixed grid order,
 * so the same maze and generator state give the same result.
 */
#include "rules/open_cells.h"

#include "rules/game_random.h"

std::vector<GridPos> open_cells(const FieldGrid& field) {
    std::vector<GridPos> cells;
    for (int row = 0; row < static_cast<int>(field.size()); ++row) {
        for (int col = 0; col < static_cast<int>(field[row].size()); ++col) {
            if (field[row][col] == 0) cells.push_back({row, col});
        }
    }
    return cells;
}

std::vector<GridPos> shuffled_open_cells(const FieldGrid& field, GameRandom& random) {
    auto cells = open_cells(field);
    random.shuffle(cells);
    return cells;
}

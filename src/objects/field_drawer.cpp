/*
 * Turns the maze grid into one coloured square per cell, row by row.
 */
#include "objects/field_drawer.h"

#include "config/constants.h"

FieldDrawer::FieldDrawer(const FieldGrid& field, DrawBatch& batch)
    : batch(batch), walls(field), wall_size(WALL_SIZE) {
    for (std::size_t row = 0; row < walls.size(); ++row) {
        for (std::size_t col = 0; col < walls[row].size(); ++col) {
            // Any value other than 0 counts as wall.
            const Color color = walls[row][col] == 0 ? FLOOR_COLOR : WALL_COLOR;
            // Row 1, column 2 starts at (2 * wall_size, wall_size).
            cells.push_back(std::make_unique<RectangleShape>(col * wall_size, row * wall_size, wall_size, wall_size,
                                                             color, &batch));
        }
    }
}

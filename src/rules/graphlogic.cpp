/*
 * Turns the maze into tables indexed by cell number and answers path searches from them. The
 * constructor sizes the tables, field_as_graph fills them and bfs only reads them; before they are
 * filled every cell counts as a wall. The working arrays are kept between searches, and a stamp
 * tells fresh marks from old ones.
 */
#include "rules/graphlogic.h"

#include <algorithm>
#include <vector>

#include "rules/game_random.h"

namespace {

bool inside(const FieldGrid& field, GridPos pos) {
    return pos.row >= 0 && pos.row < static_cast<int>(field.size()) && pos.col >= 0 &&
           pos.col < static_cast<int>(field[pos.row].size());
}

}  // namespace

Graphlogic::Graphlogic(FieldGrid field_grid) : field(std::move(field_grid)) {
    // The longest row sets the stride, so numbers stay unique when rows differ in length: with 5
    // columns, cell (2, 3) is 13, and 13 / 5 and 13 % 5 give it back.
    for (const auto& row : field) columns_ = std::max(columns_, static_cast<int>(row.size()));
    const std::size_t cells = field.size() * static_cast<std::size_t>(columns_);
    neighbours_.assign(cells, {NO_CELL, NO_CELL, NO_CELL, NO_CELL});
    open_.assign(cells, 0);
    reached_.assign(cells, 0);
    came_from_.assign(cells, NO_CELL);
    // A search queues a cell at most once, so the queue never outgrows this.
    queue_.reserve(cells);
}

void Graphlogic::field_as_graph() {
    for (int row = 0; row < static_cast<int>(field.size()); ++row) {
        for (int col = 0; col < static_cast<int>(field[row].size()); ++col) {
            if (field[row][col] != 0) continue;
            may_be_target.push_back({row, col});
            auto& neighbours = field_graph[{row, col}];
            const int number = number_of({row, col});
            open_[number] = 1;
            std::size_t count = 0;
            for (GridPos next : {GridPos{row - 1, col}, GridPos{row, col - 1}, GridPos{row + 1, col},
                                 GridPos{row, col + 1}}) {
                if (!inside(field, next)) continue;
                neighbours.push_back(next);
                // Packed to the front, so bfs can stop at the first NO_CELL.
                neighbours_[number][count++] = number_of(next);
            }
        }
    }
}

int Graphlogic::number_of(GridPos pos) const { return inside(field, pos) ? pos.row * columns_ + pos.col : NO_CELL; }

// A cell's predecessor is the cell that first queued it, which gives the same path as
// queueing whole paths and dropping those that end in an already expanded cell.
std::optional<Path> Graphlogic::bfs(GridPos start, GridPos goal, bool was_home, GameRandom& random) const {
    // The draw comes before start is checked, so it advances the generator even when no path
    // results.
    if (was_home) {
        if (may_be_target.empty()) return std::nullopt;
        goal = random.choice(may_be_target);
    }
    if (start == goal) return Path{start};
    const int from = number_of(start);
    const int to = number_of(goal);
    // A wall or off the grid leads nowhere; nothing reaches a goal off the grid.
    if (from == NO_CELL || open_[from] == 0 || to == NO_CELL) return std::nullopt;

    if (++stamp_ == 0) {  // after 2^32 searches: forget every old stamp
        std::fill(reached_.begin(), reached_.end(), 0);
        stamp_ = 1;
    }
    queue_.clear();
    queue_.push_back(from);
    reached_[from] = stamp_;
    for (std::size_t next = 0; next < queue_.size(); ++next) {
        const int current = queue_[next];
        // Tested before the wall check below, so a path may end in a wall but never cross one.
        if (current == to) {
            Path path{goal};
            // The start's own predecessor may be left from an earlier search; the loop ends before
            // reading it.
            for (int cell = current; cell != from;) {
                cell = came_from_[cell];
                path.push_back(cell_at(cell));
            }
            std::reverse(path.begin(), path.end());
            return path;
        }
        if (open_[current] == 0) continue;  // walls are queued but lead nowhere
        for (const int neighbour : neighbours_[current]) {
            if (neighbour == NO_CELL) break;
            if (reached_[neighbour] == stamp_) continue;
            reached_[neighbour] = stamp_;
            came_from_[neighbour] = current;
            queue_.push_back(neighbour);
        }
    }
    return std::nullopt;
}

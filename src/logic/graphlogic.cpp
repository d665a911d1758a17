/*
 * Turns the maze's open cells into a graph and finds shortest paths through it by breadth-first
 * search. field_as_graph has to run before bfs, which reads only the neighbour lists and target
 * list it fills.
 */
#include "logic/graphlogic.h"

#include <algorithm>
#include <deque>

#include "platform/random.h"

namespace {

// The row is checked first because the column limit is read from that row; rows may differ in
// length.
bool inside(const FieldGrid& field, GridPos pos) {
    return pos.row >= 0 && pos.row < static_cast<int>(field.size()) && pos.col >= 0 &&
           pos.col < static_cast<int>(field[pos.row].size());
}

// Follows predecessors from the end to the start, then reverses them.
Path walk_back(GridPos end, const std::unordered_map<GridPos, GridPos>& came_from, GridPos start) {
    Path path{end};
    while (path.back() != start) path.push_back(came_from.at(path.back()));
    std::reverse(path.begin(), path.end());
    return path;
}

}  // namespace

Graphlogic::Graphlogic(FieldGrid field) : field(std::move(field)) {}

// Appends to both containers, so a second call would duplicate their contents.
void Graphlogic::field_as_graph() {
    for (int row = 0; row < static_cast<int>(field.size()); ++row) {
        for (int col = 0; col < static_cast<int>(field[row].size()); ++col) {
            if (field[row][col] != 0) continue;
            may_be_target.push_back({row, col});
            auto& neighbours = field_graph[{row, col}];
            for (GridPos next : {GridPos{row - 1, col}, GridPos{row, col - 1}, GridPos{row + 1, col},
                                 GridPos{row, col + 1}}) {
                // Walls are listed as neighbours too, but have no entry of their own, so a path
                // can end on one yet not pass through.
                if (inside(field, next)) neighbours.push_back(next);
            }
        }
    }
}

// A cell's predecessor is the cell that first queued it, which gives the same path as
// queueing whole paths and dropping those that end in an already expanded cell.
std::optional<Path> Graphlogic::bfs(GridPos start, GridPos goal, bool was_home) const {
    // Here the caller's goal is replaced by a random open cell.
    if (was_home) {
        if (may_be_target.empty()) return std::nullopt;
        goal = random_choice(may_be_target);
    }
    std::deque<GridPos> queue{start};
    std::unordered_map<GridPos, GridPos> came_from{{start, start}};
    while (!queue.empty()) {
        const GridPos current = queue.front();
        queue.pop_front();
        if (current == goal) return walk_back(current, came_from, start);
        const auto entry = field_graph.find(current);
        if (entry == field_graph.end()) continue;  // a wall leads nowhere
        for (const GridPos& next : entry->second) {
            // emplace succeeds only for a cell not seen before, so each is queued once and keeps
            // its shortest route.
            if (came_from.emplace(next, current).second) queue.push_back(next);
        }
    }
    return std::nullopt;
}

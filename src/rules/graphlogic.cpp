#include "rules/graphlogic.h"

#include <algorithm>
#include <vector>

#include "rules/game_random.h"

namespace {

bool inside(const FieldGrid& field, GridPos pos) {
    return pos.row >= 0 && pos.row < static_cast<int>(field.size()) && pos.col >= 0 &&
           pos.col < static_cast<int>(field[pos.row].size());
}

// Cells of the grid numbered row by row over the longest row, for flat lookup tables.
class CellIndex {
public:
    explicit CellIndex(const FieldGrid& field) : rows_(static_cast<int>(field.size())) {
        for (const auto& row : field) cols_ = std::max(cols_, static_cast<int>(row.size()));
    }
    int size() const { return rows_ * cols_; }
    int of(GridPos pos) const { return pos.row * cols_ + pos.col; }
    GridPos at(int index) const { return {index / cols_, index % cols_}; }

private:
    int rows_;
    int cols_ = 0;
};

}  // namespace

Graphlogic::Graphlogic(FieldGrid field) : field(std::move(field)) {}

void Graphlogic::field_as_graph() {
    for (int row = 0; row < static_cast<int>(field.size()); ++row) {
        for (int col = 0; col < static_cast<int>(field[row].size()); ++col) {
            if (field[row][col] != 0) continue;
            may_be_target.push_back({row, col});
            auto& neighbours = field_graph[{row, col}];
            for (GridPos next : {GridPos{row - 1, col}, GridPos{row, col - 1}, GridPos{row + 1, col},
                                 GridPos{row, col + 1}}) {
                if (inside(field, next)) neighbours.push_back(next);
            }
        }
    }
}

// A cell's predecessor is the cell that first queued it, which gives the same path as
// queueing whole paths and dropping those that end in an already expanded cell.
std::optional<Path> Graphlogic::bfs(GridPos start, GridPos goal, bool was_home, GameRandom& random) const {
    if (was_home) {
        if (may_be_target.empty()) return std::nullopt;
        goal = random.choice(may_be_target);
    }
    if (start == goal) return Path{start};
    if (!field_graph.contains(start)) return std::nullopt;  // a wall or off the grid leads nowhere

    const CellIndex index(field);
    constexpr int UNSEEN = -1;
    std::vector<int> came_from(index.size(), UNSEEN);
    std::vector<GridPos> queue{start};
    came_from[index.of(start)] = index.of(start);
    for (std::size_t next = 0; next < queue.size(); ++next) {
        const GridPos current = queue[next];
        if (current == goal) {
            Path path{current};
            while (path.back() != start) path.push_back(index.at(came_from[index.of(path.back())]));
            std::reverse(path.begin(), path.end());
            return path;
        }
        const auto entry = field_graph.find(current);
        if (entry == field_graph.end()) continue;  // walls are queued but lead nowhere
        for (const GridPos& neighbour : entry->second) {
            int& seen = came_from[index.of(neighbour)];
            if (seen != UNSEEN) continue;
            seen = index.of(current);
            queue.push_back(neighbour);
        }
    }
    return std::nullopt;
}

#include "objects/highscore_table_drawer.h"

#include <string>

namespace {

TextStyle title_style() { return {.font_name = "Comics Sans", .font_size = 16, .anchor_x = HAlign::Center}; }
TextStyle row_style(HAlign anchor) { return {.font_name = "Arial", .font_size = 12, .anchor_x = anchor}; }

}  // namespace

HighscoreTableDrawer::HighscoreTableDrawer(std::shared_ptr<const HighscoreTable> highscore_table, int x, int y)
    : highscore_table(std::move(highscore_table)), x(x), y(y) {
    create_elements();
}

void HighscoreTableDrawer::create_elements() {
    labels.push_back(std::make_unique<TextLabel>("ТАБЛИЦА РЕКОРДОВ:", title_style(), x + 120, y));
    const auto rows = highscore_table->get_scores();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const int baseline = y - 30 - 25 * static_cast<int>(i);
        labels.push_back(std::make_unique<TextLabel>(std::to_string(i + 1) + ". " + rows[i].name,
                                                     row_style(HAlign::Left), x + 10, baseline));
        labels.push_back(std::make_unique<TextLabel>(std::to_string(rows[i].score), row_style(HAlign::Right),
                                                     x + 220, baseline));
    }
}

void HighscoreTableDrawer::draw(Canvas& canvas) const {
    for (const auto& label : labels) label->draw(canvas);
}

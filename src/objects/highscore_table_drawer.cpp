/*
 * Lays out a score listing as text labels and draws them. The constructor takes the rows once and
 * builds the labels; the names' widths wait until draw, because measuring a score needs a canvas.
 */
#include "objects/highscore_table_drawer.h"

#include <algorithm>
#include <string>

#include "platform/draw/canvas.h"

namespace {

TextStyle title_style() { return {.font_name = "Comics Sans", .font_size = 16, .anchor_x = HAlign::Center}; }
TextStyle row_style(HAlign anchor) { return {.font_name = "Arial", .font_size = 12, .anchor_x = anchor}; }

}  // namespace

HighscoreTableDrawer::HighscoreTableDrawer(std::shared_ptr<const HighscoreTable> highscore_table, int x, int y)
    : highscore_table(std::move(highscore_table)), x(x), y(y) {
    create_elements();
}

// The order matters to fit_names: the title is label 0, then each row adds its name and its score,
// so row i holds labels 2i + 1 and 2i + 2.
void HighscoreTableDrawer::create_elements() {
    labels.push_back(std::make_unique<TextLabel>("ТАБЛИЦА РЕКОРДОВ:", title_style(), x + 120, y));
    const auto rows = highscore_table->get_scores();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const int baseline = row_baseline(i);
        labels.push_back(std::make_unique<TextLabel>(std::to_string(i + 1) + ". " + rows[i].name,
                                                     row_style(HAlign::Left), x + 10, baseline));
        labels.push_back(std::make_unique<TextLabel>(std::to_string(rows[i].score), row_style(HAlign::Right),
                                                     x + 220, baseline));
    }
}

// The name column ends where its row's score begins; the score's width depends on the font.
void HighscoreTableDrawer::fit_names(Canvas& canvas) const {
    for (std::size_t row = 1; row + 1 < labels.size(); row += 2) {
        TextLabel& name = *labels[row];
        const TextLabel& score = *labels[row + 1];
        // The score is right-aligned, so its left edge is x minus its width. With x = 20 and a
        // score 40 wide that is 240 - 40 = 200, which leaves the name 200 - 10 - 30 = 160.
        const int score_left = static_cast<int>(score.x) - canvas.text_width(score.style, score.text);
        name.max_width = std::max(1, score_left - NAME_SCORE_GAP - static_cast<int>(name.x));
    }
}

void HighscoreTableDrawer::draw(Canvas& canvas) const {
    fit_names(canvas);
    for (const auto& label : labels) label->draw(canvas);
}

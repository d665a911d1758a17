#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "logic/highscore_table.h"
#include "platform/text/text_label.h"

class Canvas;

// The listing of a high-score table: a title, then rank and name on the left and the
// score right-aligned, one row every 25 pixels. Built once; it does not follow later
// changes of the table. A name is cut with an ellipsis where it would run into its score.
class HighscoreTableDrawer {
public:
    explicit HighscoreTableDrawer(std::shared_ptr<const HighscoreTable> highscore_table, int x = 20, int y = 300);

    void create_elements();
    void draw(Canvas& canvas) const;
    // The baseline of the i-th row, counted from 0.
    int row_baseline(std::size_t i) const { return y - 30 - 25 * static_cast<int>(i); }

    std::shared_ptr<const HighscoreTable> highscore_table;
    int x;
    int y;
    std::vector<std::unique_ptr<TextLabel>> labels;  // in no batch: drawn one by one

    // Space kept between a row's name and its score.
    static constexpr int NAME_SCORE_GAP = 10;

private:
    void fit_names(Canvas& canvas) const;
};

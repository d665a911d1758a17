#pragma once

#include "platform/text/text_label.h"

// The score label; it holds the score, and its owner sets the text after changing it.
class ScoreDrawer : public TextLabel {
public:
    explicit ScoreDrawer(int count_points_text = 0, float x = 0, float y = 0, int font_size = 30,
                         DrawBatch* batch = nullptr);

    int points;
};

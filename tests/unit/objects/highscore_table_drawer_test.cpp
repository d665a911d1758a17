/*
 * Checks the labels that make up the score listing: a title first, then a name label and a score
 * label for each row. The fixture sets a service reply, HighscoreTable loads it, and the drawer
 * builds its labels from that table once, on construction. Most tests read the label fields; the
 * last one draws to the canvas and looks at pixels, because fitting a name beside its score
 * depends on measured text.
 */
#include "objects/highscore_table_drawer.h"

#include <gtest/gtest.h>

#include "platform/draw/canvas.h"
#include "scores_screen_fixture.h"

namespace {

struct Expected {
    std::string text;
    std::string font;
    int size;
    HAlign anchor;
    float x;
    float y;
};

// Baseline, white and no batch hold for every label and are fixed here; only what varies comes in
// through Expected. The text is added to each message to tell which label failed.
void expect_label(const TextLabel& label, const Expected& e) {
    EXPECT_EQ(label.text, e.text);
    EXPECT_EQ(label.style.font_name, e.font) << e.text;
    EXPECT_EQ(label.style.font_size, e.size) << e.text;
    EXPECT_EQ(label.style.anchor_x, e.anchor) << e.text;
    EXPECT_EQ(label.style.anchor_y, VAlign::Baseline) << e.text;
    EXPECT_EQ(label.style.color, (Color{255, 255, 255, 255})) << e.text;
    EXPECT_EQ(label.x, e.x) << e.text;
    EXPECT_EQ(label.y, e.y) << e.text;
    EXPECT_EQ(label.batch(), nullptr) << e.text;
}

class HighscoreTableDrawerTest : public ScoresScreenTest {
protected:
    std::shared_ptr<HighscoreTable> table_of(const std::string& scores_json) {
        // The reply is put in place before table_fill() asks for it, and settle() runs before the
        // table is handed out, so that the tests get it with its rows loaded.
        service.set_scores_reply(200, R"({"scores": )" + scores_json + "}");
        auto table = HighscoreTable::create(service.api_url(), 10, hooks);
        table->table_fill();
        table->settle();
        return table;
    }
    ExitHooks hooks;
};

TEST_F(HighscoreTableDrawerTest, TitleThenRankAndNameLeftAndScoreRight) {
    // Everything is offset from the given 250, 500. The title is centred 120 to the right, names
    // start at +10 and scores end at +220. The first row is 30 below the title and each further
    // row 25 lower, so 470 and then 445.
    HighscoreTableDrawer drawer(table_of(R"([{"player": "Ann", "score": 70}, {"player": "", "score": 5}])"), 250, 500);
    ASSERT_EQ(drawer.labels.size(), 5u);
    expect_label(*drawer.labels[0], {"ТАБЛИЦА РЕКОРДОВ:", "Comics Sans", 16, HAlign::Center, 370, 500});
    expect_label(*drawer.labels[1], {"1. Ann", "Arial", 12, HAlign::Left, 260, 470});
    expect_label(*drawer.labels[2], {"70", "Arial", 12, HAlign::Right, 470, 470});
    expect_label(*drawer.labels[3], {"2. ", "Arial", 12, HAlign::Left, 260, 445});
    expect_label(*drawer.labels[4], {"5", "Arial", 12, HAlign::Right, 470, 445});
}

TEST_F(HighscoreTableDrawerTest, TenRowsEndOnBaseline245WithDefaultsAt20And300) {
    std::string rows = "[";
    // The scores fall from row to row, so the rows arrive in ranked order and the tenth is the one
    // with -9.
    for (int i = 0; i < 10; ++i) rows += (i ? "," : "") + std::string(R"({"player": "P", "score": -)") + std::to_string(i) + "}";
    const auto table = table_of(rows + "]");
    HighscoreTableDrawer placed(table, 250, 500);
    ASSERT_EQ(placed.labels.size(), 21u);
    // After the title at index 0 each row takes two labels, so row ten has its name at 1 + 2 * 9 =
    // 19. Its baseline is 500 - 30 - 9 * 25 = 245.
    EXPECT_EQ(placed.labels[19]->text, "10. P");
    EXPECT_EQ(placed.labels[19]->y, 245);
    EXPECT_EQ(placed.labels[20]->text, "-9");

    HighscoreTableDrawer defaults(table);
    EXPECT_EQ(defaults.labels[0]->x, 140);
    EXPECT_EQ(defaults.labels[0]->y, 300);
    EXPECT_EQ(defaults.labels[1]->x, 30);
    EXPECT_EQ(defaults.labels[1]->y, 270);
    EXPECT_EQ(defaults.labels[2]->x, 240);
}

TEST_F(HighscoreTableDrawerTest, AnEmptyTableShowsTheTitleAlone) {
    HighscoreTableDrawer drawer(table_of("[]"), 250, 500);
    ASSERT_EQ(drawer.labels.size(), 1u);
    // Nothing is checked after this call; it is here to show that a listing without rows can be
    // drawn.
    drawer.draw(app().canvas());
}

// The listing shows the table as it was loaded; later changes do not reach it.
TEST_F(HighscoreTableDrawerTest, BuiltOnce) {
    const auto table = table_of(R"([{"player": "Ann", "score": 70}])");
    HighscoreTableDrawer drawer(table, 250, 500);
    table->table.push_back({"Bob", 1});
    EXPECT_EQ(drawer.labels.size(), 3u);
}

}  // namespace

// A name never runs into its score: it ends, cut if need be, a gap before the score begins.
TEST_F(HighscoreTableDrawerTest, NamesStopBeforeTheirScore) {
    // Both long names are far wider than the listing, one in single-byte letters and one in
    // three-byte ones. The first is paired with the largest signed 64-bit number, whose 19 digits
    // leave the name little room.
    const std::string long_latin(100000, 'W');
    std::string long_cjk;
    for (int i = 0; i < 30000; ++i) long_cjk += "名";
    const auto table = table_of(R"([{"player": ")" + long_latin + R"(", "score": 9223372036854775807},
                                    {"player": ")" + long_cjk + R"(", "score": 70},
                                    {"player": "Ann", "score": 5}])");
    HighscoreTableDrawer drawer(table, 250, 500);
    Canvas& canvas = app().canvas();
    canvas.clear();
    drawer.draw(canvas);
    // Names sit at the odd indexes, each with its score right after it; starting at 1 skips the
    // title.
    for (std::size_t row = 1; row < drawer.labels.size(); row += 2) {
        const TextLabel& name = *drawer.labels[row];
        const TextLabel& score = *drawer.labels[row + 1];
        // A score is anchored at its right edge, so its left edge has to be worked out from the
        // measured width.
        const int score_left = static_cast<int>(score.x) - canvas.text_width(score.style, score.text);
        ASSERT_GT(name.max_width, 0) << score.text;
        EXPECT_EQ(static_cast<int>(name.x) + name.max_width, score_left - HighscoreTableDrawer::NAME_SCORE_GAP);
        // The gap before the score stays black across the row's height.
        for (int x = score_left - HighscoreTableDrawer::NAME_SCORE_GAP; x < score_left - 1; ++x) {
            // Runs from 4 pixels under the baseline to 11 above it, so parts of letters that hang
            // down are caught too.
            for (int y = static_cast<int>(name.y) - 4; y < static_cast<int>(name.y) + 12; ++y) {
                ASSERT_EQ(canvas.read_pixel(x, y), (Color{0, 0, 0, 255}))
                    << "row " << score.text << " at " << x << "," << y;
            }
        }
    }
    // Some of the long names is drawn up to the gap.
    const TextLabel& first = *drawer.labels[1];
    // A name that was not drawn at all would also leave the gap black. Finding lit pixels in the
    // last 30 before the gap shows that the name is cut there and not dropped.
    int lit = 0;
    const int name_end = static_cast<int>(first.x) + first.max_width;
    for (int x = name_end - 30; x < name_end; ++x) {
        for (int y = static_cast<int>(first.y); y < static_cast<int>(first.y) + 10; ++y) {
            lit += canvas.read_pixel(x, y) != Color{0, 0, 0, 255};
        }
    }
    EXPECT_GT(lit, 0);
}

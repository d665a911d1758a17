#include "logic/settings.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "temp_dir.h"

TEST(Settings, ReadsWhatItCanAndKeepsTheRestAtItsDefault) {
    struct Case {
        std::string text;
        bool fullscreen;
    };
    const std::vector<Case> cases{
        {R"({"fullscreen": true})", true},
        {R"({"fullscreen": false})", false},
        {R"({"fullscreen": true, "volume": 3})", true},  // members it does not know
        {R"({})", false},
        {R"({"fullscreen": "yes"})", false},  // the wrong type
        {R"({"fullscreen": 1})", false},
        {R"([true])", false},
        {R"({"fullscreen": tr)", false},  // cut short
        {"", false},
        {"\xff\xfe", false},
    };
    for (const Case& c : cases) EXPECT_EQ(parse_settings(c.text).fullscreen, c.fullscreen) << c.text;
}

TEST(Settings, SavedSettingsReadBack) {
    TempDir dir;
    for (bool fullscreen : {true, false}) {
        for (GameMode mode : {GameMode::Classic, GameMode::Hunt}) {
            ASSERT_TRUE(save_settings(dir / SETTINGS_FILE, {fullscreen, mode}));
            EXPECT_EQ(load_settings(dir / SETTINGS_FILE), (Settings{fullscreen, mode}));
        }
    }
}

TEST(Settings, TheModeIsClassicUnlessHuntIsNamed) {
    const std::vector<std::pair<std::string, GameMode>> cases{
        {R"({"mode": "hunt"})", GameMode::Hunt},
        {R"({"mode": "classic"})", GameMode::Classic},
        {R"({"fullscreen": true, "mode": "hunt"})", GameMode::Hunt},
        {R"({"mode": "Hunt"})", GameMode::Classic},  // names are exact
        {R"({"mode": "nightmare"})", GameMode::Classic},
        {R"({"mode": 1})", GameMode::Classic},
        {R"({})", GameMode::Classic},
    };
    for (const auto& [text, mode] : cases) EXPECT_EQ(parse_settings(text).mode, mode) << text;
}

TEST(Settings, AMissingOrUnreadableFileGivesTheDefaults) {
    TempDir dir;
    EXPECT_EQ(load_settings(dir / SETTINGS_FILE), Settings{});
    std::filesystem::create_directory(dir / "folder");
    EXPECT_EQ(load_settings(dir / "folder"), Settings{});
    ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
    EXPECT_EQ(load_settings(dir / "fifo"), Settings{}) << "refused at once, never waited on";
    dir.write("big", std::string(100 << 10, ' ') + R"({"fullscreen": true})");
    EXPECT_EQ(load_settings(dir / "big"), Settings{});
}

TEST(Settings, AFailedSaveSaysSoAndLeavesNothing) {
    TempDir dir;
    EXPECT_FALSE(save_settings(dir / "no-such-folder" / SETTINGS_FILE, {true}));
    EXPECT_FALSE(std::filesystem::exists(dir / "no-such-folder"));
}

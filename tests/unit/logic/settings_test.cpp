/*
 * Checks how the settings are read and written, both as JSON text and as a file. parse_settings is
 * given good, odd and damaged text: a value it cannot use leaves that member at its default, and
 * text that does not parse leaves them all there. The file tests go through save_settings and
 * load_settings inside a TempDir, where a load that fails gives the defaults and a save that fails
 * returns false.
 */
#include "logic/settings.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sys/stat.h>

#include "temp_dir.h"

TEST(Settings, ReadsWhatItCanAndKeepsTheRestAtItsDefault) {
    struct Case {
        std::string text;
        bool fullscreen;
    };
    // The default is false, so the rows expecting true are the ones that prove a value was read;
    // the others show a fallback or a plain false.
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
    // All four pairs are saved to the same path, so each save has to replace what the one before
    // it wrote.
    for (bool fullscreen : {true, false}) {
        for (GameMode mode : {GameMode::Classic, GameMode::Hunt}) {
            ASSERT_TRUE(save_settings(dir / SETTINGS_FILE, {.fullscreen = fullscreen, .mode = mode}));
            EXPECT_EQ(load_settings(dir / SETTINGS_FILE), (Settings{.fullscreen = fullscreen, .mode = mode}));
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
    // Nothing ever writes to this FIFO, so a plain blocking open for reading would wait here for
    // good.
    ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
    EXPECT_EQ(load_settings(dir / "fifo"), Settings{}) << "refused at once, never waited on";
    // The 100 << 10 = 102400 spaces are legal JSON whitespace, so read in full this text would
    // turn fullscreen on. Getting the defaults shows that the size alone is refused.
    dir.write("big", std::string(100 << 10, ' ') + R"({"fullscreen": true})");
    EXPECT_EQ(load_settings(dir / "big"), Settings{});
}

TEST(Settings, AFailedSaveSaysSoAndLeavesNothing) {
    TempDir dir;
    EXPECT_FALSE(save_settings(dir / "no-such-folder" / SETTINGS_FILE, {.fullscreen = true}));
    EXPECT_FALSE(std::filesystem::exists(dir / "no-such-folder"));
}

TEST(Settings, EachChoiceReadsBackAndAnythingOddKeepsItsDefault) {
    const Settings defaults;
    Settings chosen;
    // Each value set here differs from its default, so a member lost by settings_text or
    // parse_settings fails the "all of them" case. The mode is left as it is;
    // SavedSettingsReadBack covers it.
    chosen.fullscreen = true;
    chosen.level = "04-rooms";
    chosen.sound = false;
    chosen.volume = 30;
    chosen.keys = {Key::I, Key::K, Key::J, Key::L};
    struct Case {
        const char* name;
        std::string text;
        Settings expected;
    };
    // Applies one change to a copy of the defaults, so a case spells out only what should differ
    // and every other member is still compared.
    const auto with = [&](auto change) {
        Settings settings = defaults;
        change(settings);
        return settings;
    };
    // Volume counts as valid from 0 to 100. When up asks for S, which down holds by default, the
    // two swap and down gets W, so no two directions share a key. The damaged text has a good
    // level before the break, yet not even that is kept.
    const std::vector<Case> cases{
        {"a file from before these choices", R"({"fullscreen": true})", with([](Settings& s) { s.fullscreen = true; })},
        {"all of them", settings_text(chosen), chosen},
        {"a level of no file is kept here; the game checks it", R"({"level": "99-nowhere"})",
         with([](Settings& s) { s.level = "99-nowhere"; })},
        {"a level that is a path", R"({"level": "../../etc/passwd"})", defaults},
        {"a level of the wrong type", R"({"level": 4})", defaults},
        {"volume out of range", R"({"volume": 101})", defaults},
        {"volume below range", R"({"volume": -1})", defaults},
        {"volume not whole", R"({"volume": 50.5})", defaults},
        {"volume zero", R"({"volume": 0})", with([](Settings& s) { s.volume = 0; })},
        {"sound of the wrong type", R"({"sound": "off"})", defaults},
        {"keys not an object", R"({"keys": ["I"]})", defaults},
        {"one key, the rest as they were", R"({"keys": {"up": "I"}})", with([](Settings& s) { s.keys.up = Key::I; })},
        {"a key that pauses or is no letter", R"({"keys": {"up": "P", "down": "Up", "left": 7}})", defaults},
        {"two directions on one key", R"({"keys": {"up": "S"}})",
         with([](Settings& s) { s.keys = {Key::S, Key::W, Key::A, Key::D}; })},
        {"damaged", R"({"level": "02-spiral", "sound": fal)", defaults},
    };
    for (const Case& c : cases) EXPECT_EQ(parse_settings(c.text), c.expected) << c.name;
}

TEST(Settings, TheFileNamesEveryChoice) {
    // Comparing parsed JSON leaves member order and spacing free, but a missing, extra or changed
    // member fails.
    const auto json = nlohmann::json::parse(settings_text({}));
    EXPECT_EQ(json, nlohmann::json::parse(R"({"fullscreen": false, "level": "01-classic", "sound": true, "volume": 100,
                                             "keys": {"up": "W", "down": "S", "left": "A", "right": "D"},
                                             "mode": "classic"})"));
}

/*
 * Runs a ResourceManager against throwaway directories and checks the lines it prints and the
 * pictures it returns. Most tests lay out files under a temporary base named by NOMNIK_ROOT, then
 * construct the manager, which changes the working directory and prints its survey, and only then
 * start capturing, so that the captured lines belong to the load alone. Two parameterised suites
 * cover where a picture is looked for and which files are refused. The last cases need a process
 * in which no locator exists yet, so they run in a child and report through its exit code.
 */
#include "resource_manager.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app_fixture.h"
#include "application.h"
#include "build_paths.h"
#include "capture_stdout.h"
#include "game_root.h"
#include "platform/files/packaging.h"
#include "png_bytes.h"
#include "scenes/game_scene.h"
#include "temp_dir.h"
#include "unwritten_fifo.h"

namespace fs = std::filesystem;

namespace {

// Built from the checkout root and not from the working directory, which constructing a manager
// changes.
const fs::path SHIPPED_IMAGES = fs::path(CHECKOUT_PROGRAM_ROOT) / "images";
const std::string RED = "red_ghost.png";
const std::string BLUE = "blue_ghost.png";

// A body pixel of the ghost pictures: tells a red copy from a blue one.
Color body_pixel(const Image& image) { return image.pixel(image.width() / 2, image.height() * 3 / 4); }

// A temporary base directory for a locator made directly in the test.
class LocatorTest : public testing::Test {
protected:
    void SetUp() override {
        base.enter();
        // The final 1 overwrites a value left by an earlier test in the same process; without it
        // the locator would keep using that test's directory.
        setenv("NOMNIK_ROOT", base.path().c_str(), 1);
    }

    void copy_image(const std::string& shipped, const std::string& to) const {
        // copy_file does not create folders, so the parents come first. For a plain "x.png" the
        // parent is the base itself, and an existing directory is no error here.
        fs::create_directories((base / to).parent_path());
        // Without copy options an existing target makes this throw, so a layout can fill each
        // place only once.
        fs::copy_file(SHIPPED_IMAGES / shipped, base / to);
    }

    // Lines with "{base}" replaced; a line ending in "*" matches any line with that prefix.
    std::vector<std::string> expand(const std::vector<std::string>& lines) const {
        std::vector<std::string> result;
        for (std::string line : lines) {
            // Only the first "{base}" of a line is replaced, and 6 is the length of that marker.
            // The loop variable is a copy, so the expected lines of a case keep their markers.
            if (auto at = line.find("{base}"); at != std::string::npos) line.replace(at, 6, base.path().string());
            result.push_back(line);
        }
        return result;
    }

    static void expect_lines(const std::vector<std::string>& actual, const std::vector<std::string>& expected) {
        // A size mismatch leaves this helper at once, which keeps the loop below from indexing
        // past the end of the shorter list. It does not end the calling test.
        ASSERT_EQ(actual.size(), expected.size()) << testing::PrintToString(actual);
        for (std::size_t i = 0; i < expected.size(); ++i) {
            if (expected[i].ends_with("*")) {
                // Dropping the star leaves the prefix: "   Error loading x.png: *" accepts any
                // line that starts with "   Error loading x.png: ", whatever reason follows.
                EXPECT_TRUE(actual[i].starts_with(expected[i].substr(0, expected[i].size() - 1))) << actual[i];
            } else {
                EXPECT_EQ(actual[i], expected[i]);
            }
        }
    }

    TempDir base;
};

TEST_F(LocatorTest, ConstructionMovesTheWorkingDirectoryAndSurveysTheFolders) {
    // Four files, one more than the survey names, so the expected line must show the full count
    // beside only three names.
    for (const char* name : {"a.png", "b.png", "c.png", "d.png"}) base.write(std::string("images/") + name, "x");
    fs::create_directories(base / "sounds");
    std::vector<std::string> listed;
    // The order of a directory_iterator is unspecified, so the expected names are read from the
    // same folder and not assumed to be alphabetical.
    for (const auto& entry : fs::directory_iterator(base / "images")) listed.push_back(entry.path().filename());
    TempDir elsewhere;
    // SetUp has already entered the base. Leaving it here is what lets the check on the current
    // path prove that the constructor moved there.
    elsewhere.enter();

    // Here the survey itself is under test, so capturing has to start before the constructor
    // prints it.
    CaptureStdout out;
    ResourceManager manager;

    EXPECT_EQ(manager.base_path, base.path());
    EXPECT_EQ(fs::current_path(), base.path());
    // The base holds images and an empty sounds folder but no config, so the three kinds of survey
    // line appear in one run.
    expect_lines(out.lines(), expand({
                                  "🔧 Development mode. Base path: {base}",
                                  "📁 Changed CWD to: {base}",
                                  "📂 Checking folders:",
                                  "  ✓ images: 4 files, first: ['" + listed[0] + "', '" + listed[1] + "', '" +
                                      listed[2] + "']",
                                  "  ✓ sounds: 0 files, first: []",
                                  "  ✗ config: NOT FOUND",
                              }));
}

// Started by the package's launcher, the unpack directory is the base, not the program root.
TEST_F(LocatorTest, PackagedRunTakesTheUnpackDirectoryAsItsBase) {
    TempDir unpacked;
    unpacked.write(UNPACKED_MARKER, "");
    unpacked.write("images/x.png", "x");
    // NOMNIK_ROOT still names the fixture's base, so this test also shows which of the two wins.
    // The slash added here is absent from the expected path, and fs::path treats "dir/" and "dir"
    // as different, so the manager has to drop it.
    setenv(UNPACK_DIR_VARIABLE, (unpacked.path().string() + "/").c_str(), 1);

    CaptureStdout out;
    ResourceManager manager;
    // Cleared before the first check, because a failing ASSERT returns early and would leave the
    // variable set for later tests in this process.
    unsetenv(UNPACK_DIR_VARIABLE);

    EXPECT_EQ(manager.base_path, unpacked.path());
    EXPECT_EQ(fs::current_path(), unpacked.path());
    const auto lines = out.lines();
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[0], "🔧 Packaged mode. Base path: " + unpacked.path().string());
    EXPECT_EQ(lines[1], "📁 Changed CWD to: " + unpacked.path().string());
    EXPECT_EQ(lines[3], "  ✓ images: 1 files, first: ['x.png']");
}

TEST_F(LocatorTest, SurveyOfAFolderWithFewerThanThreeEntriesListsThemAll) {
    base.write("config/fonts.conf", "x");
    CaptureStdout out;
    ResourceManager manager;
    // Config is surveyed last, after images and sounds, so its line is the final one.
    EXPECT_EQ(out.lines().back(), "  ✓ config: 1 files, first: ['fonts.conf']");
}

struct CandidateCase {
    std::string name;
    // The keys are relative to the base directory. The word "garbage" in place of a picture name
    // stands for a text file that no decoder accepts.
    std::map<std::string, std::string> copies;  // where -> which shipped picture
    std::vector<std::string> lines;
    std::string expected_picture;  // empty: the placeholder
};

class LocatorCandidates : public LocatorTest, public testing::WithParamInterface<CandidateCase> {};

TEST_P(LocatorCandidates, LoadsTheFirstCandidateThatExistsAndDecodes) {
    const CandidateCase& c = GetParam();
    for (const auto& [where, picture] : c.copies) {
        if (picture == "garbage") {
            base.write(where, "not a picture");
        } else {
            copy_image(picture, where);
        }
    }
    // Made before capturing starts, so the survey lines stay out of the comparison, and after the
    // files are in place.
    ResourceManager manager;

    CaptureStdout out;
    const Image image = manager.load_image("x.png");

    expect_lines(out.lines(), expand(c.lines));
    // The placeholder is recognised by its size and by its colour at two opposite corners.
    if (c.expected_picture.empty()) {
        EXPECT_EQ(image.width(), 32);
        EXPECT_EQ(image.height(), 32);
        EXPECT_EQ(image.pixel(0, 0), (Color{255, 100, 100, 255}));
        EXPECT_EQ(image.pixel(31, 31), (Color{255, 100, 100, 255}));
    } else {
        // One body pixel is enough, since the cases only have to tell the red picture from the
        // blue one.
        EXPECT_EQ(body_pixel(image), body_pixel(Image::load((SHIPPED_IMAGES / c.expected_picture).string())));
    }
}

// A candidate that does not exist prints nothing, one that fails to decode prints two lines, and
// the first that decodes ends the search. A file in images is found three times: once by its
// relative path and twice under the base, one of those by the walk. That is why the undecodable
// file gives three pairs of lines before the placeholder.
INSTANTIATE_TEST_SUITE_P(
    Layouts, LocatorCandidates,
    testing::Values(
        CandidateCase{"BaseDirectoryBeforeImagesFolder",
                      {{"x.png", RED}, {"images/x.png", BLUE}},
                      {"🖼️ Loading: x.png"},
                      RED},
        CandidateCase{"ImagesFolderByRelativePath", {{"images/x.png", BLUE}}, {"🖼️ Loading: images/x.png"}, BLUE},
        CandidateCase{"WalkFindsAFileInAnotherFolder",
                      {{"art/more/x.png", BLUE}},
                      {"🖼️ Loading: {base}/art/more/x.png"},
                      BLUE},
        CandidateCase{"WalkLooksAtAFoldersOwnFilesBeforeItsSubfolders",
                      {{"art/more/x.png", BLUE}, {"art/x.png", RED}},
                      {"🖼️ Loading: {base}/art/x.png"},
                      RED},
        CandidateCase{"UndecodableFileIsTriedByEveryCandidateThenPlaceholder",
                      {{"images/x.png", "garbage"}},
                      {"🖼️ Loading: images/x.png", "   Error loading images/x.png: *",
                       "🖼️ Loading: {base}/images/x.png", "   Error loading {base}/images/x.png: *",
                       "🖼️ Loading: {base}/images/x.png", "   Error loading {base}/images/x.png: *",
                       "⚠️ Creating placeholder for: x.png"},
                      ""},
        CandidateCase{"UndecodableFileFallsThroughToAGoodOneFurtherOn",
                      {{"x.png", "garbage"}, {"images/x.png", BLUE}},
                      {"🖼️ Loading: x.png", "   Error loading x.png: *", "🖼️ Loading: images/x.png"},
                      BLUE},
        CandidateCase{"MissingImageGivesThePlaceholder", {}, {"⚠️ Creating placeholder for: x.png"}, ""}),
    [](const auto& info) { return info.param.name; });

// Files an attacker with write access to the program root could put in an image's place:
// each is refused before decoding, by every candidate that finds it, and the placeholder
// stands in. Pictures within the bounds still load.
struct HostileImageCase {
    std::string name;
    std::function<void(const fs::path&)> arrange;  // nothing: a FIFO
    std::optional<std::string> error;              // start of the decoder's message; none: it loads
    // Three is the relative path, the path under the base and the walk. The walk passes over
    // directories, so the Directory case sets 2; a FIFO is still found by all three.
    int candidates_finding_it = 3;
};

class HostileImage : public LocatorTest, public testing::WithParamInterface<HostileImageCase> {};

TEST_P(HostileImage, IsRefusedWithItsLineAndThePlaceholder) {
    const HostileImageCase& c = GetParam();
    const fs::path path = base / "images/x.png";
    fs::create_directories(path.parent_path());
    // Declared outside the branch so that the FIFO's owner lives until the load and the checks are
    // over.
    std::optional<UnwrittenFifo> fifo;
    if (c.arrange) {
        c.arrange(path);
    } else {
        // Opening a FIFO for reading can block until something opens it for writing, so the file
        // type has to be checked before an ordinary open.
        fifo.emplace(path);
    }
    ResourceManager manager;

    CaptureStdout out;
    const Image image = manager.load_image("x.png");

    // A case without an error must load from the first candidate, hence the single line. Its
    // picture is 1024 pixels wide, so a width other than 32 rules out the placeholder.
    if (!c.error) {
        expect_lines(out.lines(), {"🖼️ Loading: images/x.png"});
        EXPECT_NE(image.width(), 32);
        return;
    }
    std::vector<std::string> lines;
    for (const std::string shown : {"images/x.png", "{base}/images/x.png", "{base}/images/x.png"}) {
        // Each candidate adds two lines, so half the size is the number of candidates done. With a
        // count of 2 the loop stops when four lines are in the list, before the third path.
        if (lines.size() / 2 == static_cast<std::size_t>(c.candidates_finding_it)) break;
        lines.push_back("🖼️ Loading: " + shown);
        // The star turns the message into a prefix. An empty error therefore accepts whatever the
        // decoder says.
        lines.push_back("   Error loading " + shown + ": " + *c.error + "*");
    }
    lines.push_back("⚠️ Creating placeholder for: x.png");
    expect_lines(out.lines(), expand(lines));
    EXPECT_EQ(image.width(), 32);
    EXPECT_EQ(image.pixel(0, 0), (Color{255, 100, 100, 255}));
}

// Binary mode keeps line-end bytes unchanged. The temporary stream closes at the end of the
// statement, so the whole file is on disk before a caller resizes or loads it.
void write_bytes(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// Gives the 54 bytes of a BMP's two headers and no pixel data: 14 bytes up to the pixel offset of
// 54, then a 40-byte block with the size. A negative height marks rows stored from the top down.
std::string bmp_header_only(std::int32_t width, std::int32_t height) {
    // Writes the low byte first: 1025 becomes 01 04 00 00, and -1025, converted to unsigned,
    // becomes FF FB FF FF.
    auto le32 = [](std::uint32_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; };
    return "BM" + le32(0) + le32(0) + le32(54) + le32(40) + le32(width) + le32(height) + std::string(28, '\0');
}

// The size bound is inclusive: 1024 loads, 1025 is refused in either direction, and so is 0. The
// header-only files carry no pixels, so the expected message can come only from reading the
// header. The top-down BMP is reported with its height as a positive 1025.
INSTANTIATE_TEST_SUITE_P(
    Files, HostileImage,
    testing::Values(
        HostileImageCase{"Fifo", nullptr, "Not a regular file: '"},
        HostileImageCase{"Directory", [](const fs::path& path) { fs::create_directories(path); },
                         "[Errno 21] Is a directory: '", 2},
        HostileImageCase{"OverEightMegabytesOnDisk",
                         [](const fs::path& path) {
                             // Starts from a complete one-pixel PNG, so the length is the only
                             // thing wrong with the file.
                             write_bytes(path, png_bytes(1, 1));
                             // Extends the file with zero bytes to 8388609, one more than the
                             // limit in the expected message.
                             fs::resize_file(path, (8 << 20) + 1);
                         },
                         "[Errno 27] File too large (more than 8388608 bytes)"},
        HostileImageCase{"PngOfTwelveThousandPixelsSquare",
                         [](const fs::path& path) { write_bytes(path, png_header_only(12000, 12000)); },
                         "a picture of 12000 x 12000 pixels; at most 1024 x 1024 are read"},
        HostileImageCase{"PngOneRowTooTall", [](const fs::path& path) { write_bytes(path, png_header_only(1, 1025)); },
                         "a picture of 1 x 1025 pixels"},
        HostileImageCase{"PngOfNoPixels", [](const fs::path& path) { write_bytes(path, png_header_only(0, 5)); },
                         "a picture of 0 x 5 pixels"},
        HostileImageCase{"PngAtTheWidthBoundLoads", [](const fs::path& path) { write_bytes(path, png_bytes(1024, 1)); },
                         std::nullopt},
        HostileImageCase{"BmpTooWide", [](const fs::path& path) { write_bytes(path, bmp_header_only(1025, 2)); },
                         "a picture of 1025 x 2 pixels"},
        HostileImageCase{"BmpStoredTopDownTooTall",
                         [](const fs::path& path) { write_bytes(path, bmp_header_only(2, -1025)); },
                         "a picture of 2 x 1025 pixels"},
        HostileImageCase{"TruncatedAfterTheHeader",
                         [](const fs::path& path) { write_bytes(path, png_bytes(8, 8).substr(0, 40)); },
                         ""},  // the decoder's own message
        HostileImageCase{"OtherFormat", [](const fs::path& path) { write_bytes(path, "GIF89a\x10\x00\x10\x00"); },
                         "not a PNG or BMP image"},
        HostileImageCase{"ZeroBytes", [](const fs::path& path) { write_bytes(path, ""); }, "not a PNG or BMP image"}),
    [](const auto& info) { return info.param.name; });

TEST_F(LocatorTest, AbsolutePathIsLoadedDirectly) {
    copy_image(BLUE, "elsewhere/pic.png");
    ResourceManager manager;
    const std::string path = (base / "elsewhere/pic.png").string();

    CaptureStdout out;
    const Image image = manager.load_image(path);

    // An absolute path gets its own wording and a single line, with no search through the
    // candidates.
    expect_lines(out.lines(), {"🖼️ Loading absolute: " + path});
    EXPECT_EQ(body_pixel(image), body_pixel(Image::load((SHIPPED_IMAGES / BLUE).string())));
}

TEST_F(LocatorTest, EveryRequestSearchesAndPrintsAnew) {
    copy_image(RED, "images/x.png");
    ResourceManager manager;
    CaptureStdout out;
    manager.load_image("x.png");
    manager.load_image("x.png");
    expect_lines(out.lines(), {"🖼️ Loading: images/x.png", "🖼️ Loading: images/x.png"});
}

// The search and its lines stay; only the decode of an unchanged file is skipped.
TEST_F(LocatorTest, ARepeatedRequestGivesTheSamePicturesUntilTheFileChanges) {
    copy_image(RED, "images/x.png");
    ResourceManager manager;
    CaptureStdout out;
    const Image first = manager.load_image("x.png");
    const Image again = manager.load_image("x.png");
    // Compares whole pixel buffers, since a reused picture must equal a freshly decoded one
    // everywhere.
    EXPECT_EQ(again.pixels(), first.pixels());

    fs::copy_file(SHIPPED_IMAGES / BLUE, base / "images/x.png", fs::copy_options::overwrite_existing);
    // The copy may land within the same clock tick as the old file. Moving the time five seconds
    // on makes the change visible to a check based on modification time.
    fs::last_write_time(base / "images/x.png", fs::last_write_time(base / "images/x.png") + std::chrono::seconds(5));
    const Image changed = manager.load_image("x.png");
    EXPECT_EQ(body_pixel(changed), body_pixel(Image::load((SHIPPED_IMAGES / BLUE).string())));
    expect_lines(out.lines(), {"🖼️ Loading: images/x.png", "🖼️ Loading: images/x.png", "🖼️ Loading: images/x.png"});
}

TEST_F(LocatorTest, FindFileMatchesWholeFileNamesOnly) {
    fs::create_directories(base / "folder/x.png");  // a directory of that name is no match
    base.write("linked/target/y.png", "x");
    // Gives y.png a second route, link/y.png, so the last check can tell whether the walk follows
    // directory links.
    fs::create_directory_symlink(base / "linked/target", base / "link");
    base.write("deeper/still/x.png", "x");
    ResourceManager manager;

    EXPECT_EQ(manager.find_file("x.png"), base / "deeper/still/x.png");
    // This file exists below deeper, but a name with a folder in it never equals a bare file name.
    EXPECT_EQ(manager.find_file("still/x.png"), std::nullopt);
    EXPECT_EQ(manager.find_file("nothing.png"), std::nullopt);
    // Found through the real folder, never through the link.
    EXPECT_EQ(manager.find_file("y.png"), base / "linked/target/y.png");
}

TEST(LocatorPlaceholder, IsASolidImageOfTheRequestedSize) {
    // Called on the class itself, so no manager is constructed and the working directory stays
    // put.
    const Image image = ResourceManager::create_placeholder(32, 32);
    EXPECT_EQ(image.width(), 32);
    EXPECT_EQ(image.height(), 32);
    EXPECT_EQ(image.pixel(16, 16), (Color{255, 100, 100, 255}));
}

// The locator is made once per process: these cases run in a fresh child process, where
// no image has been requested yet.
class FirstImageRequest : public testing::Test {
protected:
    // The threadsafe style starts the test program afresh for the child. A plain fork would
    // inherit a locator already made by an earlier test in this process.
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

// Ends in std::exit on every path, as EXPECT_EXIT requires. The verdict travels in the exit code
// because a failed expectation inside the child would not be counted by the parent.
void first_request_moves_the_working_directory_once() {
    TempDir start;
    start.enter();
    GameRoot& root = GameRoot::enter();
    // Puts the process outside the root again, so that a later arrival there can only come from
    // the image request.
    fs::current_path(start.path());

    CaptureStdout out;
    load_image("nomnik-right.png");
    // Taken between the two requests, so the move is credited to the first one.
    const fs::path after_first = fs::current_path();
    load_image("nomnik-right.png");
    const auto lines = out.lines();

    const bool moved = after_first == root.path() && get_resource_manager().base_path == root.path();
    const bool surveyed_once = std::count(lines.begin(), lines.end(), "📂 Checking folders:") == 1;
    std::exit(moved && surveyed_once ? 0 : 1);
}

TEST_F(FirstImageRequest, MovesTheWorkingDirectoryOnceAndSurveysOnce) {
    EXPECT_EXIT(first_request_moves_the_working_directory_once(), testing::ExitedWithCode(0), "");
}

// Started outside its base directory, the first game reads its level in the start
// directory (none there), restarts at its first redraw, and the next game reads the level
// of the base directory.
void first_game_reads_its_level_before_the_locator_exists() {
    GameRoot& root = GameRoot::enter();
    root.write_level("0000\n0000\n");
    TempDir start;
    // Entered after the level is written to the root, so the start directory has no logic/field of
    // its own.
    start.enter();
    AppDriver driver;

    CaptureStdout out;
    driver.app->scene_activate("game");
    // Read before the tick, which replaces this scene with the next game.
    const bool first_empty = driver.scene<GameScene>()->field_data.empty();
    // Already true after activation: the level was looked for first, and the images requested
    // afterwards moved the directory.
    const bool moved = fs::current_path() == root.path();
    driver.tick();
    const auto* second = driver.scene<GameScene>();
    // Two rows identify the level written above, and the pointer is tested first because the
    // current scene may not be a game.
    const bool second_full = second && second->field_data.size() == 2;
    const bool reported = out.text().find("Файл logic/field не найден!") != std::string::npos;
    // std::exit does not destroy local objects, so the application is torn down explicitly before
    // the process ends.
    driver.app.reset();
    std::exit(first_empty && moved && second_full && reported ? 0 : 1);
}

TEST_F(FirstImageRequest, FirstGameReadsItsLevelInTheStartDirectory) {
    EXPECT_EXIT(first_game_reads_its_level_before_the_locator_exists(), testing::ExitedWithCode(0), "");
}

}  // namespace

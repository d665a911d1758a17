/*
 * These tests pin down how the program decides which folder it runs from. The first group feeds
 * announced paths to unpack_directory_announced() and then reads the same answer through the
 * environment with unpack_directory(). The second builds a small install tree and checks where
 * installed_program_root() lands, and the last checks that NOMNIK_ROOT overrides program_root().
 * Environment variables belong to the whole process, so the tests that set them also unset them.
 */
#include "platform/files/packaging.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "build_paths.h"
#include "platform/files/paths.h"
#include "temp_dir.h"

namespace fs = std::filesystem;

namespace {

// How the variable names the folder, and what the folder holds.
struct AnnouncementCase {
    std::string name;
    std::optional<std::string> announced;  // "{dir}" stands for the temporary folder
    bool marker;                           // the launcher's marker file is in the folder
    bool marker_is_folder;                 // a folder of the marker's name instead
    std::optional<std::string> expected;   // "{dir}" as above; nothing: development mode
};

// Replaces the first "{dir}" only; 5 is the length of that placeholder. Text without it comes back
// unchanged, so "nomnik" stays a relative path.
std::string expand(std::string text, const fs::path& dir) {
    if (auto at = text.find("{dir}"); at != std::string::npos) text.replace(at, 5, dir.string());
    return text;
}

class PackagedModeRecognition : public testing::TestWithParam<AnnouncementCase> {};

TEST_P(PackagedModeRecognition, NeedsTheLaunchersVariableAndItsMarker) {
    const AnnouncementCase& c = GetParam();
    TempDir dir;
    if (c.marker) dir.write(UNPACKED_MARKER, "");
    if (c.marker_is_folder) fs::create_directory(dir / UNPACKED_MARKER);
    // An absent variable must stay nullopt rather than become an empty string, since the two are
    // different inputs.
    std::optional<std::string> announced;
    if (c.announced) announced = expand(*c.announced, dir.path());

    const auto found = unpack_directory_announced(announced);

    if (c.expected) {
        ASSERT_TRUE(found.has_value());
        // Paths compare element by element, so a trailing separator left in place would fail here.
        // For a folder /tmp/a, the announced "/tmp/a/./" has to come back as "/tmp/a".
        EXPECT_EQ(*found, fs::path(expand(*c.expected, dir.path())));
    } else {
        EXPECT_FALSE(found.has_value()) << found->string();
    }
}

// In MissingFolder the marker lies in the temporary folder while the announced path is its absent
// child "gone", so a marker in the parent does not count.
INSTANTIATE_TEST_SUITE_P(
    Cases, PackagedModeRecognition,
    testing::Values(AnnouncementCase{"NoVariable", std::nullopt, true, false, std::nullopt},
                    AnnouncementCase{"FolderWithMarker", "{dir}", true, false, "{dir}"},
                    AnnouncementCase{"TrailingSeparatorsAndDotsAreDropped", "{dir}/./", true, false, "{dir}"},
                    AnnouncementCase{"FolderWithoutMarker", "{dir}", false, false, std::nullopt},
                    AnnouncementCase{"MarkerThatIsAFolder", "{dir}", false, true, std::nullopt},
                    AnnouncementCase{"MissingFolder", "{dir}/gone", true, false, std::nullopt},
                    AnnouncementCase{"RelativePath", "nomnik", true, false, std::nullopt}),
    [](const auto& info) { return info.param.name; });

TEST(PackagedMode, IsReadFromTheEnvironment) {
    TempDir dir;
    dir.write(UNPACKED_MARKER, "");
    setenv(UNPACK_DIR_VARIABLE, dir.path().c_str(), 1);
    EXPECT_EQ(unpack_directory(), dir.path());
    // A variable set to nothing must give the same answer as one that is not set, which the last
    // check covers.
    setenv(UNPACK_DIR_VARIABLE, "", 1);
    EXPECT_EQ(unpack_directory(), std::nullopt);
    unsetenv(UNPACK_DIR_VARIABLE);
    EXPECT_EQ(unpack_directory(), std::nullopt);
}

// The way to the program root written beside the executable, and the root it gives.
struct RootPointerCase {
    std::string name;
    std::optional<std::string> pointer;  // the file's contents; nothing: no file
    std::optional<std::string> expected;  // relative to the executable's folder's parent
};

class InstalledProgramRoot : public testing::TestWithParam<RootPointerCase> {};

TEST_P(InstalledProgramRoot, FollowsThePointerBesideTheExecutable) {
    const RootPointerCase& c = GetParam();
    TempDir tree;
    const fs::path bin = tree / "lib/nomnik";
    fs::create_directories(bin);
    if (c.pointer) tree.write(std::string("lib/nomnik/") + ROOT_POINTER_FILE, *c.pointer);

    const auto root = installed_program_root(bin);

    if (c.expected) {
        // The pointer is relative to lib/nomnik but the expectation is relative to lib, hence one
        // "../" fewer. "../../share/games/nomnik" and "../share/games/nomnik" both end at
        // share/games/nomnik in the tree, and normal_directory() makes the two spellings
        // comparable.
        EXPECT_EQ(root, normal_directory(tree / "lib" / *c.expected));
    } else {
        EXPECT_EQ(root, std::nullopt);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, InstalledProgramRoot,
    testing::Values(RootPointerCase{"NoPointerMeansACheckoutBuild", std::nullopt, std::nullopt},
                    RootPointerCase{"EmptyPointerIsIgnored", "", std::nullopt},
                    RootPointerCase{"SameFolder", ".\n", "nomnik"},
                    RootPointerCase{"SiblingTree", "../../share/games/nomnik\n", "../share/games/nomnik"},
                    RootPointerCase{"OnlyTheFirstLineCounts", "../data\nignored\n", "data"}),
    [](const auto& info) { return info.param.name; });

TEST(ProgramRoot, TheVariableForTestsWinsAndACheckoutBuildUsesItsSources) {
    // The test binary lives in a build tree: no pointer file beside it.
    unsetenv("NOMNIK_ROOT");
    EXPECT_EQ(program_root(), fs::path(CHECKOUT_PROGRAM_ROOT));
    setenv("NOMNIK_ROOT", "/some/copy", 1);
    EXPECT_EQ(program_root(), fs::path("/some/copy"));
    unsetenv("NOMNIK_ROOT");
}

}  // namespace

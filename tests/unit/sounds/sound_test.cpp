/*
 * Checks where a Sound looks for its clip, which lines it prints on the way, and when it starts a
 * playback. The fixtures lay out temporary directories and point environment variables at them
 * before a Sound is built, because building one runs the whole search. A CaptureStdout made just
 * before the Sound collects the lines to compare, and `sound.sound` is empty when no place gave a
 * usable clip. The playback tests use the output switch and the count of running playbacks, which
 * are static and so carry over from one test to the next.
 */
#include "sounds/logic/sound.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <thread>

#include "build_paths.h"
#include "capture_stdout.h"
#include "platform/files/packaging.h"
#include "temp_dir.h"
#include "unwritten_fifo.h"
#include "wav_bytes.h"

namespace {

// A program root and a separate working directory, each of which may hold clips.
struct SoundSearch : testing::Test {
    // Two directories, so that a clip placed in one can't be found through the other and the
    // printed path tells them apart.
    TempDir root;
    TempDir cwd;

    SoundSearch() {
        // The last argument overwrites a value inherited from the shell, so a developer's own
        // setting can't leak into the tests.
        setenv("NOMNIK_ROOT", root.path().c_str(), 1);
        cwd.enter();
    }
    // This body runs before `cwd` and `root` are destroyed, so the variable is gone before the
    // directory object it refers to.
    ~SoundSearch() override { unsetenv("NOMNIK_ROOT"); }

    std::string in_root(const std::string& name) const { return (root / "sounds" / name).string(); }
    std::string in_cwd(const std::string& name) const { return (cwd / "sounds" / name).string(); }
};

TEST_F(SoundSearch, TheProgramRootComesFirst) {
    // Both places hold a good clip, so only the printed path shows which one won. The name is
    // given with its `sounds/` prefix, which the expected lines no longer carry.
    root.write("sounds/clip.wav", wav_bytes());
    cwd.write("sounds/clip.wav", wav_bytes());
    CaptureStdout console;
    const Sound sound("sounds/clip.wav");
    EXPECT_TRUE(sound.sound.has_value());
    EXPECT_EQ(console.lines(),
              (std::vector<std::string>{"🔊 Звук: clip.wav", "   ✅ Нашел в папке проекта: " + in_root("clip.wav")}));
}

TEST_F(SoundSearch, WithoutARootSoundsFolderTheWorkingDirectoryIsTried) {
    // Nothing is written under `root`, so it has no `sounds` folder at all; the search has to pass
    // over it without printing an error line.
    cwd.write("sounds/clip.wav", wav_bytes());
    CaptureStdout console;
    const Sound sound("clip.wav");
    EXPECT_TRUE(sound.sound.has_value());
    EXPECT_EQ(console.lines(),
              (std::vector<std::string>{"🔊 Звук: clip.wav", "   ✅ Нашел в CWD: " + in_cwd("clip.wav")}));
}

TEST_F(SoundSearch, TheNameItselfComesLast) {
    // The clip lies directly in the working directory, not in its `sounds` folder, so only the
    // bare relative name leads to it.
    cwd.write("clip.wav", wav_bytes());
    CaptureStdout console;
    const Sound sound("clip.wav");
    EXPECT_TRUE(sound.sound.has_value());
    EXPECT_EQ(console.lines(), (std::vector<std::string>{"🔊 Звук: clip.wav", "   ✅ Нашел как есть: clip.wav"}));
}

TEST_F(SoundSearch, ADamagedClipInTheRootIsReportedAndTheSearchGoesOn) {
    root.write("sounds/clip.wav", "not a wave");
    cwd.write("sounds/clip.wav", wav_bytes());
    CaptureStdout console;
    const Sound sound("clip.wav");
    EXPECT_TRUE(sound.sound.has_value());
    const auto lines = console.lines();
    // Heading, found in the root, error, found in the working directory. ASSERT leaves the test
    // here if the count differs, so the indexing below stays in range.
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_TRUE(lines[2].starts_with("   ❌ Ошибка: ")) << lines[2];
    EXPECT_EQ(lines[3], "   ✅ Нашел в CWD: " + in_cwd("clip.wav"));
}

TEST_F(SoundSearch, DamagedClipsInTheWorkingDirectoryFailSilentlyThenNotFound) {
    // The root's `sounds` folder exists but is empty, unlike in the test above where the folder
    // itself is absent.
    std::filesystem::create_directories(root / "sounds");
    cwd.write("sounds/clip.wav", "junk");
    cwd.write("clip.wav", "junk");
    CaptureStdout console;
    const Sound sound("clip.wav");
    EXPECT_FALSE(sound.sound.has_value());
    // Each damaged copy still gets its "found" line, since that is printed before loading is known
    // to fail. No error line follows here, whereas a damaged clip in the root gets one.
    EXPECT_EQ(console.lines(), (std::vector<std::string>{
                                   "🔊 Звук: clip.wav",
                                   "   ✅ Нашел в CWD: " + in_cwd("clip.wav"),
                                   "   ✅ Нашел как есть: clip.wav",
                                   "   ⚠️ Файл не найден: clip.wav",
                                   "     Искал в: " + (root / "sounds").string() + ", " + in_cwd("clip.wav"),
                               }));
}

// A run started by the package's launcher: the unpack directory is searched first.
struct PackagedSoundSearch : SoundSearch {
    TempDir unpacked;

    // The base constructor has already run, so the root and the working directory are set up as in
    // the plain fixture and the unpack directory is added to them.
    PackagedSoundSearch() {
        unpacked.write(UNPACKED_MARKER, "");
        setenv(UNPACK_DIR_VARIABLE, unpacked.path().c_str(), 1);
    }
    ~PackagedSoundSearch() override { unsetenv(UNPACK_DIR_VARIABLE); }

    std::string in_unpacked(const std::string& name) const { return (unpacked / "sounds" / name).string(); }
};

TEST_F(PackagedSoundSearch, TheUnpackDirectoryComesBeforeTheProgramRoot) {
    unpacked.write("sounds/clip.wav", wav_bytes());
    root.write("sounds/clip.wav", wav_bytes());
    CaptureStdout console;
    const Sound sound("sounds/clip.wav");
    EXPECT_TRUE(sound.sound.has_value());
    EXPECT_EQ(console.lines(), (std::vector<std::string>{
                                   "🔊 Звук: clip.wav",
                                   "   Packaged mode. Base: " + unpacked.path().string(),
                                   "   ✅ Нашел в Packaged: " + in_unpacked("clip.wav"),
                               }));
}

TEST_F(PackagedSoundSearch, ADamagedClipInTheUnpackDirectoryIsReportedThenTheRootIsTried) {
    // The bytes are no wave file, so the clip is found but can't be loaded; the good copy in the
    // root must then be taken.
    unpacked.write("sounds/clip.wav", "not a wave");
    root.write("sounds/clip.wav", wav_bytes());
    CaptureStdout console;
    const Sound sound("clip.wav");
    EXPECT_TRUE(sound.sound.has_value());
    const auto lines = console.lines();
    ASSERT_EQ(lines.size(), 5u) << testing::PrintToString(lines);
    EXPECT_EQ(lines[2], "   ✅ Нашел в Packaged: " + in_unpacked("clip.wav"));
    // The error line of the unpack directory is worded differently from the root's, so the two
    // prefixes must not be merged.
    EXPECT_TRUE(lines[3].starts_with("   ❌ Ошибка загрузки: ")) << lines[3];
    EXPECT_EQ(lines[4], "   ✅ Нашел в папке проекта: " + in_root("clip.wav"));
}

TEST_F(PackagedSoundSearch, NothingFoundStillNamesTheRootAndTheWorkingDirectory) {
    // No directory holds a clip. The unpack directory shows up in the "Base" line only; the
    // closing list names the root and the working directory.
    CaptureStdout console;
    const Sound sound("clip.wav");
    EXPECT_FALSE(sound.sound.has_value());
    EXPECT_EQ(console.lines(), (std::vector<std::string>{
                                   "🔊 Звук: clip.wav",
                                   "   Packaged mode. Base: " + unpacked.path().string(),
                                   "   ⚠️ Файл не найден: clip.wav",
                                   "     Искал в: " + (root / "sounds").string() + ", " + in_cwd("clip.wav"),
                               }));
}

// Files an attacker with write access to the program root could put in a clip's place:
// each is refused at once with the clip's error line, and the game goes on silent.
struct HostileClipCase {
    const char* name;
    // Takes the full path of the clip, whose parent folder already exists when it is called.
    std::function<void(const std::filesystem::path&)> arrange;  // nothing: a FIFO
    std::string error;                                          // start of the message
};

class HostileClip : public SoundSearch, public testing::WithParamInterface<HostileClipCase> {};

TEST_P(HostileClip, IsRefusedWithItsLineAndTheClipIsSilent) {
    const std::filesystem::path path = in_root("clip.wav");
    // The arrange functions open or create the path itself, and an output stream doesn't create
    // parent folders.
    std::filesystem::create_directories(path.parent_path());
    // Declared at test scope, so a FIFO made below lasts until the test ends, through both the
    // search and the call to play().
    std::optional<UnwrittenFifo> fifo;
    // An empty std::function is false, so the case built with nullptr goes to the FIFO branch.
    if (GetParam().arrange) {
        GetParam().arrange(path);
    } else {
        fifo.emplace(path);
    }
    CaptureStdout console;
    const Sound sound("clip.wav");
    EXPECT_FALSE(sound.sound.has_value());
    const auto lines = console.lines();
    // Heading, found, error, not found, and the list of places searched; the last one is counted
    // but its text isn't compared.
    ASSERT_EQ(lines.size(), 5u) << testing::PrintToString(lines);
    EXPECT_EQ(lines[1], "   ✅ Нашел в папке проекта: " + path.string());
    // Only the start is compared, as the rest of the message may hold the path or a library's own
    // wording.
    EXPECT_TRUE(lines[2].starts_with("   ❌ Ошибка: " + GetParam().error)) << lines[2];
    EXPECT_EQ(lines[3], "   ⚠️ Файл не найден: clip.wav");
    // No expectation follows: the check is that playing a Sound without a clip returns normally.
    sound.play();
}

void write_bytes(const std::filesystem::path& path, const std::string& bytes) {
    // The temporary stream is closed at the end of this statement, so the bytes are in the file
    // before a caller goes on to resize it. Binary mode keeps them unchanged.
    std::ofstream(path, std::ios::binary) << bytes;
}

// The last argument turns each case's `name` into the end of the test name, so names must be
// unique and made of letters, digits or underscores, as GoogleTest requires.
INSTANTIATE_TEST_SUITE_P(
    Files, HostileClip,
    testing::Values(
        HostileClipCase{"Fifo", nullptr, "Not a regular file: '"},
        HostileClipCase{"Directory", [](const auto& path) { std::filesystem::create_directories(path); },
                        "[Errno 21] Is a directory: '"},
        HostileClipCase{"OverSixteenMegabytes",
                        [](const auto& path) {
                            // A valid clip comes first, so that its size is the only thing wrong
                            // with it. The limit is 16 << 20 = 16777216 bytes, and one more is the
                            // smallest size that must be refused.
                            write_bytes(path, wav_bytes());
                            std::filesystem::resize_file(path, (16 << 20) + 1);
                        },
                        "[Errno 27] File too large (more than 16777216 bytes)"},
        // 31 samples at 1 Hz: a few bytes that the mixer would stretch to 31 s of audio.
        HostileClipCase{"LongerThanThirtySecondsAsPlayed",
                        [](const auto& path) { write_bytes(path, wav_bytes(31, 1)); },
                        "a clip longer than 30 s as played"},
        HostileClipCase{"TruncatedInTheHeader", [](const auto& path) { write_bytes(path, wav_bytes().substr(0, 20)); },
                        ""},
        HostileClipCase{"ZeroBytes", [](const auto& path) { write_bytes(path, ""); }, ""}),
    [](const auto& info) { return info.param.name; });

TEST_F(SoundSearch, AClipOfThirtySecondsAsPlayedLoads) {
    // 30 * 8000 = 240000 samples last exactly 30 s at 8000 Hz. With the 31 s case above refused,
    // this pins the limit as inclusive.
    root.write("sounds/clip.wav", wav_bytes(30 * 8000));
    CaptureStdout console;
    EXPECT_TRUE(Sound("clip.wav").sound.has_value());
}

TEST_F(SoundSearch, OnlyOneSoundsPrefixIsCut) {
    CaptureStdout console;
    // No such clip exists, and none is needed: the name is cut before the search, so `filename`
    // and the heading show it either way.
    const Sound sound("sounds/sounds/clip.wav");
    EXPECT_EQ(sound.filename, "sounds/clip.wav");
    EXPECT_EQ(console.lines().front(), "🔊 Звук: sounds/clip.wav");
}

TEST_F(SoundSearch, ASilentClipPlaysNothingAndStopIsHarmless) {
    CaptureStdout console;
    const Sound sound("missing.wav");
    // Counted after the search has printed its own lines, so a difference below could only come
    // from play() or stop().
    const std::size_t lines = console.lines().size();
    sound.play();
    sound.stop();
    EXPECT_EQ(console.lines().size(), lines);
}

// Every clip the game plays, from the checkout's own sounds folder, each with the two lines of
// a clip found in the program root.
TEST_F(SoundSearch, EveryShippedClipLoadsFromTheProgramRoot) {
    // Without the recursive option this copies the files lying directly in the folder and leaves
    // out subfolders.
    std::filesystem::copy(std::filesystem::path(CHECKOUT_PROGRAM_ROOT) / "sounds", root / "sounds");
    for (const char* name : {"start_of_game.wav", "game_over.wav", "life_lost.wav", "big_seed.wav", "cherry.wav",
                             "maze_won.wav"}) {
        // A new capture for each clip, so the two expected lines belong to that clip alone.
        CaptureStdout console;
        const Sound sound(std::string("sounds/") + name);
        ASSERT_TRUE(sound.sound.has_value()) << name;
        // Having a clip doesn't yet mean that its conversion has ended, so the result is waited
        // for and checked separately.
        EXPECT_TRUE(sound.sound->wait_until_converted()) << name;
        EXPECT_EQ(console.lines(), (std::vector<std::string>{std::string("🔊 Звук: ") + name,
                                                             "   ✅ Нашел в папке проекта: " + in_root(name)}));
    }
}

// Waits for earlier tests' playbacks to end (the clips are a few seconds long at most).
bool silence_within(std::chrono::seconds limit) {
    // A steady clock isn't moved by changes of the system time. The count is read before the
    // deadline, so silence that is already there gives true even with a limit of zero.
    const auto until = std::chrono::steady_clock::now() + limit;
    while (AudioClip::playbacks_running() > 0) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

TEST_F(SoundSearch, TheSoundSwitchSilencesEveryClipAndTheDeviceGoesWhenSilent) {
    // 800 samples are a tenth of a second at 8000 Hz, so the waits for silence end long before
    // their 10 s limit.
    root.write("sounds/clip.wav", wav_bytes(800));
    CaptureStdout console;
    const Sound sound("clip.wav");
    ASSERT_TRUE(sound.sound && sound.sound->wait_until_converted());
    // The count covers playbacks of the whole process, so the exact 0 and 1 below hold only if
    // nothing is left over from earlier tests.
    ASSERT_TRUE(silence_within(std::chrono::seconds(10)));

    Sound::set_output(false, 100);
    sound.play();
    EXPECT_EQ(AudioClip::playbacks_running(), 0);
    Sound::set_output(true, 100);
    sound.play();
    EXPECT_EQ(AudioClip::playbacks_running(), 1);
    AudioClip::release_device_when_silent();  // still playing: kept
    EXPECT_EQ(AudioClip::playbacks_running(), 1);
    // The release above came during a playback and must have changed nothing. Once silence is
    // reached, the same call can let the device go, and the next play() has to work all the same.
    ASSERT_TRUE(silence_within(std::chrono::seconds(10)));
    AudioClip::release_device_when_silent();
    sound.play();  // opens the device again
    EXPECT_EQ(AudioClip::playbacks_running(), 1);
}

}  // namespace

namespace {

TEST_F(SoundSearch, SoundOffOrVolumeZeroStartsNoPlayback) {
    // 40000 samples, 5 s at 8000 Hz: long enough that a playback is still running when it is
    // counted right after play().
    root.write("sounds/long.wav", wav_bytes(8000 * 5));
    const Sound sound("long.wav");
    ASSERT_TRUE(sound.sound.has_value());
    // Either condition alone is enough for silence: the switch off at full volume, or the switch
    // on at volume 0.
    const std::pair<bool, int> silent[] = {{false, 100}, {true, 0}};
    for (auto [on, volume] : silent) {
        Sound::set_output(on, volume);
        // A clip of an earlier test may still be playing and may end at any moment, so the count
        // may fall but not rise. With 1 before, both 1 and 0 pass.
        const int before = AudioClip::playbacks_running();
        sound.play();
        EXPECT_LE(AudioClip::playbacks_running(), before) << on << " " << volume;
        EXPECT_FALSE(Sound::output_on());
    }
    Sound::set_output(true, 40);
    EXPECT_TRUE(Sound::output_on());
    sound.play();
    // At least one, not exactly one, for the same reason: older playbacks may still be counted.
    EXPECT_GE(AudioClip::playbacks_running(), 1);
    // The setting is static and outlives this test, so it is put back to on at full volume for
    // whatever runs next.
    Sound::set_output(true, 100);
}

}  // namespace

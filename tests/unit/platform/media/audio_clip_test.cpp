/*
 * WAV files are written to a temporary folder and loaded through AudioClip, to check lifetime,
 * reloading, conversion and refusal. Good files must load, play on after their clip is gone, and
 * convert to the length their header implies. Bad ones must throw a runtime_error whose text gives
 * the reason. The two parameterised suites build their files from a WavShape, so a case states
 * only the header fields that matter to it.
 */
#include "platform/media/audio_clip.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>

#include "temp_dir.h"
#include "wav_bytes.h"

namespace {

TEST(AudioClip, APlaybackOutlivesTheClipThatStartedIt) {
    TempDir dir;
    dir.write("long.wav", wav_bytes(8000 * 5));  // five seconds: still playing when checked
    std::optional<AudioClip> clip = AudioClip::load((dir / "long.wav").string());
    clip->play();
    // Destroys the only clip in this test while its sound is still running, so the playback has to
    // keep what it needs by itself.
    clip.reset();
    EXPECT_GE(AudioClip::playbacks_running(), 1);
}

TEST(AudioClip, ADamagedOrMissingFileIsAnErrorWithTheLoadersMessage) {
    TempDir dir;
    dir.write("damaged.wav", "RIFF....WAVEjunk");
    for (const char* name : {"damaged.wav", "missing.wav"}) {
        try {
            AudioClip::load((dir / name).string());
            // Reached only if load() did not throw. ADD_FAILURE records it and lets the loop go on
            // to the next name, where FAIL would leave the test.
            ADD_FAILURE() << name << " loaded";
        } catch (const std::runtime_error& error) {
            EXPECT_STRNE(error.what(), "") << name;
        }
    }
}

// Loads of the same bytes share their samples while one is held; a file that changed
// since must be read and checked anew, never served from what was loaded before.
TEST(AudioClip, AFileThatChangedIsCheckedAnewWhileItsOldSamplesAreStillHeld) {
    TempDir dir;
    dir.write("jingle.wav", wav_bytes(800));
    // Has to stay in scope to the end of the test: it keeps the first samples in memory while the
    // file beneath them changes.
    const AudioClip held = AudioClip::load((dir / "jingle.wav").string());
    EXPECT_NO_THROW(AudioClip::load((dir / "jingle.wav").string()));
    dir.write("jingle.wav", "RIFF....WAVEjunk");
    EXPECT_THROW(AudioClip::load((dir / "jingle.wav").string()), std::runtime_error);
    // With the first bytes back in place, loading must work again, so the refusal in between
    // leaves nothing behind that blocks the path.
    dir.write("jingle.wav", wav_bytes(800));
    EXPECT_NO_THROW(AudioClip::load((dir / "jingle.wav").string()).play());
}

// Clips inside the size bounds, at extreme rates: each converts once to its length as played.
struct RateCase {
    std::string name;
    WavShape shape;
};

class ClipRates : public testing::TestWithParam<RateCase> {};

TEST_P(ClipRates, ConvertToTheirLengthAsPlayed) {
    const WavShape& shape = GetParam().shape;
    TempDir dir;
    dir.write("x.wav", wav_file(shape));
    const AudioClip clip = AudioClip::load((dir / "x.wav").string());
    // The length is checked only after conversion has succeeded, hence ASSERT rather than EXPECT.
    ASSERT_TRUE(clip.wait_until_converted());
    // Bytes divided by the size of a frame give whole frames, and frames divided by the rate give
    // seconds. For the stereo case a frame is 2 channels of 2 bytes, so 768000 / 4 = 192000
    // frames, which at 192000 Hz is 1 second.
    const double seconds = static_cast<double>(shape.data_bytes / shape.block_align()) / shape.rate;
    EXPECT_NEAR(clip.seconds_as_played(), seconds, 0.1);  // the resampler may keep back its last few ms
}

INSTANTIATE_TEST_SUITE_P(
    Clips, ClipRates,
    testing::Values(RateCase{"ThirtySecondsAt8kHz", {.rate = 8000, .data_bytes = 8000 * 30}},
                    RateCase{"SixteenMegabytesAt1100kHz", {.rate = 1100000, .bits = 16, .data_bytes = 16000000}},
                    RateCase{"StereoAt192kHz", {.channels = 2, .rate = 192000, .bits = 16, .data_bytes = 192000 * 4}},
                    RateCase{"OneFrameAt1Hz", {.rate = 1, .data_bytes = 1}}),
    [](const auto& info) { return info.param.name; });

// Headers that lie or ask too much are refused before anything is decoded or reserved.
struct RefusedCase {
    std::string name;
    std::function<std::string()> file;
    std::string message;  // part of the error
};

class RefusedClips : public testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedClips, AreRefusedWithTheReason) {
    TempDir dir;
    dir.write("x.wav", GetParam().file());
    try {
        AudioClip::load((dir / "x.wav").string());
        FAIL() << "loaded";
    } catch (const std::runtime_error& error) {
        // Looks for a fragment, so the wording around it may change without breaking the case.
        EXPECT_NE(std::string(error.what()).find(GetParam().message), std::string::npos) << error.what();
    }
}

// The claimed size 0x7FFFFFF0 is the 2147483632 in the messages, and format 0x55 is the 85. The
// compressed case lasts under ten seconds at its rate, so the length limit cannot be what refuses
// it. Cutting at 36 bytes keeps the 12-byte RIFF header and the 24-byte format chunk, and drops
// the data chunk.
INSTANTIATE_TEST_SUITE_P(
    Clips, RefusedClips,
    testing::Values(
        RefusedCase{"DataSizePastTheFile",
                    [] { return wav_file({.data_bytes = 22000, .claimed_data_bytes = 0x7FFFFFF0}); },
                    "a WAV chunk \"data\" of 2147483632 bytes with 22000 left"},
        RefusedCase{"FormatSizePastTheFile", [] { return wav_file({.claimed_fmt_bytes = 0x7FFFFFF0}); },
                    "\"fmt \" of 2147483632"},
        RefusedCase{"LongerThanThirtySecondsAsPlayed", [] { return wav_file({.rate = 8000, .data_bytes = 8000 * 31}); },
                    "longer than 30 s as played"},
        RefusedCase{"CompressedToAQuarterOfItsDecodedSize",
                    [] { return wav_file({.format = 0x11, .rate = 2000000, .bits = 4, .data_bytes = 9 << 20}); },
                    "bytes decoded"},
        RefusedCase{"UnknownFormat", [] { return wav_file({.format = 0x55}); }, "does not know (85)"},
        RefusedCase{"NoDataChunk", [] { return wav_file({}).substr(0, 36); }, "without a \"data\" chunk"},
        RefusedCase{"NotRiff", [] { return "RIFX" + wav_file({}).substr(4); }, "not a RIFF WAVE"}),
    [](const auto& info) { return info.param.name; });

}  // namespace

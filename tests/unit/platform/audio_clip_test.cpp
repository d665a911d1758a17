#include "platform/audio_clip.h"

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>

#include "temp_dir.h"
#include "wav_bytes.h"

namespace {

TEST(AudioClip, APlaybackOutlivesTheClipThatStartedIt) {
    TempDir dir;
    dir.write("long.wav", wav_bytes(8000 * 5));  // five seconds: still playing when checked
    std::optional<AudioClip> clip = AudioClip::load((dir / "long.wav").string());
    clip->play();
    clip.reset();
    EXPECT_GE(AudioClip::playbacks_running(), 1);
}

TEST(AudioClip, ADamagedOrMissingFileIsAnErrorWithTheLoadersMessage) {
    TempDir dir;
    dir.write("damaged.wav", "RIFF....WAVEjunk");
    for (const char* name : {"damaged.wav", "missing.wav"}) {
        try {
            AudioClip::load((dir / name).string());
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
    const AudioClip held = AudioClip::load((dir / "jingle.wav").string());
    EXPECT_NO_THROW(AudioClip::load((dir / "jingle.wav").string()));
    dir.write("jingle.wav", "RIFF....WAVEjunk");
    EXPECT_THROW(AudioClip::load((dir / "jingle.wav").string()), std::runtime_error);
    dir.write("jingle.wav", wav_bytes(800));
    EXPECT_NO_THROW(AudioClip::load((dir / "jingle.wav").string()).play());
}

}  // namespace

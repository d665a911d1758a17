#pragma once

#include <memory>
#include <string>

// A sound whose file is read and checked when loaded, then decoded and converted to the
// mixer's format once, on a thread of its own. play() starts one playback in the background
// and returns at once (a clip still being converted starts when it is ready); the playback
// keeps the samples alive, so it runs to its end even if every AudioClip that refers to them
// is gone. The audio device is opened by the first playback, not at start-up; without a
// sound card it falls back to a silent one, so loading and playing still work.
class AudioClip {
public:
    // A WAV file of bounded size and length (config/file_limits.h); throws
    // std::runtime_error with the reader's or the format check's message.
    static AudioClip load(const std::string& path);

    void play() const;

    // Waits until the samples are converted; false if they could not be decoded.
    bool wait_until_converted() const;
    // The length of the converted samples; 0 before they are ready.
    double seconds_as_played() const;

    // How many playbacks are running now, or waiting for their samples, of any clip.
    static int playbacks_running();
    // The loudness of playbacks started from now on, 0 to 100 percent of the clip's own.
    static void set_volume(int percent);
    // Closes the audio device when nothing plays or waits to, so that its thread stops waking
    // the process; the next playback opens it again.
    static void release_device_when_silent();

    struct Samples;

private:
    explicit AudioClip(std::shared_ptr<Samples> samples) : samples_(std::move(samples)) {}
    std::shared_ptr<Samples> samples_;
};

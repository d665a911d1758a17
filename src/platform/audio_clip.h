#pragma once

#include <memory>
#include <string>

// A sound read and checked whole when loaded. play() starts one playback in the background
// and returns at once; the playback keeps the samples alive, so it runs to its end even if
// every AudioClip that refers to them is gone. The audio device is opened by the first
// playback, not at start-up; without a sound card it falls back to a silent one, so loading
// and playing still work.
class AudioClip {
public:
    // A WAV file of bounded size and length (config/file_limits.h); throws
    // std::runtime_error with the reader's or the decoder's message.
    static AudioClip load(const std::string& path);

    void play() const;

    // How many playbacks are running now, of any clip.
    static int playbacks_running();

    struct Samples;

private:
    explicit AudioClip(std::shared_ptr<Samples> samples) : samples_(std::move(samples)) {}
    std::shared_ptr<Samples> samples_;
};

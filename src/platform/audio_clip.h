#pragma once

#include <memory>
#include <string>

struct Mix_Chunk;

// A sound decoded whole into memory. play() starts one playback in the background and
// returns at once; the playback keeps the samples alive, so it runs to its end even if
// every AudioClip that refers to them is gone. Without an audio device the platform falls
// back to a silent one, so loading and playing still work.
class AudioClip {
public:
    // Throws std::runtime_error with the loader's message.
    static AudioClip load(const std::string& path);

    void play() const;

private:
    explicit AudioClip(std::shared_ptr<Mix_Chunk> chunk) : chunk_(std::move(chunk)) {}
    std::shared_ptr<Mix_Chunk> chunk_;
};

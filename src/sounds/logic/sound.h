#pragma once

#include <optional>
#include <string>

#include "platform/audio_clip.h"

// One short clip, found by its own search and loaded whole when constructed.
// A clip that cannot be found or loaded leaves the object silent.
class Sound {
public:
    explicit Sound(std::string filename);

    void play() const;
    void stop() const {}

    std::string filename;
    std::optional<AudioClip> sound;
};

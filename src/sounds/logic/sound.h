#pragma once

#include <optional>
#include <string>

#include "platform/audio_clip.h"

// One short clip, found by its own search and loaded whole when constructed.
// A clip that cannot be found or loaded leaves the object silent.
class Sound {
public:
    explicit Sound(std::string filename);

    // Does nothing while sounds are switched off.
    void play() const;
    void stop() const {}

    // The player's sound switch, for every clip of the process; on at start.
    static void set_enabled(bool enabled);
    static bool enabled();

    std::string filename;
    std::optional<AudioClip> sound;
};

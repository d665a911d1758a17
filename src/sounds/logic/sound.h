#pragma once

#include <optional>
#include <string>

#include "platform/media/audio_clip.h"

// One short clip, found by its own search and loaded whole when constructed.
// A clip that cannot be found or loaded leaves the object silent.
class Sound {
public:
    explicit Sound(std::string filename);

    // Nothing while the player has the sound off.
    void play() const;
    void stop() const {}

    // The player's choice for every clip of the run: on or off, and the volume in percent.
    static void set_output(bool on, int volume_percent);
    static bool output_on();

    std::string filename;
    std::optional<AudioClip> sound;
};

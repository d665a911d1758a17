#include "platform/audio_clip.h"

#include <SDL.h>
#include <alsa/asoundlib.h>
#include <SDL_mixer.h>

#include <cstdlib>
#include <stdexcept>
#include <vector>

namespace {

// The process's audio output. Each mixing channel keeps the samples it is playing, so a
// clip runs to its end after its last AudioClip is gone; they are let go when the
// channel is reused or the process ends.
class AudioDevice {
public:
    static AudioDevice& instance() {
        static AudioDevice device;
        return device;
    }

    void play(const std::shared_ptr<Mix_Chunk>& chunk) {
        const int channel = Mix_PlayChannel(-1, chunk.get(), 0);
        if (channel < 0) return;
        if (static_cast<std::size_t>(channel) >= playing_.size()) playing_.resize(channel + 1);
        playing_[channel] = chunk;
    }

private:
    AudioDevice() {
        // ALSA complains on stderr about every missing card while SDL probes it.
        snd_lib_error_set_handler(ignore_alsa_error);
        if (!open()) {
            // No sound card (a server, a container): play into SDL's silent device instead.
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            setenv("SDL_AUDIODRIVER", "dummy", 1);
            open();
        }
    }
    ~AudioDevice() {
        Mix_HaltChannel(-1);
        playing_.clear();
        Mix_CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    static void ignore_alsa_error(const char*, int, const char*, int, const char*, ...) {}

    static bool open() {
        return SDL_InitSubSystem(SDL_INIT_AUDIO) == 0 &&
               Mix_OpenAudio(MIX_DEFAULT_FREQUENCY, MIX_DEFAULT_FORMAT, 2, 1024) == 0;
    }

    std::vector<std::shared_ptr<Mix_Chunk>> playing_;
};

}  // namespace

AudioClip AudioClip::load(const std::string& path) {
    AudioDevice::instance();  // chunks are converted to the device's format on load
    Mix_Chunk* chunk = Mix_LoadWAV(path.c_str());
    if (!chunk) throw std::runtime_error(Mix_GetError());
    return AudioClip(std::shared_ptr<Mix_Chunk>(chunk, Mix_FreeChunk));
}

void AudioClip::play() const { AudioDevice::instance().play(chunk_); }

#include "platform/audio_clip.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <alsa/asoundlib.h>

#include <cstdlib>
#include <functional>
#include <stdexcept>
#include <unordered_map>
#include <vector>

#include "config/file_limits.h"
#include "platform/files.h"

// The file's bytes, checked by decoding them once, and the mixer's copy in the device's
// format, made when the clip is first played.
struct AudioClip::Samples {
    std::string file;
    std::unique_ptr<Mix_Chunk, decltype(&Mix_FreeChunk)> chunk{nullptr, Mix_FreeChunk};
};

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

    void play(const std::shared_ptr<AudioClip::Samples>& samples) {
        if (!samples->chunk) {
            SDL_RWops* bytes = SDL_RWFromConstMem(samples->file.data(), static_cast<int>(samples->file.size()));
            samples->chunk.reset(Mix_LoadWAV_RW(bytes, 1));
            if (!samples->chunk) return;
        }
        const int channel = Mix_PlayChannel(-1, samples->chunk.get(), 0);
        if (channel < 0) return;
        if (static_cast<std::size_t>(channel) >= playing_.size()) playing_.resize(channel + 1);
        playing_[channel] = samples;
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

    std::vector<std::shared_ptr<AudioClip::Samples>> playing_;
};

// The mixer converts a clip to the device's rate when it is first played, so the length in
// seconds bounds that copy, whatever rate the file claims.
void check_length(const SDL_AudioSpec& format, Uint32 length) {
    const long long frame_bytes = static_cast<long long>(format.channels) * (SDL_AUDIO_BITSIZE(format.format) / 8);
    if (format.freq <= 0 || frame_bytes <= 0) throw std::runtime_error("a clip without a usable format");
    if (length / frame_bytes > static_cast<long long>(CLIP_MAX_SECONDS) * format.freq) {
        throw std::runtime_error("a clip longer than " + std::to_string(CLIP_MAX_SECONDS) + " s as played");
    }
}

void check_decodes(const std::string& file) {
    SDL_AudioSpec format;
    Uint8* buffer = nullptr;
    Uint32 length = 0;
    SDL_RWops* bytes = SDL_RWFromConstMem(file.data(), static_cast<int>(file.size()));
    if (!SDL_LoadWAV_RW(bytes, 1, &format, &buffer, &length)) throw std::runtime_error(SDL_GetError());
    SDL_FreeWAV(buffer);
    check_length(format, length);
}

// Samples still held by a clip or a playback, by their file's bytes. Every scene loads its
// sounds anew; the same bytes share one copy in the device's format instead of being
// converted again for each scene while earlier copies still sit in the mixer's channels.
class SharedSamples {
public:
    static SharedSamples& instance() {
        static SharedSamples shared;
        return shared;
    }

    std::shared_ptr<AudioClip::Samples> find(const std::string& file) {
        std::erase_if(by_hash_, [](const auto& entry) { return entry.second.expired(); });
        const auto range = by_hash_.equal_range(std::hash<std::string>{}(file));
        for (auto it = range.first; it != range.second; ++it) {
            if (auto samples = it->second.lock(); samples && samples->file == file) return samples;
        }
        return nullptr;
    }

    void keep(const std::shared_ptr<AudioClip::Samples>& samples) {
        by_hash_.emplace(std::hash<std::string>{}(samples->file), samples);
    }

private:
    std::unordered_multimap<std::size_t, std::weak_ptr<AudioClip::Samples>> by_hash_;
};

}  // namespace

AudioClip AudioClip::load(const std::string& path) {
    std::string file = read_file(path, CLIP_MAX_BYTES);  // small enough for SDL's int sizes
    if (auto samples = SharedSamples::instance().find(file)) return AudioClip(std::move(samples));
    check_decodes(file);
    auto samples = std::make_shared<Samples>();
    samples->file = std::move(file);
    SharedSamples::instance().keep(samples);
    return AudioClip(std::move(samples));
}

void AudioClip::play() const { AudioDevice::instance().play(samples_); }

int AudioClip::playbacks_running() { return Mix_Playing(-1); }

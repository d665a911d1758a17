#include "platform/media/audio_clip.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <alsa/asoundlib.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <stop_token>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include "config/file_limits.h"
#include "platform/files/files.h"
#include "platform/media/internal/wav_layout.h"

namespace {

// Every clip is converted to this one format; SDL converts the mix to the device's own.
constexpr int MIXER_RATE = MIX_DEFAULT_FREQUENCY;
constexpr SDL_AudioFormat MIXER_FORMAT = AUDIO_S16SYS;
constexpr int MIXER_CHANNELS = 2;
constexpr int MIXER_FRAME_BYTES = MIXER_CHANNELS * 2;
constexpr int MIXER_CHUNK_FRAMES = 1024;
// SDL's silent device, where there is no sound card, wakes its thread once a period as a card
// would. Nobody hears it, so a long period costs no delay and saves three wake-ups in four;
// clips still end when they would have (within a period, a tenth of a second).
constexpr int SILENT_CHUNK_FRAMES = 4096;
// Decoded samples go through the resampler this much at a time, so that stopping is quick
// and its buffers stay small.
constexpr Uint32 CONVERSION_PIECE_BYTES = 64 << 10;

enum class Conversion { Running, Done, Failed };

}  // namespace

// The samples in the mixer's format, made by a thread of their own from the file's bytes.
struct AudioClip::Samples {
    std::size_t file_size = 0;
    std::size_t file_hash = 0;

    std::mutex mutex;
    std::condition_variable finished;
    Conversion conversion = Conversion::Running;
    bool playback_waiting = false;  // the device holds a playback for when the samples are ready
    std::vector<Uint8> played;      // written by the converter, read once it is Done
    std::unique_ptr<Mix_Chunk, decltype(&Mix_FreeChunk)> chunk{nullptr, Mix_FreeChunk};

    std::jthread converter;  // the last member, so stopped and joined first
};

namespace {

using SamplesPtr = std::shared_ptr<AudioClip::Samples>;

// The process's audio output. Each mixing channel keeps the samples it is playing, so a
// clip runs to its end after its last AudioClip is gone; they are let go when the
// channel is reused or the process ends. Playbacks of samples still being converted wait
// here and are started by their converter.
class AudioDevice {
public:
    static AudioDevice& instance() {
        static AudioDevice device;
        return device;
    }
    // Null until the first playback opened the device.
    static AudioDevice* opened() { return opened_; }

    void play(const SamplesPtr& samples) {
        std::vector<SamplesPtr> displaced;
        {
            std::lock_guard lock(mutex_);
            if (!is_open_) open_with_fallback();
            std::unique_lock samples_lock(samples->mutex);
            if (samples->conversion == Conversion::Failed) return;
            if (samples->conversion == Conversion::Running) {
                samples->playback_waiting = true;
                waiting_.push_back(samples);
                return;
            }
            samples_lock.unlock();
            start(samples, displaced);
        }
    }

    // Called by a converter that is done, for samples with waiting playbacks.
    void start_waiting(const AudioClip::Samples* samples) {
        std::vector<SamplesPtr> displaced;
        std::lock_guard lock(mutex_);
        for (auto it = waiting_.begin(); it != waiting_.end();) {
            if (it->get() != samples) {
                ++it;
                continue;
            }
            if (samples->conversion == Conversion::Done) start(*it, displaced);
            displaced.push_back(std::move(*it));
            it = waiting_.erase(it);
        }
    }

    int running() {
        std::lock_guard lock(mutex_);
        return (is_open_ ? Mix_Playing(-1) : 0) + static_cast<int>(waiting_.size());
    }

    // SDL's audio thread wakes once a period even while paused, playing silence: a device
    // with nothing to play is closed, and the next playback opens it again.
    void close_when_silent() {
        std::vector<SamplesPtr> played;
        {
            std::lock_guard lock(mutex_);
            if (!is_open_ || Mix_Playing(-1) > 0 || !waiting_.empty()) return;
            Mix_CloseAudio();
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            is_open_ = false;
            played.swap(playing_);
        }
    }

private:
    AudioDevice() {
        // ALSA complains on stderr about every missing card while SDL probes it.
        snd_lib_error_set_handler(ignore_alsa_error);
        open_with_fallback();
        opened_ = this;
    }

    void open_with_fallback() {
        if (!open()) {
            // No sound card (a server, a container): play into SDL's silent device instead.
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            setenv("SDL_AUDIODRIVER", "dummy", 1);
            open();
        }
        is_open_ = true;
    }
    ~AudioDevice() {
        std::vector<SamplesPtr> waiting;
        std::vector<SamplesPtr> playing;
        {
            std::lock_guard lock(mutex_);
            waiting.swap(waiting_);
            playing.swap(playing_);
        }
        waiting.clear();  // stops and joins their converters, which may still call in
        opened_ = nullptr;
        if (!is_open_) return;
        Mix_HaltChannel(-1);
        playing.clear();
        Mix_CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    static void ignore_alsa_error(const char*, int, const char*, int, const char*, ...) {}

    // The mixer's format exactly: SDL converts to the device's, so clips can be converted
    // before the device is open.
    static bool open() {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
        const char* driver = SDL_GetCurrentAudioDriver();
        const int chunk_frames = driver && std::string_view(driver) == "dummy" ? SILENT_CHUNK_FRAMES : MIXER_CHUNK_FRAMES;
        return Mix_OpenAudioDevice(MIXER_RATE, MIXER_FORMAT, MIXER_CHANNELS, chunk_frames, nullptr, 0) == 0;
    }

    // With mutex_ held; samples that lose their channel go to displaced, to be let go after.
    void start(const SamplesPtr& samples, std::vector<SamplesPtr>& displaced) {
        if (!samples->chunk) {
            samples->chunk.reset(
                Mix_QuickLoad_RAW(samples->played.data(), static_cast<Uint32>(samples->played.size())));
            if (!samples->chunk) return;
        }
        const int channel = Mix_PlayChannel(-1, samples->chunk.get(), 0);
        if (channel < 0) return;
        Mix_Volume(channel, MIX_MAX_VOLUME * volume_percent.load() / 100);
        if (static_cast<std::size_t>(channel) >= playing_.size()) playing_.resize(channel + 1);
        displaced.push_back(std::exchange(playing_[channel], samples));
    }

public:
    static inline std::atomic<int> volume_percent{100};

private:
    static inline AudioDevice* opened_ = nullptr;
    std::mutex mutex_;
    bool is_open_ = false;
    std::vector<SamplesPtr> playing_;
    std::vector<SamplesPtr> waiting_;
};

// The header's promise, checked before anything is decoded or reserved.
void check_layout(const WavLayout& layout) {
    if (layout.frames_bound > static_cast<std::uint64_t>(CLIP_MAX_SECONDS) * layout.rate) {
        throw std::runtime_error("a clip longer than " + std::to_string(CLIP_MAX_SECONDS) + " s as played");
    }
    if (layout.decoded_bytes_bound > CLIP_MAX_DECODED_BYTES) {
        throw std::runtime_error("a clip of more than " + std::to_string(CLIP_MAX_DECODED_BYTES) + " bytes decoded");
    }
}

using Decoded = std::unique_ptr<Uint8, decltype(&SDL_FreeWAV)>;

// Decoded samples to the mixer's format, a piece at a time; false if stopped or failed.
bool resample(std::stop_token stop, const SDL_AudioSpec& format, const Uint8* samples, Uint32 length,
              std::vector<Uint8>& out) {
    std::unique_ptr<SDL_AudioStream, decltype(&SDL_FreeAudioStream)> stream(
        SDL_NewAudioStream(format.format, format.channels, format.freq, MIXER_FORMAT, MIXER_CHANNELS, MIXER_RATE),
        SDL_FreeAudioStream);
    if (!stream) return false;
    const Uint32 frame_bytes = format.channels * (SDL_AUDIO_BITSIZE(format.format) / 8);
    const Uint32 piece = CONVERSION_PIECE_BYTES / frame_bytes * frame_bytes;  // whole frames only
    length -= length % frame_bytes;
    out.reserve((std::uint64_t{length} / frame_bytes * MIXER_RATE / format.freq + MIXER_CHUNK_FRAMES) *
                MIXER_FRAME_BYTES);
    const auto take = [&] {
        const std::size_t old_size = out.size();
        out.resize(old_size + static_cast<std::size_t>(SDL_AudioStreamAvailable(stream.get())));
        SDL_AudioStreamGet(stream.get(), out.data() + old_size, static_cast<int>(out.size() - old_size));
    };
    for (Uint32 at = 0; at < length; at += piece) {
        if (stop.stop_requested()) return false;
        if (SDL_AudioStreamPut(stream.get(), samples + at, static_cast<int>(std::min(piece, length - at))) != 0) {
            return false;
        }
        take();
    }
    SDL_AudioStreamFlush(stream.get());
    take();
    out.resize(out.size() - out.size() % MIXER_FRAME_BYTES);
    return true;
}

bool decode_and_resample(std::stop_token stop, std::string& file, std::vector<Uint8>& out) {
    SDL_AudioSpec format;
    Uint8* buffer = nullptr;
    Uint32 length = 0;
    if (!SDL_LoadWAV_RW(SDL_RWFromConstMem(file.data(), static_cast<int>(file.size())), 1, &format, &buffer, &length)) {
        return false;
    }
    const Decoded decoded(buffer, SDL_FreeWAV);
    std::string().swap(file);  // only the decoded samples are needed from here on
    const auto frame_bytes = static_cast<Uint32>(format.channels) * (SDL_AUDIO_BITSIZE(format.format) / 8);
    if (format.freq <= 0 || frame_bytes == 0) return false;
    if (length / frame_bytes > static_cast<std::uint64_t>(CLIP_MAX_SECONDS) * format.freq) return false;
    return resample(stop, format, decoded.get(), length, out);
}

void convert(std::stop_token stop, std::string file, AudioClip::Samples* samples) {
    std::vector<Uint8> played;
    const bool converted = decode_and_resample(stop, file, played);
    bool playback_waiting = false;
    {
        std::lock_guard lock(samples->mutex);
        samples->conversion = converted ? Conversion::Done : Conversion::Failed;
        samples->played = std::move(played);
        playback_waiting = samples->playback_waiting;
    }
    samples->finished.notify_all();
    // A waiting playback means the device is open, and that it joins this thread before closing.
    if (AudioDevice* device = AudioDevice::opened(); playback_waiting && device) device->start_waiting(samples);
}

// Samples still held by a clip or a playback, by their file's bytes. Every scene loads its
// sounds anew; the same bytes share one converted copy instead of being converted again for
// each scene while earlier copies still sit in the mixer's channels.
class SharedSamples {
public:
    static SharedSamples& instance() {
        static SharedSamples shared;
        return shared;
    }

    SamplesPtr find(std::size_t hash, std::size_t size) {
        std::erase_if(by_hash_, [](const auto& entry) { return entry.second.expired(); });
        const auto range = by_hash_.equal_range(hash);
        for (auto it = range.first; it != range.second; ++it) {
            if (auto samples = it->second.lock(); samples && samples->file_size == size) return samples;
        }
        return nullptr;
    }

    void keep(const SamplesPtr& samples) { by_hash_.emplace(samples->file_hash, samples); }

private:
    std::unordered_multimap<std::size_t, std::weak_ptr<AudioClip::Samples>> by_hash_;
};

}  // namespace

AudioClip AudioClip::load(const std::string& path) {
    std::string file = read_file(path, CLIP_MAX_BYTES);  // small enough for SDL's int sizes
    const std::size_t hash = std::hash<std::string>{}(file);
    if (auto samples = SharedSamples::instance().find(hash, file.size())) return AudioClip(std::move(samples));
    check_layout(read_wav_layout(file));
    auto samples = std::make_shared<Samples>();
    samples->file_size = file.size();
    samples->file_hash = hash;
    samples->converter = std::jthread(convert, std::move(file), samples.get());
    SharedSamples::instance().keep(samples);
    return AudioClip(std::move(samples));
}

void AudioClip::play() const { AudioDevice::instance().play(samples_); }

bool AudioClip::wait_until_converted() const {
    std::unique_lock lock(samples_->mutex);
    samples_->finished.wait(lock, [&] { return samples_->conversion != Conversion::Running; });
    return samples_->conversion == Conversion::Done;
}

void AudioClip::set_volume(int percent) { AudioDevice::volume_percent = std::clamp(percent, 0, 100); }

int AudioClip::playbacks_running() {
    AudioDevice* device = AudioDevice::opened();
    return device ? device->running() : 0;
}

void AudioClip::release_device_when_silent() {
    if (AudioDevice* device = AudioDevice::opened()) device->close_when_silent();
}

double AudioClip::seconds_as_played() const {
    std::lock_guard lock(samples_->mutex);
    if (samples_->conversion != Conversion::Done) return 0;
    return static_cast<double>(samples_->played.size()) / MIXER_FRAME_BYTES / MIXER_RATE;
}

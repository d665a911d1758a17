// Files inside the size bounds built to stall or bloat the loaders: each row is one file, its
// time per load, the time it may take (limit_ms) and the process's peak RSS so far. The
// refused ones must fail this fast; the accepted ones must load this fast.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>

#include "image_cache.h"
#include "platform/media/audio_clip.h"
#include "platform/window/headless.h"
#include "platform/media/image.h"
#include "png_bytes.h"
#include "temp_dir.h"
#include "wav_bytes.h"

namespace {

constexpr double IMAGE_LIMIT_MS = 50;
constexpr double CLIP_LIMIT_MS = 16;  // the event thread's part only: reading and checking

double peak_rss_mb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024;
}

std::string noise_rgba_png(std::uint32_t side) {
    return png_file({side, side, 8, 6}, [](std::uint32_t x, std::uint32_t y) {
        const std::uint32_t h = (x * 2654435761u) ^ (y * 40503u + 0x9e3779b9u);
        return std::string{char(h), char(h >> 8), char(h >> 16), char(h >> 24)};
    });
}

std::string largest_bmp() {
    constexpr std::uint32_t SIDE = 1024;
    const auto le32 = wav_detail::le32;
    const auto le16 = wav_detail::le16;
    std::string pixels(std::size_t{SIDE} * SIDE * 4, '\x7f');
    return "BM" + le32(54 + static_cast<std::uint32_t>(pixels.size())) + le32(0) + le32(54) + le32(40) + le32(SIDE) +
           le32(SIDE) + le16(1) + le16(32) + le32(0) + le32(static_cast<std::uint32_t>(pixels.size())) + le32(2835) +
           le32(2835) + le32(0) + le32(0) + pixels;
}

std::string damaged_crc(std::string file) {
    file[file.size() - 14] ^= 0x55;
    return file;
}

void record(benchmark::State& state, double limit_ms) {
    state.counters["limit_ms"] = limit_ms;
    state.counters["peak_rss_MB"] = peak_rss_mb();
}

// One load of the file per iteration, straight through the decoder (no cache).
void image_row(benchmark::State& state, const std::function<std::string()>& make, bool accepted) {
    TempDir dir;
    dir.write("x.png", make());
    const std::string path = (dir / "x.png").string();
    for (auto _ : state) {
        try {
            benchmark::DoNotOptimize(Image::load(path));
            if (!accepted) state.SkipWithError("a hostile picture was accepted");
        } catch (const std::runtime_error&) {
            if (accepted) state.SkipWithError("the picture was refused");
        }
    }
    record(state, IMAGE_LIMIT_MS);
}

void BM_ImageInflatingToOneGigabyte(benchmark::State& state) {
    image_row(
        state, [] { return inflating_png(1024, std::size_t{1} << 30); }, false);
}
void BM_ImageDamagedLargest(benchmark::State& state) {
    image_row(
        state, [] { return damaged_crc(noise_rgba_png(1024)); }, false);
}
void BM_ImageLargestPng(benchmark::State& state) {
    image_row(
        state, [] { return noise_rgba_png(1024); }, true);
}
void BM_ImageLargestInterlacedPng(benchmark::State& state) {
    image_row(
        state,
        [] {
            return png_file({1024, 1024, 16, 6, true}, [](std::uint32_t x, std::uint32_t y) {
                return std::string{char(x), char(y), char(x ^ y), char(x + y), char(x * y), 1, char(255), 0};
            });
        },
        true);
}
void BM_ImageLargestBmp(benchmark::State& state) { image_row(state, largest_bmp, true); }

// The locator asks for a picture by up to four paths per direction key; a damaged one costs
// one decode in all, then none while it stays as it is.
void BM_ImageDamagedAskedFourTimes(benchmark::State& state) {
    TempDir dir;
    dir.write("x.png", damaged_crc(noise_rgba_png(1024)));
    ImageCache cache;
    for (auto _ : state) {
        for (int candidate = 0; candidate < 4; ++candidate) {
            try {
                cache.load(dir / "x.png");
            } catch (const std::runtime_error&) {
            }
        }
    }
    record(state, IMAGE_LIMIT_MS);
}

BENCHMARK(BM_ImageInflatingToOneGigabyte)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImageDamagedLargest)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImageLargestPng)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImageLargestInterlacedPng)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImageLargestBmp)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImageDamagedAskedFourTimes)->Unit(benchmark::kMillisecond);

// Loading is what the event thread does; converting runs beside it, and is the second row.
void clip_rows(benchmark::State& state, const WavShape& shape, bool convert) {
    use_headless_drivers();
    TempDir dir;
    dir.write("x.wav", wav_file(shape));
    const std::string path = (dir / "x.wav").string();
    for (auto _ : state) {
        std::optional<AudioClip> clip;
        try {
            clip = AudioClip::load(path);
            if (convert && !clip->wait_until_converted()) state.SkipWithError("not converted");
        } catch (const std::runtime_error&) {
            if (convert) state.SkipWithError("refused");
        }
        state.PauseTiming();
        clip.reset();  // waits for its converter to stop
        state.ResumeTiming();
    }
    record(state, convert ? 0 : CLIP_LIMIT_MS);
}

const WavShape CLIP_1100KHZ{.rate = 1100000, .bits = 16, .data_bytes = 16000000};
const WavShape CLIP_8KHZ_30S{.rate = 8000, .data_bytes = 8000 * 30};
const WavShape CLIP_LYING{.data_bytes = 22000, .claimed_data_bytes = 0x7FFFFFF0};

void BM_ClipLoad1100kHz(benchmark::State& state) { clip_rows(state, CLIP_1100KHZ, false); }
void BM_ClipConvert1100kHz(benchmark::State& state) { clip_rows(state, CLIP_1100KHZ, true); }
void BM_ClipLoad8kHz30s(benchmark::State& state) { clip_rows(state, CLIP_8KHZ_30S, false); }
void BM_ClipConvert8kHz30s(benchmark::State& state) { clip_rows(state, CLIP_8KHZ_30S, true); }
void BM_ClipLyingDataSize(benchmark::State& state) { clip_rows(state, CLIP_LYING, false); }

BENCHMARK(BM_ClipLoad8kHz30s)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ClipConvert8kHz30s)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ClipLyingDataSize)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ClipLoad1100kHz)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ClipConvert1100kHz)->Unit(benchmark::kMillisecond);

}  // namespace

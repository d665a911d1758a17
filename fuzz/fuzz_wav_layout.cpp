// The WAV chunk reader on any bytes the loader would accept: it may refuse them, but what it
// accepts always lies inside the file, so nothing is reserved past what was read.
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string_view>

#include "config/file_limits.h"
#include "platform/media/internal/wav_layout.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > CLIP_MAX_BYTES) return -1;  // refused by the loader before it parses
    try {
        const WavLayout layout = read_wav_layout(std::string_view(reinterpret_cast<const char*>(data), size));
        if (layout.data_offset > size || layout.data_bytes > size - layout.data_offset) std::abort();
        if (layout.channels == 0 || layout.rate == 0 || layout.block_align == 0) std::abort();
    } catch (const std::runtime_error&) {
    }
    return 0;
}

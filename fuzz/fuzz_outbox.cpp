// The outbox file's reader on any bytes within its bound, and the writer on what it read:
// neither may fail, and what is written back reads again as the same entries.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "config/file_limits.h"
#include "logic/score_outbox.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > OUTBOX_MAX_BYTES) return -1;  // refused before parsing
    const auto outbox = ScoreOutbox::parse(std::string_view(reinterpret_cast<const char*>(data), size));
    if (ScoreOutbox::parse(outbox.text()).entries() != outbox.entries()) std::abort();
    return 0;
}

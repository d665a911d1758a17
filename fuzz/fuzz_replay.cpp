// The replay reader and the rules together, on any bytes a submission could carry: a replay
// that reads plays without fault, never past its last tick, and reads back from its own text.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "rules/replay.h"

namespace {

constexpr std::size_t MAX_BYTES = 64 * 1024;
// Enough ticks to reach the rules' every corner; longer games only take the fuzzer's time.
constexpr int MAX_TICKS = 20000;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > MAX_BYTES) return -1;
    Replay replay;
    try {
        replay = parse_replay(std::string_view(reinterpret_cast<const char*>(data), size));
    } catch (const ReplayError&) {
        return 0;
    }
    if (!(parse_replay(replay_text(replay)) == replay)) std::abort();
    if (replay.ticks > MAX_TICKS) replay.ticks = MAX_TICKS;
    while (!replay.inputs.empty() && replay.inputs.back().tick >= replay.ticks) replay.inputs.pop_back();
    const ReplayRun run = run_replay(replay);
    if (run.ticks > replay.ticks) std::abort();
    return 0;
}

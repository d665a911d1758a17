// The service's replies as the game reads them: any body either gives at most the asked
// number of rows or a std::exception, which the table turns into its console line.
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <string_view>

#include "logic/highscore_formats.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view body(reinterpret_cast<const char*>(data), size);
    constexpr std::size_t MAX_ROWS = 10;
    try {
        if (parse_scores_reply(body, MAX_ROWS).size() > MAX_ROWS) std::abort();
    } catch (const std::exception&) {
    }
    try {
        submission_accepted(body);
    } catch (const std::exception&) {
    }
    return 0;
}

// Feeds arbitrary bytes to the submission parser: a body is either refused with a reason or
// gives a name within the service's rules.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "submission.h"

namespace {

void require(bool holds) {
    if (!holds) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const SubmissionParse parse = parse_submission(std::string_view(reinterpret_cast<const char*>(data), size));
    require(parse.submission.has_value() == parse.error.empty());
    if (parse.submission) {
        require(size <= MAX_BODY_BYTES);
        std::size_t code_points = 0;
        for (const unsigned char byte : parse.submission->name) {
            require(byte >= 0x20 && byte != 0x7F);
            if ((byte & 0xC0) != 0x80) ++code_points;
        }
        require(code_points <= MAX_NAME_CODE_POINTS);
    }
    return 0;
}

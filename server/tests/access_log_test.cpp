/*
 * Compares whole formatted log lines with the expected text, for ordinary and odd requests.
 */
#include "access_log.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

TEST(AccessLog, OneLinePerRequestWhateverTheClientSent) {
    // 2026-12-17T11:44:00.123Z
    const std::chrono::system_clock::time_point at{1797507840s + 123ms};
    struct Case {
        std::string method;
        std::string target;
        std::string expected;
    };
    // Spaces, control bytes and non-ASCII bytes turn into %XX, so CR LF in a target cannot begin a
    // second line. An existing %20 and quotes stay as sent. An empty method or target becomes "-",
    // which keeps the number of fields the same.
    const std::vector<Case> cases{
        {"GET", "/nomnik/", "2026-12-17T11:44:00.123Z 203.0.113.9 GET /nomnik/ 200 1834 412us"},
        {"GET", "/a b\r\nfake 200", "2026-12-17T11:44:00.123Z 203.0.113.9 GET /a%20b%0D%0Afake%20200 200 1834 412us"},
        {"GET", "/%20ok?q=\"x\"", "2026-12-17T11:44:00.123Z 203.0.113.9 GET /%20ok?q=\"x\" 200 1834 412us"},
        {"G\tT", "/\xc3\xa9", "2026-12-17T11:44:00.123Z 203.0.113.9 G%09T /%C3%A9 200 1834 412us"},
        {"", "", "2026-12-17T11:44:00.123Z 203.0.113.9 - - 200 1834 412us"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(format_access_line({at, "203.0.113.9", c.method, c.target, 200, 1834, 412us}), c.expected);
    }
}

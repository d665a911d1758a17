/*
 * Feeds tables of literal byte strings to parse_request_head and decode_chunked and checks how
 * each one ends. Both take whatever bytes have arrived so far and tell a message that is merely
 * unfinished from one that is wrong or too big. A complete result also says how many bytes it
 * used, so the tables of good input append foreign bytes and check that the count stops before
 * them.
 */
#include "http_request_head.h"

#include <gtest/gtest.h>

#include "http_chunked_body.h"

namespace {

// Gives each field its own name (X-F0, X-F1 and so on), so no row trips over a duplicate. The
// result ends after the last field's CRLF, so the head stays open until the caller adds one more
// "\r\n".
std::string repeated_field(std::size_t count) {
    std::string fields;
    for (std::size_t i = 0; i < count; ++i) fields += "X-F" + std::to_string(i) + ": v\r\n";
    return fields;
}

}  // namespace

TEST(RequestHead, ReadsWhatTheServiceNeeds) {
    struct Case {
        std::string label;
        std::string bytes;
        // Filled by position: method, path, content_length, chunked, keep_alive, expects_continue.
        // An empty {} in third place means the head declared no length.
        RequestHead expected;
    };
    // The rows pin the tolerant side of the parser: field names and the chunked value match in
    // either case, spaces around a value are cut, and "close" counts even as second item of a
    // Connection list. Without that field the version decides keep_alive: true for HTTP/1.1, false
    // for HTTP/1.0.
    const std::vector<Case> cases{
        {"plain GET", "GET /nomnik/api/scores HTTP/1.1\r\nHost: a\r\n\r\n", {"GET", "/nomnik/api/scores", {}, false, true, false}},
        {"query dropped", "GET /x?a=1 HTTP/1.1\r\n\r\n", {"GET", "/x", {}, false, true, false}},
        {"POST with length", "POST /p HTTP/1.1\r\ncontent-LENGTH:  12 \r\n\r\n", {"POST", "/p", 12, false, true, false}},
        {"chunked", "POST /p HTTP/1.1\r\nTransfer-Encoding: Chunked\r\n\r\n", {"POST", "/p", {}, true, true, false}},
        {"close", "GET / HTTP/1.1\r\nConnection: Upgrade, close\r\n\r\n", {"GET", "/", {}, false, false, false}},
        {"HTTP/1.0 closes", "GET / HTTP/1.0\r\n\r\n", {"GET", "/", {}, false, false, false}},
        {"HTTP/1.0 keep-alive", "GET / HTTP/1.0\r\nConnection: keep-alive\r\n\r\n", {"GET", "/", {}, false, true, false}},
        {"expect", "POST / HTTP/1.1\r\nContent-Length: 5\r\nExpect: 100-continue\r\n\r\n", {"POST", "/", 5, false, true, true}},
        {"bare LF and leading CRLF", "\r\nGET / HTTP/1.1\nRange: bytes=0-1,1-2\n\n", {"GET", "/", {}, false, true, false}},
        {"same length twice", "POST / HTTP/1.1\r\nContent-Length: 3\r\nContent-Length: 3\r\n\r\n", {"POST", "/", 3, false, true, false}},
    };
    for (const Case& c : cases) {
        // "rest" stands for bytes after the head. For the HTTP/1.0 row the parser gets 22 bytes
        // and must report 18; a leading empty line counts as part of the head.
        const HeadParse parse = parse_request_head(c.bytes + "rest");
        ASSERT_EQ(parse.outcome, HeadParse::Outcome::complete) << c.label << ": " << parse.error;
        EXPECT_EQ(parse.head_bytes, c.bytes.size()) << c.label;
        EXPECT_EQ(parse.head.method, c.expected.method) << c.label;
        EXPECT_EQ(parse.head.path, c.expected.path) << c.label;
        EXPECT_EQ(parse.head.content_length, c.expected.content_length) << c.label;
        EXPECT_EQ(parse.head.chunked, c.expected.chunked) << c.label;
        EXPECT_EQ(parse.head.keep_alive, c.expected.keep_alive) << c.label;
        EXPECT_EQ(parse.head.expects_continue, c.expected.expects_continue) << c.label;
    }
}

// Each of these prefixes could still grow into a valid head, so none may be refused. The last one
// stops between the CR and LF of the closing empty line.
TEST(RequestHead, WaitsForTheEmptyLineUpToTheCap) {
    for (const std::string partial : {"", "GET", "GET / HTTP/1.1\r\n", "GET / HTTP/1.1\r\nHost: a\r\n", "GET / HTTP/1.1\r\n\r"}) {
        EXPECT_EQ(parse_request_head(partial).outcome, HeadParse::Outcome::incomplete) << partial;
    }
}

TEST(RequestHead, RefusesMalformedAndOversizedHeads) {
    struct Case {
        std::string label;
        std::string bytes;
        int status;
    };
    // Repeating one length is accepted above, but two different lengths, or a length beside
    // chunked, leave the end of the body ambiguous and get 400. The "long request line" and
    // "endless fields" rows never reach an empty line: they must be refused with 431 instead of
    // staying incomplete, or a client could make the buffer grow without end.
    const std::vector<Case> cases{
        {"unknown method", "BREW / HTTP/1.1\r\n\r\n", 400},
        {"no version", "GET /\r\n\r\n", 400},
        {"HTTP/2.0", "GET / HTTP/2.0\r\n\r\n", 400},
        {"absolute target", "GET http://a/ HTTP/1.1\r\n\r\n", 400},
        {"field without colon", "GET / HTTP/1.1\r\nHost a\r\n\r\n", 400},
        {"space before colon", "GET / HTTP/1.1\r\nHost : a\r\n\r\n", 400},
        {"folded field", "GET / HTTP/1.1\r\nX: a\r\n b\r\n\r\n", 400},
        {"length not a number", "POST / HTTP/1.1\r\nContent-Length: 1x\r\n\r\n", 400},
        {"negative length", "POST / HTTP/1.1\r\nContent-Length: -1\r\n\r\n", 400},
        {"length past 64 bits", "POST / HTTP/1.1\r\nContent-Length: 99999999999999999999999\r\n\r\n", 400},
        {"two lengths", "POST / HTTP/1.1\r\nContent-Length: 1\r\nContent-Length: 2\r\n\r\n", 400},
        {"length and chunked", "POST / HTTP/1.1\r\nContent-Length: 1\r\nTransfer-Encoding: chunked\r\n\r\n", 400},
        {"gzip coding", "POST / HTTP/1.1\r\nTransfer-Encoding: gzip, chunked\r\n\r\n", 400},
        {"other expectation", "POST / HTTP/1.1\r\nExpect: 200-ok\r\n\r\n", 417},
        {"long request line", "GET /" + std::string(MAX_HEAD_BYTES, 'a'), 431},
        {"one huge field", "GET / HTTP/1.1\r\nX: " + std::string(MAX_HEAD_BYTES, 'a') + "\r\n\r\n", 431},
        {"endless fields", "GET / HTTP/1.1\r\n" + repeated_field(1000), 431},
        {"too many fields", "GET / HTTP/1.1\r\n" + repeated_field(MAX_HEADER_FIELDS + 1) + "\r\n", 431},
    };
    for (const Case& c : cases) {
        const HeadParse parse = parse_request_head(c.bytes);
        EXPECT_EQ(parse.outcome, HeadParse::Outcome::refused) << c.label;
        EXPECT_EQ(parse.status, c.status) << c.label;
        EXPECT_FALSE(parse.error.empty()) << c.label;
    }
    // The other side of the limit: exactly MAX_HEADER_FIELDS fields pass, while one more is
    // refused in the table.
    EXPECT_EQ(parse_request_head("GET / HTTP/1.1\r\n" + repeated_field(MAX_HEADER_FIELDS) + "\r\n").outcome,
              HeadParse::Outcome::complete);
}

TEST(ChunkedBody, DecodesAndSaysWhereItEnds) {
    struct Case {
        std::string bytes;
        std::string body;
    };
    // Chunk sizes are hexadecimal, so "A" announces ten bytes. The ";ext=1" extension and the
    // trailer field leave no trace in the body, but their bytes still count as consumed.
    const std::vector<Case> cases{
        {"0\r\n\r\n", ""},
        {"5\r\nhello\r\n0\r\n\r\n", "hello"},
        {"3;ext=1\r\nabc\r\nA\r\n0123456789\r\n0\r\nTrailer: x\r\n\r\n", "abc0123456789"},
        {"2\nhi\n0\n\n", "hi"},
    };
    for (const Case& c : cases) {
        // The appended request line plays the next request on the same connection; consumed must
        // stop right before it. The cap of 100 bytes is well above these bodies.
        const ChunkedBody decoded = decode_chunked(c.bytes + "GET / HTTP/1.1", 100);
        ASSERT_EQ(decoded.outcome, ChunkedBody::Outcome::complete) << c.bytes;
        EXPECT_EQ(decoded.body, c.body) << c.bytes;
        EXPECT_EQ(decoded.consumed, c.bytes.size()) << c.bytes;
    }
}

TEST(ChunkedBody, WaitsRefusesAndCaps) {
    struct Case {
        std::string bytes;
        ChunkedBody::Outcome outcome;
    };
    // Sizes are judged against the cap of 100 as soon as their line is read, before the data
    // arrive: hex 65 is 101, and hex 32 plus hex 33 is 50 + 51 = 101. The shorter run of f digits
    // is still a number, so it is too_large and must not wrap when added up; the longer one no
    // longer fits and is malformed. The 300 zeros show that a size line without an end is not
    // awaited forever.
    const std::vector<Case> cases{
        {"", ChunkedBody::Outcome::incomplete},
        {"5\r\nhel", ChunkedBody::Outcome::incomplete},
        {"5\r\nhello\r", ChunkedBody::Outcome::incomplete},
        {"5\r\nhello\r\n0\r\n", ChunkedBody::Outcome::incomplete},
        {"x\r\n", ChunkedBody::Outcome::malformed},
        {"5 \r\nhello\r\n", ChunkedBody::Outcome::malformed},
        {"5\r\nhelloXX0\r\n\r\n", ChunkedBody::Outcome::malformed},
        {std::string(300, '0'), ChunkedBody::Outcome::malformed},
        {"65\r\n", ChunkedBody::Outcome::too_large},
        {"32\r\n" + std::string(50, 'a') + "\r\n33\r\n", ChunkedBody::Outcome::too_large},
        {"ffffffffffffffff\r\n", ChunkedBody::Outcome::too_large},
        {"fffffffffffffffffffff\r\n", ChunkedBody::Outcome::malformed},
    };
    for (const Case& c : cases) EXPECT_EQ(decode_chunked(c.bytes, 100).outcome, c.outcome) << c.bytes;
}

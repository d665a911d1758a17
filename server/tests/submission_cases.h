/*
 * Supplies a shared table of request bodies that must be refused, each paired with the message
 * expected for it. The rows go from bodies that aren't JSON, through JSON of the wrong shape, to
 * bad names, scores, sizes and replays. Apart from the fault a row is about, its body is kept
 * valid where possible, so that the message points to one cause.
 */
#pragma once

#include <string>
#include <vector>

#include "submission.h"

// Bodies the service must refuse, each with the error it gives.
struct BadBody {
    std::string label;
    std::string body;
    std::string error;
};

// Repeats bytes, not characters. The letter used below takes two bytes in UTF-8, so 65 repeats
// make 130 bytes but 65 code points, one over the limit of 64 characters.
inline std::string repeated(const std::string& piece, std::size_t times) {
    std::string text;
    for (std::size_t i = 0; i < times; ++i) text += piece;
    return text;
}

inline const std::vector<BadBody>& bad_bodies() {
    static const std::vector<BadBody> cases{
        {"empty", "", "body is not JSON"},
        {"plain text", "nope", "body is not JSON"},
        {"trailing garbage", R"({"name":"Ann","score":1} x)", "body is not JSON"},
        {"raw control byte", "{\"name\":\"A\tB\",\"score\":1}", "body is not JSON"},
        {"bytes that are not UTF-8", "{\"name\":\"A\xff\",\"score\":1}", "body is not JSON"},
        {"lone surrogate", R"({"name":"\ud800","score":1})", "body is not JSON"},
        {"array", R"([{"name":"Ann","score":1}])", "body is not a JSON object"},
        {"string", R"("Ann")", "body is not a JSON object"},
        {"number", "42", "body is not a JSON object"},
        {"null", "null", "body is not a JSON object"},
        {"no name", R"({"score":5})", "\"name\" is missing"},
        {"number as name", R"({"name":5,"score":5})", "\"name\" is not text"},
        {"null name", R"({"name":null,"score":5})", "\"name\" is not text"},
        {"array name", R"({"name":["Ann"],"score":5})", "\"name\" is not text"},
        {"65 code points", R"({"name":")" + repeated("я", 65) + R"(","score":5})",
         "\"name\" is longer than 64 characters"},
        {"escaped NUL", R"({"name":"A\u0000B","score":5})", "\"name\" contains control characters"},
        {"line feed", R"({"name":"A\nB","score":5})", "\"name\" contains control characters"},
        {"DEL", R"({"name":"A\u007f","score":5})", "\"name\" contains control characters"},
        {"C1 control", R"({"name":"A\u0085","score":5})", "\"name\" contains control characters"},
        {"empty name", R"({"name":"","score":5})", "\"name\" is empty"},
        {"only spaces", R"({"name":"  \u00a0 ","score":5})", "\"name\" is empty"},
        {"bidi override", R"({"name":"\u202eAnn","score":5})", "\"name\" contains invisible format characters"},
        {"bidi isolate", R"({"name":"A\u2066nn","score":5})", "\"name\" contains invisible format characters"},
        {"zero-width space", R"({"name":"A\u200bnn","score":5})", "\"name\" contains invisible format characters"},
        {"word joiner", R"({"name":"A\u2060nn","score":5})", "\"name\" contains invisible format characters"},
        {"byte order mark", R"({"name":"\ufeffAnn","score":5})", "\"name\" contains invisible format characters"},
        {"soft hyphen", R"({"name":"A\u00adnn","score":5})", "\"name\" contains invisible format characters"},
        {"tag character", R"({"name":"Ann\udb40\udc01","score":5})", "\"name\" contains invisible format characters"},
        {"no score", R"({"name":"Ann"})", "\"score\" is missing"},
        {"text score", R"({"name":"Ann","score":"5"})", "\"score\" is not a 64-bit integer"},
        {"null score", R"({"name":"Ann","score":null})", "\"score\" is not a 64-bit integer"},
        {"boolean score", R"({"name":"Ann","score":true})", "\"score\" is not a 64-bit integer"},
        {"fraction", R"({"name":"Ann","score":5.5})", "\"score\" is not a 64-bit integer"},
        {"whole float", R"({"name":"Ann","score":5.0})", "\"score\" is not a 64-bit integer"},
        {"exponent", R"({"name":"Ann","score":1e3})", "\"score\" is not a 64-bit integer"},
        {"just over int64", R"({"name":"Ann","score":9223372036854775808})", "\"score\" is not a 64-bit integer"},
        {"just under int64", R"({"name":"Ann","score":-9223372036854775809})", "\"score\" is not a 64-bit integer"},
        {"over uint64", R"({"name":"Ann","score":18446744073709551616})", "\"score\" is not a 64-bit integer"},
        {"over the body limit", R"({"name":"Ann","score":1,"pad":")" + std::string(MAX_BODY_BYTES, 'x') + R"("})",
         "body is larger than " + std::to_string(MAX_BODY_BYTES) + " bytes"},
        {"replay not text", R"({"name":"Ann","score":1,"replay":42})", "\"replay\" is not text"},
    };
    return cases;
}

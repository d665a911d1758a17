#include "submission.h"

#include <algorithm>
#include <limits>
#include <nlohmann/json.hpp>
#include <vector>

#include "text/text_encoding.h"
#include "text/text_names.h"

namespace {

using nlohmann::json;

SubmissionParse refuse(std::string error) { return {std::nullopt, std::move(error)}; }

// The parser has already rejected bytes that are not UTF-8, so every byte that is not a
// continuation byte starts one code point.
std::size_t code_points(std::string_view text) {
    std::size_t count = 0;
    for (const unsigned char byte : text) {
        if ((byte & 0xC0) != 0x80) ++count;
    }
    return count;
}

// The parser has already rejected bytes that are not UTF-8.
bool has_character(std::string_view text, bool (*is)(char32_t)) {
    for (std::size_t at = 0; at < text.size();) {
        const auto decoded = decode_utf8_at(text, at);
        if (!decoded) return true;
        if (is(decoded->first)) return true;
        at += decoded->second;
    }
    return false;
}

std::optional<std::string> name_error(const json& body) {
    const auto name = body.find("name");
    if (name == body.end()) return "\"name\" is missing";
    if (!name->is_string()) return "\"name\" is not text";
    const auto& text = name->get_ref<const std::string&>();
    if (code_points(text) > MAX_NAME_CODE_POINTS) {
        return "\"name\" is longer than " + std::to_string(MAX_NAME_CODE_POINTS) + " characters";
    }
    if (has_character(text, is_control)) return "\"name\" contains control characters";
    // Bidi overrides, zero-width characters and the like make a name look like another.
    if (has_character(text, is_invisible_format)) return "\"name\" contains invisible format characters";
    if (trimmed_name(text).empty()) return "\"name\" is empty";
    return std::nullopt;
}

std::optional<std::string> score_error(const json& body) {
    const auto score = body.find("score");
    if (score == body.end()) return "\"score\" is missing";
    // Booleans and fractions are not scores; numbers past 64 bits arrive here as floats.
    if (!score->is_number_integer()) return "\"score\" is not a 64-bit integer";
    if (score->is_number_unsigned() &&
        score->get<std::uint64_t>() > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
        return "\"score\" is not a 64-bit integer";
    }
    return std::nullopt;
}

}  // namespace

SubmissionParse parse_submission(std::string_view body) {
    if (body.size() > MAX_BODY_BYTES) {
        return refuse("body is larger than " + std::to_string(MAX_BODY_BYTES) + " bytes");
    }
    const json parsed = json::parse(body, nullptr, false);
    if (parsed.is_discarded()) return refuse("body is not JSON");
    if (!parsed.is_object()) return refuse("body is not a JSON object");
    if (auto error = name_error(parsed)) return refuse(std::move(*error));
    if (auto error = score_error(parsed)) return refuse(std::move(*error));
    Submission submission{trimmed_name(parsed.at("name").get_ref<const std::string&>()), parsed.at("score").get<std::int64_t>(), std::nullopt};
    if (const auto replay = parsed.find("replay"); replay != parsed.end()) {
        if (!replay->is_string()) return refuse("\"replay\" is not text");
        submission.replay = replay->get<std::string>();
    }
    return {std::move(submission), ""};
}

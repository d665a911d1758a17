#include "submission.h"

#include <algorithm>
#include <limits>
#include <nlohmann/json.hpp>
#include <vector>

#include "format_characters.h"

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

// C0 controls, DEL and the C1 controls (U+0080..U+009F, encoded C2 80..C2 9F).
bool has_control_character(std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x20 || byte == 0x7F) return true;
        if (byte == 0xC2 && i + 1 < text.size()) {
            const auto next = static_cast<unsigned char>(text[i + 1]);
            if (next >= 0x80 && next <= 0x9F) return true;
        }
    }
    return false;
}

// Decodes the UTF-8 the parser has already checked.
std::vector<char32_t> decoded(std::string_view text) {
    std::vector<char32_t> points;
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const int extra = lead < 0x80 ? 0 : lead < 0xE0 ? 1 : lead < 0xF0 ? 2 : 3;
        char32_t point = extra == 0 ? lead : lead & (0x3F >> extra);
        for (int k = 1; k <= extra && i + k < text.size(); ++k) {
            point = (point << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        }
        points.push_back(point);
        i += static_cast<std::size_t>(extra) + 1;
    }
    return points;
}

// Bidi overrides, zero-width characters and the like make a name look like another.
bool has_format_character(std::string_view text) {
    for (const char32_t point : decoded(text)) {
        const auto range = std::lower_bound(FORMAT_CHARACTERS.begin(), FORMAT_CHARACTERS.end(), point,
                                            [](const CodePointRange& range, char32_t p) { return range.last < p; });
        if (range != FORMAT_CHARACTERS.end() && range->first <= point) return true;
    }
    return false;
}

// Unicode's white space at either end of a name, in UTF-8.
constexpr std::string_view SPACES[] = {" ",      "\u00A0", "\u1680", "\u2000", "\u2001", "\u2002", "\u2003",
                                       "\u2004", "\u2005", "\u2006", "\u2007", "\u2008", "\u2009", "\u200A",
                                       "\u2028", "\u2029", "\u202F", "\u205F", "\u3000"};

std::string_view trimmed(std::string_view text) {
    for (bool cut = true; cut;) {
        cut = false;
        for (const std::string_view space : SPACES) {
            if (text.starts_with(space)) text.remove_prefix(space.size()), cut = true;
            if (text.ends_with(space)) text.remove_suffix(space.size()), cut = true;
        }
    }
    return text;
}

std::optional<std::string> name_error(const json& body) {
    const auto name = body.find("name");
    if (name == body.end()) return "\"name\" is missing";
    if (!name->is_string()) return "\"name\" is not text";
    const auto& text = name->get_ref<const std::string&>();
    if (code_points(text) > MAX_NAME_CODE_POINTS) {
        return "\"name\" is longer than " + std::to_string(MAX_NAME_CODE_POINTS) + " characters";
    }
    if (has_control_character(text)) return "\"name\" contains control characters";
    if (has_format_character(text)) return "\"name\" contains invisible format characters";
    if (trimmed(text).empty()) return "\"name\" is empty";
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
    Submission submission{std::string(trimmed(parsed.at("name").get_ref<const std::string&>())), parsed.at("score").get<std::int64_t>(), std::nullopt};
    if (const auto replay = parsed.find("replay"); replay != parsed.end()) {
        if (!replay->is_string()) return refuse("\"replay\" is not text");
        submission.replay = replay->get<std::string>();
    }
    return {std::move(submission), ""};
}

/*
 * Converts score rows and issued games between in-memory structs and two text forms, backup lines
 * and JSON bodies, keeping no state between calls. Backup lines are read from the right, and a
 * line that does not fit is dropped without stopping the rest. The score and submission replies
 * throw when their outer shape is wrong, while a bad member inside a score row costs only that row
 * or its id. The game reply instead turns each kind of bad input into an empty optional.
 */
#include "logic/highscore_formats.h"

#include <charconv>
#include <climits>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>

#include "text/text_lines.h"
#include "rules/replay.h"

namespace {

using nlohmann::json;

// A fixed ASCII set, because std::isspace depends on the locale and is undefined for the negative
// char values that UTF-8 bytes can have.
bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// An optional sign, then one or more ASCII digits; nothing when it does not fit.
std::optional<long long> parse_decimal(std::string_view text) {
    std::string_view digits = text;
    if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) digits.remove_prefix(1);
    if (digits.empty()) return std::nullopt;
    for (char c : digits) {
        if (c < '0' || c > '9') return std::nullopt;
    }
    // std::from_chars takes a minus but no plus. "+-5" cannot slip through here, since the digit
    // loop has already rejected its '-'.
    if (text.front() == '+') text.remove_prefix(1);
    long long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // A number outside long long, such as 9223372036854775808, is rejected, not clamped.
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

std::string_view trim_end(std::string_view text) {
    while (!text.empty() && is_blank(text.back())) text.remove_suffix(1);
    return text;
}

std::string_view trim(std::string_view text) {
    text = trim_end(text);
    while (!text.empty() && is_blank(text.front())) text.remove_prefix(1);
    return text;
}

// The name is everything before the line's last blank, so a name with spaces, or none at
// all, reads back as written; only blanks around the name are dropped, as they always were.
std::optional<ScoreEntry> parse_backup_line(std::string_view line) {
    // Only the end is trimmed: in " 50" the leading blank is what marks an empty name, and without
    // it the line would count as a single field.
    line = trim_end(line);
    // Ends one past the last blank. For "Ann Lee 120" it stops at 8, so the score is read from
    // index 8 and the name is the first 7 characters.
    std::size_t last_blank = line.size();
    while (last_blank > 0 && !is_blank(line[last_blank - 1])) --last_blank;
    if (last_blank == 0) return std::nullopt;  // one field, or none
    const auto score = parse_decimal(line.substr(last_blank));
    if (!score) return std::nullopt;
    return ScoreEntry{std::string(trim(line.substr(0, last_blank - 1))), *score};
}

// C0 controls, DEL and the C1 controls (U+0080 to U+009F, two bytes in UTF-8).
std::string without_control_characters(const std::string& name) {
    std::string result;
    result.reserve(name.size());
    for (std::size_t i = 0; i < name.size(); ++i) {
        // Where char is signed, bytes from 0x80 up would compare as negative, and the test below
        // would blank every non-ASCII letter.
        const auto byte = static_cast<unsigned char>(name[i]);
        if (byte < 0x20 || byte == 0x7F) {
            result += ' ';
        } else if (byte == 0xC2 && i + 1 < name.size() && static_cast<unsigned char>(name[i + 1]) >= 0x80 &&
                   static_cast<unsigned char>(name[i + 1]) <= 0x9F) {
            result += ' ';
            // Skips the second byte, so the pair C2 85 becomes one space and no stray continuation
            // byte is left.
            ++i;
        } else {
            result += name[i];
        }
    }
    return result;
}

// The type is settled first because get throws on a mismatched one. Strings count by length alone,
// so "false" is true.
bool is_truthy(const json& value) {
    switch (value.type()) {
        case json::value_t::null: return false;
        case json::value_t::boolean: return value.get<bool>();
        case json::value_t::number_integer: return value.get<long long>() != 0;
        case json::value_t::number_unsigned: return value.get<unsigned long long>() != 0;
        case json::value_t::number_float: return value.get<double>() != 0.0;
        case json::value_t::string: return !value.get_ref<const std::string&>().empty();
        case json::value_t::array:
        case json::value_t::object: return !value.empty();
        default: return true;
    }
}

json parse_object(std::string_view body, const char* what) {
    json reply = json::parse(body);
    // Valid JSON may also be an array or a number, and find() on those just returns end(), which
    // would pass for a missing member.
    if (!reply.is_object()) throw std::runtime_error(std::string(what) + " is not a JSON object");
    return reply;
}

}  // namespace

std::vector<ScoreEntry> parse_backup_text(std::string_view text) {
    std::vector<ScoreEntry> rows;
    for (std::string_view line : split_lines(text)) {
        if (auto row = parse_backup_line(line)) rows.push_back(std::move(*row));
    }
    return rows;
}

std::string backup_text(const std::vector<ScoreEntry>& rows, std::size_t max_rows) {
    std::string text;
    for (std::size_t i = 0; i < rows.size() && i < max_rows; ++i) {
        text += without_control_characters(rows[i].name);
        // Written even after an empty name, since the reader needs a blank before the score.
        text += ' ';
        text += std::to_string(rows[i].score);
        text += '\n';
    }
    return text;
}

std::vector<ScoreEntry> parse_scores_reply(std::string_view body, std::size_t max_rows) {
    const json reply = parse_object(body, "the reply");
    std::vector<ScoreEntry> rows;
    const auto scores = reply.find("scores");
    if (scores == reply.end()) return rows;
    if (!scores->is_array()) throw std::runtime_error("\"scores\" is not an array");
    for (const json& element : *scores) {
        // Checked before the element's shape, so nothing past the limit can throw. Skipped
        // elements do not count towards it.
        if (rows.size() >= max_rows) break;
        if (!element.is_object()) throw std::runtime_error("an element of \"scores\" is not an object");
        // These defaults stand for absent members only; a member of the wrong type skips the row.
        ScoreEntry row{"---", 0};
        if (const auto player = element.find("player"); player != element.end()) {
            if (!player->is_string()) continue;
            row.name = player->get<std::string>();
        }
        if (const auto score = element.find("score"); score != element.end()) {
            if (!score->is_number_integer()) continue;
            // The parser stores non-negative integers as unsigned, and one above LLONG_MAX would
            // not fit the signed score.
            if (score->is_number_unsigned() && score->get<unsigned long long>() > LLONG_MAX) continue;
            row.score = score->get<long long>();
        }
        // Only a whole number: the id goes into the path of the replay's URL.
        if (const auto id = element.find("id"); id != element.end() && id->is_number_unsigned()) {
            row.id = std::to_string(id->get<unsigned long long>());
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

std::string submission_body(const std::string& name, long long score, const std::string& replay) {
    json body{{"name", name}, {"score", score}};
    if (!replay.empty()) body["replay"] = replay;
    // dump() throws on strings that are not valid UTF-8, so the name and replay must be.
    return body.dump();
}

bool submission_accepted(std::string_view body) {
    const json reply = parse_object(body, "the reply");
    const auto success = reply.find("success");
    return success != reply.end() && is_truthy(*success);
}

// The inner braces make a key and value pair; with one pair fewer the result would be a
// two-element array.
std::string game_request_body(const std::string& level_id) { return json{{"level", level_id}}.dump(); }

namespace {

constexpr std::size_t SEED_DIGITS = 16;

std::optional<std::uint64_t> parse_seed(const std::string& text) {
    // 16 hex digits fill exactly 64 bits, so overflow cannot occur. Shorter text is refused, not
    // padded: "1f" fails, "000000000000001f" gives 31.
    if (text.size() != SEED_DIGITS) return std::nullopt;
    std::uint64_t seed = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), seed, 16);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return seed;
}

// The pointer refers into the object and is valid only while that lives unchanged. Null covers
// both a missing member and one that is not text.
const std::string* text_member(const json& object, const char* name) {
    const auto member = object.find(name);
    if (member == object.end() || !member->is_string()) return nullptr;
    return &member->get_ref<const std::string&>();
}

}  // namespace

std::optional<IssuedGame> parse_game_reply(std::string_view body) {
    // With exceptions off, malformed text yields a discarded value, which fails the object test
    // below.
    const json reply = json::parse(body, nullptr, false);
    if (!reply.is_object()) return std::nullopt;
    const std::string* id = text_member(reply, "game");
    const std::string* seed_text = text_member(reply, "seed");
    const std::string* level = text_member(reply, "level");
    const auto expires = reply.find("expires");
    if (!id || !seed_text || !level || expires == reply.end() || !expires->is_number_integer()) return std::nullopt;
    if (expires->is_number_unsigned() && expires->get<unsigned long long>() > LLONG_MAX) return std::nullopt;
    const auto seed = parse_seed(*seed_text);
    // This tests whether a seed was parsed, not its value, so seed 0 is accepted.
    if (!is_game_id(*id) || !seed || level->empty()) return std::nullopt;
    return IssuedGame{*id, *seed, *level, expires->get<long long>()};
}

/*
 * Turns one answered request into one line of text by appending field after field to a single
 * string. Numbers, the time and free text each have their own helper, and all of them write to the
 * end of the string they are given, so the order of calls in format_access_line is the order of
 * the fields. The line comes back without a newline, which is left to the caller.
 */
#include "access_log.h"

#include <charconv>
#include <ctime>

namespace {

// Pads with zeros on the left up to width, so 7 at width 3 gives 007; a longer number is never
// cut. 24 characters hold any 64-bit integer with its sign.
template <class Number>
void append_number(std::string& out, Number number, int width = 0) {
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, number).ptr;
    for (auto length = end - digits; length < width; ++length) out += '0';
    out.append(digits, end);
}

void append_utc_time(std::string& out, std::chrono::system_clock::time_point time) {
    const auto since_epoch = time.time_since_epoch();
    // Rounds down rather than toward zero, so the milliseconds stay within 0 to 999 even for a
    // time before 1970.
    const auto seconds = std::chrono::floor<std::chrono::seconds>(since_epoch);
    const auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(since_epoch - seconds).count();
    const std::time_t whole = seconds.count();
    std::tm parts{};
    ::gmtime_r(&whole, &parts);
    append_number(out, parts.tm_year + 1900, 4);
    out += '-';
    append_number(out, parts.tm_mon + 1, 2);
    out += '-';
    append_number(out, parts.tm_mday, 2);
    out += 'T';
    append_number(out, parts.tm_hour, 2);
    out += ':';
    append_number(out, parts.tm_min, 2);
    out += ':';
    append_number(out, parts.tm_sec, 2);
    out += '.';
    append_number(out, static_cast<int>(millis), 3);
    out += 'Z';
}

// An empty text becomes a dash, so the line keeps its number of fields. A newline, byte 0x0A, is
// written as %0A, high half first; a percent sign already in the text stays as it is.
void append_printable(std::string& out, std::string_view text) {
    static constexpr char HEX[] = "0123456789ABCDEF";
    if (text.empty()) {
        out += '-';
        return;
    }
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte > ' ' && byte < 0x7f) {
            out += c;
        } else {
            out += '%';
            out += HEX[byte >> 4];
            out += HEX[byte & 0xf];
        }
    }
}

}  // namespace

// Built in one string sized up front: one allocation a line, with room for the newline.
std::string format_access_line(const AccessEntry& entry) {
    constexpr std::size_t FIXED_BYTES = 80;
    std::string line;
    // Method and target count three times because one encoded byte takes three characters. This is
    // only a reservation: a longer line still grows.
    line.reserve(FIXED_BYTES + entry.client.size() + 3 * (entry.method.size() + entry.target.size()));
    append_utc_time(line, entry.time);
    line += ' ';
    append_printable(line, entry.client);
    line += ' ';
    append_printable(line, entry.method);
    line += ' ';
    append_printable(line, entry.target);
    line += ' ';
    append_number(line, entry.status);
    line += ' ';
    append_number(line, entry.bytes);
    line += ' ';
    append_number(line, entry.duration.count());
    line += "us";
    return line;
}

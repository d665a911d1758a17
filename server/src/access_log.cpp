#include "access_log.h"

#include <ctime>

namespace {

std::string utc_time(std::chrono::system_clock::time_point time) {
    const auto since_epoch = time.time_since_epoch();
    const auto seconds = std::chrono::floor<std::chrono::seconds>(since_epoch);
    const auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(since_epoch - seconds).count();
    const std::time_t whole = seconds.count();
    std::tm parts{};
    ::gmtime_r(&whole, &parts);
    char text[32];
    const std::size_t length = std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &parts);
    char fraction[8];
    std::snprintf(fraction, sizeof fraction, ".%03dZ", static_cast<int>(millis));
    return std::string(text, length) + fraction;
}

std::string printable(const std::string& text) {
    static constexpr char HEX[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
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
    return out.empty() ? "-" : out;
}

}  // namespace

std::string format_access_line(const AccessEntry& entry) {
    return utc_time(entry.time) + ' ' + printable(entry.client) + ' ' + printable(entry.method) + ' ' +
           printable(entry.target) + ' ' + std::to_string(entry.status) + ' ' + std::to_string(entry.bytes) + ' ' +
           std::to_string(entry.duration.count()) + "us";
}

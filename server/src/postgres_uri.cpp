#include "postgres_uri.h"

#include <string_view>

namespace {

constexpr std::string_view SCHEMES[] = {"postgresql://", "postgres://"};
// A connection attempt gives up after 2 s (libpq's least); a peer that stops acknowledging or
// answering keepalives counts as gone after a few seconds.
constexpr std::string_view DEFAULTS[] = {"connect_timeout=2", "keepalives=1", "keepalives_idle=5",
                                         "keepalives_interval=2", "keepalives_count=2", "tcp_user_timeout=5000"};
constexpr const char* HIDDEN = "***";

// Hides the value of `password=` in the query part, up to the next '&'.
void redact_query_password(std::string& uri) {
    const auto query = uri.find('?');
    if (query == std::string::npos) return;
    for (auto at = uri.find("password=", query); at != std::string::npos; at = uri.find("password=", at + 1)) {
        if (uri[at - 1] != '?' && uri[at - 1] != '&') continue;
        const auto value = at + std::string_view("password=").size();
        const auto end = uri.find('&', value);
        uri.replace(value, (end == std::string::npos ? uri.size() : end) - value, HIDDEN);
    }
}

}  // namespace

bool is_postgres_uri(const std::string& db) {
    for (const std::string_view scheme : SCHEMES) {
        if (db.rfind(scheme, 0) == 0) return true;
    }
    return false;
}

std::string redact_uri(const std::string& uri) {
    std::string redacted = uri;
    const auto authority = redacted.find("://");
    if (authority != std::string::npos) {
        const auto start = authority + 3;
        const auto end = redacted.find_first_of("/?", start);
        // The user information ends at the last '@' of the authority (a password may hold '@').
        const auto at = redacted.rfind('@', end == std::string::npos ? std::string::npos : end);
        if (at != std::string::npos && at >= start) {
            const auto colon = redacted.find(':', start);
            if (colon != std::string::npos && colon < at) redacted.replace(colon + 1, at - colon - 1, HIDDEN);
        }
    }
    redact_query_password(redacted);
    return redacted;
}

std::string with_service_defaults(const std::string& uri) {
    std::string with = uri;
    for (const std::string_view setting : DEFAULTS) {
        const std::string key(setting.substr(0, setting.find('=') + 1));
        const auto query = with.find('?');
        if (query != std::string::npos && (with.find("?" + key) != std::string::npos || with.find("&" + key) != std::string::npos)) {
            continue;
        }
        with += (query == std::string::npos ? "?" : "&");
        with += setting;
    }
    return with;
}

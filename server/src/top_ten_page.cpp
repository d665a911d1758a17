/*
 * Builds the score pages as one HTML string and the header values that go with them. render and
 * render_boards join constant pieces with row data, passing level, mode, name and time text
 * through escape_html, and page_of then hashes the finished string into the ETag, so nothing may
 * be appended after it. STYLE has two users that must agree byte for byte: the page carries it
 * inline, and content_security_policy names its hash.
 */
#include "top_ten_page.h"

#include <openssl/evp.h>

#include <cstdio>

namespace {

// The game's colours: a black maze, blue walls, a yellow hero, white text, pink for a ghost.
constexpr const char* STYLE = R"(
html{background:#000;color:#fff;font:16px/1.4 "DejaVu Sans",Verdana,sans-serif}
body{margin:0;padding:1rem}
main{max-width:48rem;margin:0 auto}
h1{color:#ff0;text-align:center;font-size:clamp(1.5rem,6vw,2.5rem);margin:0 0 1rem}
h2{color:#ffa500;font-size:1.1rem;margin:1.5rem 0 .5rem}
table{width:100%;border-collapse:collapse;border:3px solid #00f;table-layout:fixed}
th,td{padding:.5rem .6rem;border-bottom:1px solid #00f;text-align:start}
th{color:#ffa500;font-weight:bold}
.rank{width:3.5rem;color:#ff0}
.score{width:7rem;text-align:end;font-variant-numeric:tabular-nums}
.when{width:11rem;color:#808080;white-space:nowrap}
.score a{color:inherit}
.name{overflow-wrap:anywhere}
tbody tr:nth-child(1) .name{color:#ff0080}
p{text-align:center;color:#808080}
.play{text-align:start;margin:0 0 .5rem}
.play a{color:#ff0}
@media (max-width:32rem){.when{display:none}.rank{width:2.5rem}.score{width:5.5rem}}
)";

// Characters of a plain HTML page; everything variable goes through escape_html.
constexpr const char* HEAD_BEFORE_STYLE = R"(<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<meta http-equiv="refresh" content="30">
<title>Nomnik top ten</title>
<style>)";
// The closing tag follows STYLE with nothing between them: a browser hashes every byte inside the
// style element, so one extra newline here would no longer match the policy's hash and the page
// would lose its styling.
constexpr const char* HEAD_AFTER_STYLE = R"(</style>
</head>
<body>
<main>
<h1>Nomnik top ten</h1>
)";
// append_row writes its cells in this column order and with the same class names; STYLE sets the
// widths through them and drops the time column on narrow screens.
constexpr const char* TABLE_HEAD = R"(<table>
<thead><tr><th class="rank" scope="col">#</th><th class="name" scope="col">Name</th><th class="score" scope="col">Score</th><th class="when" scope="col">When (UTC)</th></tr></thead>
<tbody>
)";
constexpr const char* TABLE_FOOT = "</tbody>\n</table>\n";
constexpr const char* EMPTY = "<p>No scores yet.</p>\n";
// The 30 seconds repeat the refresh value in HEAD_BEFORE_STYLE: change both together.
constexpr const char* FOOT = "<p>Refreshed every 30 seconds.</p>\n</main>\n</body>\n</html>\n";

// Four characters for every three bytes begun: a 32-byte digest gives 4 * (34 / 3) = 44.
// EVP_EncodeBlock also writes a NUL after them, which falls on the string's own terminator.
std::string base64(const unsigned char* bytes, int size) {
    std::string text(static_cast<std::size_t>(4 * ((size + 2) / 3)), '\0');
    EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()), bytes, size);
    return text;
}

std::string sha256_base64(const std::string& text) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    EVP_Digest(text.data(), text.size(), digest, &size, EVP_sha256(), nullptr);
    return base64(digest, static_cast<int>(size));
}

// FNV-1a: enough to tell two bodies apart for a cache, cheap on every change.
std::string etag_of(const std::string& body) {
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    for (const char c : body) {
        // Through unsigned char, because a signed char of 0x80 or more would be sign-extended and
        // flip the upper 56 bits too, giving other tags on other platforms.
        hash ^= static_cast<unsigned char>(c);
        hash *= 0x100000001b3ULL;
    }
    // Two quotes, 16 hex digits and the NUL take 19 bytes. The quotes belong to the ETag's syntax.
    char text[24];
    std::snprintf(text, sizeof text, "\"%016llx\"", static_cast<unsigned long long>(hash));
    return text;
}

// "2026-12-17T00:29:47.123Z" shows as "2026-12-17 00:29".
std::string shown_time(const std::string& stored) {
    // Anything shorter than date, separator and minutes (10 + 1 + 5) is shown as it is; substr(11)
    // would throw on a text of fewer than 11 characters.
    if (stored.size() < 16) return stored;
    return stored.substr(0, 10) + ' ' + stored.substr(11, 5);
}

// A score with a replay links to its watch page.
std::string score_cell(const StoredRow& row) {
    const std::string score = std::to_string(row.score);
    if (!row.ticks) return score;
    // Both numbers come from std::to_string, so they hold no character that needs escaping.
    return "<a href=\"/nomnik/watch/" + std::to_string(row.id) + "\">" + score + "</a>";
}

void append_row(std::string& html, std::size_t rank, const StoredRow& row) {
    // The bdi element isolates the name's writing direction, so a right-to-left name cannot
    // reorder the cells' text around it.
    html += "<tr><td class=\"rank\">" + std::to_string(rank) + "</td><td class=\"name\"><bdi>" +
            escape_html(row.player) + "</bdi></td><td class=\"score\">" + score_cell(row) + "</td><td class=\"when\"><time datetime=\"" + escape_html(row.arrived_at) + "\">" +
            escape_html(shown_time(row.arrived_at)) + "</time></td></tr>\n";
}

}  // namespace

// One pass over the input, so the ampersands it writes are not escaped again. Bytes of multi-byte
// UTF-8 characters are all 0x80 or above and pass through unchanged.
std::string escape_html(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&#39;"; break;
            default: out += c;
        }
    }
    return out;
}

namespace {

void append_table(std::string& html, const std::vector<StoredRow>& rows) {
    if (rows.empty()) {
        html += EMPTY;
    } else {
        html += TABLE_HEAD;
        // The rank is the position, from 1: rows must come best first, and equal scores get
        // different ranks.
        for (std::size_t i = 0; i < rows.size(); ++i) append_row(html, i + 1, rows[i]);
        html += TABLE_FOOT;
    }
}

TopTenPage page_of(std::string html) {
    TopTenPage page;
    // Hashed before the move, which leaves html without its text.
    page.etag = etag_of(html);
    page.body = std::move(html);
    return page;
}

// The end of a page whose rows are an old copy, read at `read_at` (UTC text), says so.
void append_foot(std::string& html, const std::string& read_at) {
    if (!read_at.empty()) {
        html += "<p>The score table cannot be reached now: these are the scores as read at " + escape_html(read_at) +
                " UTC.</p>\n";
    }
    html += FOOT;
}

}  // namespace

TopTenPage TopTenPage::render_boards(const std::vector<Board>& boards, const std::string& read_at) {
    // A single board gets no heading, and its play link names no level. An empty list goes on
    // below and gives a page with neither a table nor the line about no scores.
    if (boards.size() == 1) return render(boards.front().rows, read_at);
    std::string html = HEAD_BEFORE_STYLE;
    html += STYLE;
    html += HEAD_AFTER_STYLE;
    for (const Board& board : boards) {
        html += "<h2>Level " + escape_html(board.level) + ", " + escape_html(board.mode) + "</h2>\n";
        // The browser plays the classic rules only.
        if (board.mode == "classic") {
            html += "<p class=\"play\"><a href=\"/nomnik/play?level=" + escape_html(board.level) +
                    "\">Play this level in the browser</a></p>\n";
        }
        append_table(html, board.rows);
    }
    append_foot(html, read_at);
    return page_of(std::move(html));
}

TopTenPage TopTenPage::render(const std::vector<StoredRow>& rows, const std::string& read_at) {
    std::string html = HEAD_BEFORE_STYLE;
    html += STYLE;
    html += HEAD_AFTER_STYLE;
    html += "<p class=\"play\"><a href=\"/nomnik/play\">Play in the browser</a></p>\n";
    append_table(html, rows);
    append_foot(html, read_at);
    return page_of(std::move(html));
}

const std::string& TopTenPage::content_security_policy() {
    // Built on the first call and shared afterwards; initialising a function's static is
    // thread-safe.
    static const std::string policy = "default-src 'none'; style-src 'sha256-" + sha256_base64(STYLE) +
                                      "'; base-uri 'none'; form-action 'none'; frame-ancestors 'none'";
    return policy;
}

#pragma once

#include <string>
#include <vector>

#include "score_store.h"

// The top ten as a web page: HTML5, no script, one inline style sheet, readable from a phone to
// a wide screen, reloaded by the browser every 30 s. Names are text, never markup.
struct TopTenPage {
    std::string body;
    std::string etag;  // strong, quoted, from the body's bytes

    // One (level, mode) board's rows, under the level's id and the mode's name.
    struct Board {
        std::string level;
        std::vector<StoredRow> rows;
        std::string mode = "classic";
        bool operator==(const Board&) const = default;
    };

    // With `read_at` (UTC text), the rows are an old copy: the page says when they were read.
    static TopTenPage render(const std::vector<StoredRow>& rows, const std::string& read_at = {});
    // Each board under a heading that names its level and mode; one board alone as render() shows it.
    static TopTenPage render_boards(const std::vector<Board>& boards, const std::string& read_at = {});

    static constexpr const char* CONTENT_TYPE = "text/html; charset=utf-8";
    // Short enough that a hidden row leaves every cache within a second; an unchanged page is
    // then confirmed with If-None-Match and a 304.
    static constexpr const char* CACHE_CONTROL = "public, max-age=1";
    // Nothing may load or run: only the page's own style sheet, by its hash.
    static const std::string& content_security_policy();
};

// Text for an HTML element or a quoted attribute: & < > " ' as character references.
std::string escape_html(const std::string& text);

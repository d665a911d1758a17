#pragma once

#include <string>
#include <string_view>

#include "http_routes.h"

// The browser's pages, served from memory: /nomnik/watch/{id} and /nomnik/play (HTML, a short
// cache and a strict Content-Security-Policy) and the files they load under /nomnik/web/.
// The HTML names each file with ?v=HASH, so the files are cached for a year as immutable.
// The route for such a path (GET), or nullptr when the path is none of these.
const HttpRoutes::Route* web_page_route(std::string_view path);

// An accepted level's rows (rules/replay.h's level_rows_text) under its id: the play page
// starts a game on it. The id is a hash of the rows, so the answer never changes.
HttpReply level_rows_reply(std::string_view id, const std::string& rows, const HttpRequest& request);

// The paths and their answers, for the tests.
inline constexpr std::string_view WATCH_PATH_PREFIX = "/nomnik/watch/";
inline constexpr std::string_view PLAY_PATH = "/nomnik/play";
inline constexpr std::string_view WEB_PATH_PREFIX = "/nomnik/web/";
inline constexpr const char* WEB_PAGE_CSP =
    "default-src 'none'; script-src 'self' 'wasm-unsafe-eval'; connect-src 'self'; style-src 'self'; "
    "img-src 'self'; base-uri 'none'; form-action 'none'; frame-ancestors 'none'";
inline constexpr const char* WEB_PAGE_CACHE = "public, max-age=60";
// The pages load every file by its versioned address (web/pages.js), never a bare one.
inline constexpr const char* WEB_ASSET_CACHE = "public, max-age=31536000, immutable";

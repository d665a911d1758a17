#pragma once

#include <string_view>

// Whether an If-None-Match header names `etag` (quoted, strong): it holds "*" or a list of
// entity tags, weak ones compared as strong.
bool none_match_hits(std::string_view if_none_match, std::string_view etag);

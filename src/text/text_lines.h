#pragma once

#include <string_view>
#include <vector>

// Splits text into lines ending at LF, CR LF or a lone CR. A last line without an
// ending counts; the views point into text.
std::vector<std::string_view> split_lines(std::string_view text);

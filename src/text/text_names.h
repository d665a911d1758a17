#pragma once

#include <string>
#include <string_view>

// What a player's name may hold: the name entry types no control characters and no invisible
// format characters, and a name is recorded without the blanks around it. The game and the
// high-score service share these, so both read a name alike.

// Unicode's format characters (category Cf): soft hyphen, zero-width spaces and joiners,
// direction marks and overrides, the byte-order mark, tags… They draw nothing, so a name made
// of them looks empty, or looks like another player's.
bool is_invisible_format(char32_t code_point);

// C0 controls, DEL and the C1 controls.
bool is_control(char32_t code_point);

// Unicode's White_Space characters.
bool is_name_blank(char32_t code_point);

// The typed text without control characters, format characters and bytes that are not
// well-formed UTF-8.
std::string typeable_text(std::string_view typed);

// The name without the blanks around it; empty when it holds nothing else.
std::string trimmed_name(std::string_view name);

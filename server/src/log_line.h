#pragma once

#include <string>

// Writes `line` and a newline to stderr in one write, so lines from several threads never run
// into each other; line breaks inside `line` are folded into spaces.
void log_line(std::string line);

#pragma once

#include <optional>
#include <string>

// The value of an environment variable; nothing when it is unset or empty.
std::optional<std::string> environment_variable(const std::string& name);

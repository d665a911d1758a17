/*
 * Looks a name up with getenv and copies the text, so the result outlives later changes to the
 * environment.
 */
#include "platform/process/environment.h"

#include <cstdlib>

std::optional<std::string> environment_variable(const std::string& name) {
    const char* value = std::getenv(name.c_str());
    if (!value || !*value) return std::nullopt;
    return std::string(value);
}

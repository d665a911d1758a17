#pragma once

#include <functional>

// Runs the check as a user without privileges: in a child process that drops to "nobody"
// when the tests run as root (root reads every file whatever its permissions), else right
// here. True when the check returned true.
bool as_unprivileged_user(const std::function<bool()>& check);

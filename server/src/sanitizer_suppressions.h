#pragma once

// Include in exactly one source file of each program that uses libpqxx.
// libpqxx 6.4 (Debian 12) leaks a libpq result when a connection breaks mid-query; that is not
// this program's memory, and the leak checker of the sanitizer build must not fail on it.
extern "C" const char* __lsan_default_suppressions() { return "leak:libpqxx-6.4.so\n"; }

// The sanitizer build of the game leaves one known leak out of its exit report: libdbus,
// which SDL opens for the screen saver and input methods, keeps what it allocated for the
// session bus connection until the process ends. Nothing else is suppressed.
#if defined(__SANITIZE_ADDRESS__)
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }
// The known leak is no news: a start that fails keeps its one line on standard error.
extern "C" const char* __lsan_default_options() { return "print_suppressions=0"; }
#endif

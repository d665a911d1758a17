// fontconfig keeps its process-wide configuration, loaded on the first text drawn, until
// FcFini; nothing calls that at exit, so LeakSanitizer would report it in every test that
// draws a label.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

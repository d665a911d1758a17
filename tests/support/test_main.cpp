#include <gtest/gtest.h>

#include "platform/headless.h"

// fontconfig keeps its match cache for the life of the process; LeakSanitizer would
// report it from any test that draws text.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

int main(int argc, char** argv) {
    use_headless_drivers();
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

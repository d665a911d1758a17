/*
 * Calls use_headless_drivers() before GoogleTest starts, so it precedes every test.
 */
#include <gtest/gtest.h>

#include "platform/window/headless.h"

int main(int argc, char** argv) {
    use_headless_drivers();
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

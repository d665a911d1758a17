#include <gtest/gtest.h>

#include "platform/headless.h"

int main(int argc, char** argv) {
    use_headless_drivers();
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

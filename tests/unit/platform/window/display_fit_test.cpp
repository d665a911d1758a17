#include "platform/window/internal/display_fit.h"

#include <gtest/gtest.h>

namespace {

TEST(FitInside, ScalesDownKeepingTheProportionsAndNeverUp) {
    struct Case {
        PixelSize area;
        PixelSize fitted;
    };
    const Case cases[] = {
        {{1920, 1080}, {1152, 768}},  // room to spare: never larger
        {{1152, 768}, {1152, 768}},   // exactly
        {{1366, 736}, {1104, 736}},   // a laptop's panel takes the height
        {{1024, 600}, {900, 600}},    // height decides
        {{1024, 768}, {1024, 682}},   // width decides
        {{800, 2000}, {800, 533}},
        {{0, 0}, {1, 1}},             // nothing usable still opens a window
    };
    for (const auto& c : cases) {
        EXPECT_EQ(fit_inside({1152, 768}, c.area), c.fitted) << c.area.width << "x" << c.area.height;
    }
}

}  // namespace

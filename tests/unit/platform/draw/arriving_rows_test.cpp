/*
 * Checks how the rows of a surface are handed out in bands, so that drawing a large one is spread
 * over several frames. After start(), a caller repeats next(), draws the band and reports its time
 * with took(), for as long as arriving() is true. That time sets the size of the following band.
 * rest() hands out all that is left at once.
 */
#include "platform/draw/internal/arriving_rows.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct ArrivalCase {
    std::string name;
    int width;
    int height;
    double band_seconds;  // what every band takes
};

class ArrivingRowsCover : public testing::TestWithParam<ArrivalCase> {};

TEST_P(ArrivingRowsCover, BandsCoverEveryRowOnceFromTheTop) {
    const ArrivalCase& c = GetParam();
    ArrivingRows rows{ArrivingRows::NEW_SURFACE_FIRST_BAND};
    rows.start(c.width, c.height);
    int expected_top = 0;
    for (int band_count = 0; rows.arriving(); ++band_count) {
        // With a row or more in every band, the height is the most rounds there can be. This keeps
        // a band that makes no progress from looping forever.
        ASSERT_LT(band_count, c.height) << "a band a row at the least";
        const ArrivingRows::Band band = rows.next();
        ASSERT_EQ(band.top, expected_top);
        ASSERT_GT(band.bottom, band.top);
        EXPECT_EQ(rows.drawn(), band.bottom);
        rows.took(c.band_seconds);
        expected_top = band.bottom;
    }
    EXPECT_EQ(expected_top, c.height);
    EXPECT_TRUE(rows.next().empty()) << "nothing more once every row is there";
}

// Even when a band takes a full second, or a single row is 1 << 22 = 4194304 pixels wide, each
// band still has to hold at least one row.
INSTANTIATE_TEST_SUITE_P(
    Surfaces, ArrivingRowsCover,
    testing::Values(ArrivalCase{"SlowLargeScreen", 3840, 2160, 0.02}, ArrivalCase{"QuickLargeScreen", 3840, 2160, 1e-6},
                    ArrivalCase{"SlowerThanAFrameARowAtATime", 3840, 40, 1.0},
                    ArrivalCase{"WiderThanTheFirstBand", 1 << 22, 3, 0.001}, ArrivalCase{"OneRow", 1152, 1, 0.001}),
    [](const auto& info) { return info.param.name; });

int rows_of(ArrivingRows::Band band) { return band.bottom - band.top; }

// The budget for a band is what fits in a frame: a slow band halves the next, a quick one lets it grow.
TEST(ArrivingRowsSizes, EachBandIsSizedByHowLongTheOneBeforeTook) {
    ArrivingRows rows{ArrivingRows::NEW_SURFACE_FIRST_BAND};
    // The surface is this tall so that its end does not cut short a band being measured.
    rows.start(1000, 100000);
    const int first = rows_of(rows.next());
    rows.took(0.016);
    const int after_slow = rows_of(rows.next());
    // Both figures fit a budget of 8 ms: a band that took 16 ms is halved, and one that took 1 ms
    // grows eightfold. The tolerance covers rounding to whole rows.
    EXPECT_NEAR(after_slow, first / 2, 1);
    rows.took(0.001);
    EXPECT_NEAR(rows_of(rows.next()), after_slow * 8, 8);
}

// Time already spent in the frame (making the surface) comes off the band; past a frame's
// worth there is no band until the next frame.
TEST(ArrivingRowsSizes, TimeSpentOnTheFrameAlreadyShrinksItsBand) {
    ArrivingRows unhurried{ArrivingRows::NEW_SURFACE_FIRST_BAND}, hurried = unhurried, stalled = unhurried;
    for (ArrivingRows* rows : {&unhurried, &hurried, &stalled}) rows->start(3840, 2160);
    const int whole = rows_of(unhurried.next());
    EXPECT_LT(rows_of(hurried.next(0.004)), whole);
    EXPECT_GT(rows_of(hurried.next(0.004)), 0);
    // 20 ms is more than the whole budget, so the band is empty and no row counts as drawn.
    EXPECT_TRUE(stalled.next(0.02).empty());
    EXPECT_EQ(stalled.drawn(), 0);
    EXPECT_EQ(stalled.next().top, 0) << "the rows wait for the next frame";
}

TEST(ArrivingRowsSizes, TheRestComesAsOneBandAndANewStartBeginsAgain) {
    ArrivingRows rows{ArrivingRows::NEW_SURFACE_FIRST_BAND};
    rows.start(640, 480);
    rows.next();
    // One band has already been taken, so this one covers only the rows after it, down to 480.
    const ArrivingRows::Band rest = rows.rest();
    EXPECT_EQ(rest.bottom, 480);
    EXPECT_FALSE(rows.arriving());
    rows.start(640, 0);
    EXPECT_FALSE(rows.arriving()) << "a surface of no rows has none to come";
    rows.start(640, 480);
    EXPECT_TRUE(rows.arriving());
    EXPECT_EQ(rows.next().top, 0);
}

}  // namespace

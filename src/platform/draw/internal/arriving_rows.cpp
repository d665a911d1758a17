#include "platform/draw/internal/arriving_rows.h"

#include <algorithm>
#include <cmath>

namespace {

// What a band may take, leaving the rest of a 60 Hz frame for everything else it does.
constexpr double BAND_SECONDS = 0.008;
// A band that took no measurable time says nothing about the next one's size but that it may grow.
constexpr double SHORTEST_MEASURE_SECONDS = 1e-4;

}  // namespace

void ArrivingRows::start(int width, int height) {
    width_ = std::max(width, 1);
    height_ = std::max(height, 0);
    drawn_ = 0;
    last_band_pixels_ = 0;
}

ArrivingRows::Band ArrivingRows::next(double spent) {
    const double room = 1.0 - spent / BAND_SECONDS;
    if (!arriving() || room <= 0) return {drawn_, drawn_};
    const int rows = std::clamp(static_cast<int>(pixels_per_band_ * room / width_), 1, height_ - drawn_);
    const Band band{drawn_, std::min(height_, drawn_ + rows)};
    last_band_pixels_ = (band.bottom - band.top) * width_;
    drawn_ = band.bottom;
    return band;
}

ArrivingRows::Band ArrivingRows::rest() {
    const Band band{drawn_, std::max(drawn_, height_)};
    drawn_ = band.bottom;
    last_band_pixels_ = 0;
    return band;
}

void ArrivingRows::took(double seconds) {
    if (last_band_pixels_ <= 0) return;
    const double per_pixel = std::max(seconds, SHORTEST_MEASURE_SECONDS) / last_band_pixels_;
    pixels_per_band_ = BAND_SECONDS / per_pixel;
    last_band_pixels_ = 0;
}

#pragma once

#include "platform/internal.h"

// Internal to the platform: a new window surface drawn and sent a band of rows at a time.

// A new window surface is new memory for both the program and the display server, and on
// some machines touching it the first time costs far more than drawing into it. Drawn and
// sent whole, a large one stalls a frame; these are its rows from the top down, a band a
// frame, each band sized from how long the one before took so that it fits in a frame. A
// whole picture drawn again on a large screen (a new scene) comes the same way.
class ArrivingRows {
public:
    // First bands, before anything is known about the machine: 32 rows of a 3840 × 2160 screen
    // for new memory, a few milliseconds even where it is slow; a 1920 × 1080 picture drawn
    // again in memory already mapped.
    static constexpr double NEW_SURFACE_FIRST_BAND = 3840.0 * 32.0;
    static constexpr double REDRAW_FIRST_BAND = 1920.0 * 1080.0;

    explicit ArrivingRows(double first_band_pixels) : pixels_per_band_(first_band_pixels) {}

    // A band's rows of the window, top included, bottom not.
    struct Band {
        int top;
        int bottom;
        bool empty() const { return bottom <= top; }
    };

    // Every row of a surface `width` × `height` is still to come. Bands keep the size the
    // last ones were measured to fit.
    void start(int width, int height);
    bool arriving() const { return drawn_ < height_; }
    // The rows drawn so far, from the top.
    int drawn() const { return drawn_; }
    // How many pixels the next band may hold, by the last measure.
    double band_pixels() const { return pixels_per_band_; }

    // The next band, marked drawn; empty when every row is, or when `spent` seconds of this
    // frame (on making the surface, say) leave no room for one.
    Band next(double spent = 0);
    // Every row not drawn yet, as one band, marked drawn.
    Band rest();
    // The last band took `seconds` from its drawing to the display having it.
    void took(double seconds);

private:
    int width_ = 0;
    int height_ = 0;
    int drawn_ = 0;
    double pixels_per_band_;
    int last_band_pixels_ = 0;
};

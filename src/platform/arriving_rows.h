#pragma once

// Internal to the platform: a new window surface drawn and sent a band of rows at a time.

// A new window surface is new memory for both the program and the display server, and on
// some machines touching it the first time costs far more than drawing into it. Drawn and
// sent whole, a large one stalls a frame; these are its rows from the top down, a band a
// frame, each band sized from how long the one before took so that it fits in a frame.
class ArrivingRows {
public:
    // A band's rows of the window, top included, bottom not.
    struct Band {
        int top;
        int bottom;
        bool empty() const { return bottom <= top; }
    };

    // Every row of a surface `width` × `height` is still to come.
    void start(int width, int height);
    bool arriving() const { return drawn_ < height_; }
    // The rows drawn so far, from the top: everything else shows nothing yet.
    int drawn() const { return drawn_; }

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
    double pixels_per_band_ = 0;
    int last_band_pixels_ = 0;
};

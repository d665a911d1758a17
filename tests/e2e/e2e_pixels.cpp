// Screenshots and pixel reads for the end-to-end tests. ImageMagick's import and convert cost
// about a tenth of a second of CPU a call, and the tests make over a hundred of them while
// other suites wait for the CPU; these take a few milliseconds.
//
//   e2e_pixels shot WINDOW FILE            the window's pixels, as a binary PPM
//   e2e_pixels pixel FILE X Y              "r,g,b" of one pixel
//   e2e_pixels count FILE X Y W H R,G,B    how many pixels of the box are within 20 % of that
//                                          colour (the root mean square of the three channels'
//                                          differences at most a fifth of full scale)
//
// Coordinates are the file's own: origin at the top-left.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

struct Rgb {
    int r, g, b;
};

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb;  // three bytes a pixel, row after row

    Rgb at(int x, int y) const {
        if (x < 0 || y < 0 || x >= width || y >= height) {
            throw std::runtime_error("pixel (" + std::to_string(x) + ", " + std::to_string(y) + ") is outside the " +
                                     std::to_string(width) + " x " + std::to_string(height) + " picture");
        }
        const std::size_t i = (static_cast<std::size_t>(y) * width + x) * 3;
        return {rgb[i], rgb[i + 1], rgb[i + 2]};
    }
};

int x_error(Display*, XErrorEvent* error) {
    char text[256];
    XGetErrorText(error->display, error->error_code, text, sizeof text);
    std::cerr << "e2e_pixels: X error: " << text << "\n";
    std::exit(1);
}

Picture grab(const std::string& window_id) {
    std::unique_ptr<Display, decltype(&XCloseDisplay)> display(XOpenDisplay(nullptr), XCloseDisplay);
    if (!display) throw std::runtime_error("cannot open the display");
    XSetErrorHandler(x_error);
    const Window window = std::stoul(window_id, nullptr, 0);
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display.get(), window, &attributes)) throw std::runtime_error("no such window");
    const auto destroy = [](XImage* image) { XDestroyImage(image); };  // a macro, not a function
    std::unique_ptr<XImage, decltype(destroy)> image(
        XGetImage(display.get(), window, 0, 0, attributes.width, attributes.height, AllPlanes, ZPixmap), destroy);
    if (!image) throw std::runtime_error("cannot read the window's pixels");
    const auto shift_of = [](unsigned long mask) {
        int shift = 0;
        while (mask && !(mask & 1)) mask >>= 1, ++shift;
        return shift;
    };
    const int red = shift_of(image->red_mask), green = shift_of(image->green_mask), blue = shift_of(image->blue_mask);
    // Xvfb's 24-bit screens keep a pixel in 32 bits: read those straight, anything else through Xlib.
    const bool words = image->bits_per_pixel == 32;
    Picture picture{attributes.width, attributes.height, {}};
    picture.rgb.reserve(static_cast<std::size_t>(picture.width) * picture.height * 3);
    for (int y = 0; y < picture.height; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(image->data + static_cast<std::ptrdiff_t>(y) *
                                                                                  image->bytes_per_line);
        for (int x = 0; x < picture.width; ++x) {
            const unsigned long pixel = words ? row[x] : XGetPixel(image.get(), x, y);
            picture.rgb.push_back(static_cast<std::uint8_t>((pixel & image->red_mask) >> red));
            picture.rgb.push_back(static_cast<std::uint8_t>((pixel & image->green_mask) >> green));
            picture.rgb.push_back(static_cast<std::uint8_t>((pixel & image->blue_mask) >> blue));
        }
    }
    return picture;
}

void save(const Picture& picture, const std::string& path) {
    std::ofstream out(path, std::ios::binary);
    out << "P6\n" << picture.width << " " << picture.height << "\n255\n";
    out.write(reinterpret_cast<const char*>(picture.rgb.data()), static_cast<std::streamsize>(picture.rgb.size()));
    if (!out.flush()) throw std::runtime_error("cannot write " + path);
}

Picture load(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    int maximum = 0;
    Picture picture;
    in >> magic >> picture.width >> picture.height >> maximum;
    in.get();  // the one whitespace byte before the pixels
    if (!in || magic != "P6" || maximum != 255 || picture.width <= 0 || picture.height <= 0) {
        throw std::runtime_error(path + " is not a screenshot of e2e_pixels shot");
    }
    picture.rgb.resize(static_cast<std::size_t>(picture.width) * picture.height * 3);
    if (!in.read(reinterpret_cast<char*>(picture.rgb.data()), static_cast<std::streamsize>(picture.rgb.size()))) {
        throw std::runtime_error(path + " ends early");
    }
    return picture;
}

Rgb parse_rgb(const std::string& text) {
    Rgb c{};
    char comma1 = 0, comma2 = 0;
    std::istringstream in(text);
    if (!(in >> c.r >> comma1 >> c.g >> comma2 >> c.b) || comma1 != ',' || comma2 != ',') {
        throw std::runtime_error("not a colour R,G,B: " + text);
    }
    return c;
}

bool within_a_fifth(Rgb a, Rgb b) {
    const int dr = a.r - b.r, dg = a.g - b.g, db = a.b - b.b;
    return (dr * dr + dg * dg + db * db) <= 3 * 51 * 51;  // (Δr² + Δg² + Δb²) / 3 <= (255 / 5)²
}

int count(const Picture& picture, int x, int y, int width, int height, Rgb colour) {
    int matching = 0;
    for (int row = y; row < y + height; ++row) {
        for (int column = x; column < x + width; ++column) matching += within_a_fifth(picture.at(column, row), colour);
    }
    return matching;
}

int run(const std::vector<std::string>& args) {
    const auto number = [&](std::size_t i) { return std::stoi(args.at(i)); };
    if (args.size() == 3 && args[0] == "shot") {
        save(grab(args[1]), args[2]);
    } else if (args.size() == 4 && args[0] == "pixel") {
        const Rgb c = load(args[1]).at(number(2), number(3));
        std::cout << c.r << "," << c.g << "," << c.b << "\n";
    } else if (args.size() == 7 && args[0] == "count") {
        std::cout << count(load(args[1]), number(2), number(3), number(4), number(5), parse_rgb(args[6])) << "\n";
    } else {
        std::cerr << "usage: e2e_pixels shot WINDOW FILE | pixel FILE X Y | count FILE X Y W H R,G,B\n";
        return 2;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        return run({argv + 1, argv + argc});
    } catch (const std::exception& error) {
        std::cerr << "e2e_pixels: " << error.what() << "\n";
        return 1;
    }
}

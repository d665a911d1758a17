#include "platform/draw/canvas.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/draw/internal/coverage_grid.h"
#include "platform/draw/internal/draw_command.h"
#include "platform/text/internal/fitted_text.h"
#include "platform/text/internal/font_catalog.h"
#include "platform/draw/internal/frame_diff.h"
#include "platform/media/image.h"
#include "platform/draw/internal/pixel_region.h"
#include "platform/draw/internal/raster.h"
#include "platform/draw/internal/sdl_pixels.h"
#include "platform/text/internal/sdl_text.h"
#include "platform/text/text_label.h"
#include "platform/draw/internal/window_surface.h"

namespace {

constexpr Color CLEAR_COLOR{0, 0, 0, 255};
constexpr Color OPAQUE{255, 255, 255, 255};  // a picture drawn as it is
// Areas left unsent while the window had no surface pile up; past this many boxes they go as one.
constexpr std::size_t MAX_UNSENT_BOXES = 48;

SDL_Color sdl_color(Color color) { return {color.r, color.g, color.b, color.a}; }

double seconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

std::shared_ptr<SDL_Surface> shared_surface(SDL_Surface* surface) {
    if (!surface) return nullptr;
    return {surface, SDL_FreeSurface};
}

// Blended text with each glyph's coverage in its alpha, in the raster's source format.
std::shared_ptr<SDL_Surface> render_line(TTF_Font* font, const TextLabel& label) {
    SDL_Surface* rendered = TTF_RenderUTF8_Blended(font, label.text.c_str(), sdl_color(label.style.color));
    if (!rendered) return nullptr;
    SDL_Surface* converted = SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(rendered);
    return shared_surface(converted);
}

}  // namespace

struct Canvas::Impl {
    Impl(SDL_Window* window, int width, int height)
        : width(width), height(height), screen(window, width, height), coverage(width, height) {}

    int width;
    int height;
    WindowSurface screen;
    std::unique_ptr<Raster> raster;  // at the size the window shows the picture
    SDL_Rect raster_viewport{0, 0, 0, 0};  // where the window shows it
    SDL_Surface* drawn_into = nullptr;     // the window's surface, when the raster draws straight into it
    ArrivingRows arriving{ArrivingRows::NEW_SURFACE_FIRST_BAND};  // rows drawn since the raster was made
    ArrivingRows redrawn{ArrivingRows::REDRAW_FIRST_BAND};        // rows of a whole picture drawn again
    bool shown_once = false;               // later surfaces arrive in bands
    double surface_seconds = 0;            // spent on making the window's surface this frame
    FontCatalog fonts;

    DrawList frame;     // being recorded
    DrawList painted;   // what the raster holds
    bool painted_shown = false;  // whether the window shows it
    PixelRegion unsent;  // painted since the window was last sent them
    ArrivingRows::Band unsent_rows{0, 0};  // window rows whose black bars were not sent yet
    bool everything_unsent = false;
    CoverageGrid coverage;
    bool screen_lost = true;

    // Records a draw that shows on the canvas; one wholly outside it changes no pixel.
    void record(DrawCommand command) {
        if (!(command.right > 0 && command.left < static_cast<float>(width) && command.bottom > 0 &&
              command.top < static_cast<float>(height))) {
            return;
        }
        coverage.mark(command.left, command.top, command.right, command.bottom);
        frame.push_back(std::move(command));
    }

    // A new window surface, or the picture shown at a new size, gets a new raster, drawn from
    // scratch: into the window's surface itself where its pixels are the raster's kind.
    void fit_raster() {
        const auto started = std::chrono::steady_clock::now();
        const WindowSurface::Screen target = screen.screen();
        surface_seconds = target.fresh ? seconds_since(started) : 0.0;
        const WindowSurface::Placement placement = screen.placement();
        const bool in_place = target.surface && WindowSurface::drawable(*target.surface);
        if (raster && !target.fresh && in_place == (drawn_into != nullptr) &&
            SDL_RectEquals(&placement.viewport, &raster_viewport) && raster->scale() == placement.scale) {
            return;
        }
        const SDL_Rect& at = placement.viewport;
        raster = in_place ? std::make_unique<Raster>(*target.surface, PixelBox{at.x, at.y, at.x + at.w, at.y + at.h},
                                                     placement.scale)
                          : std::make_unique<Raster>(at.w, at.h, placement.scale);
        raster_viewport = at;
        drawn_into = in_place ? target.surface : nullptr;
        painted.clear();
        painted_shown = false;
        unsent.clear();
        unsent_rows = {0, 0};
        // Without a surface there are no rows to come: the raster's own memory starts black.
        arriving.start(target.surface ? target.surface->w : 0, target.surface ? target.surface->h : 0);
    }

    // The raster's rows that are the window's `rows`.
    PixelBox raster_rows(ArrivingRows::Band rows) const {
        const int top = std::clamp(rows.top - raster_viewport.y, 0, raster->bounds().bottom);
        const int bottom = std::clamp(rows.bottom - raster_viewport.y, top, raster->bounds().bottom);
        return {0, top, raster->bounds().right, bottom};
    }

    // The rows coming a band a frame, if any: a new surface's, or a whole picture's drawn again.
    ArrivingRows* coming() {
        if (arriving.arriving()) return &arriving;
        return redrawn.arriving() ? &redrawn : nullptr;
    }

    // Brings the raster up to the recorded frame, drawing only where the two differ. While rows
    // come a band a frame, those not drawn yet wait for their band (a new surface's show
    // nothing yet, a picture's drawn again show the last one) and the next band is drawn whole;
    // `every_row` draws all of them at once. The rows that came, if a band did.
    ArrivingRows* paint_frame(bool every_row) {
        fit_raster();
        ArrivingRows* rows = coming();
        // Most frames of play and every pixel a test reads: nothing to compare, nothing to draw.
        if (!rows && frame == painted) return nullptr;
        auto areas = changed_areas(painted, frame, raster->bounds(), raster->scale());
        const bool large = !areas || static_cast<double>(areas->extents().area()) > redrawn.band_pixels();
        if (large && !rows && shown_once && !every_row && drawn_into) {
            rows = &redrawn;
            rows->start(drawn_into->w, drawn_into->h);
        } else if (large && rows == &redrawn) {
            every_row = true;  // a large change again before the last one came: no waiting for ever
        }
        const int drawn_before = rows ? rows->drawn() : 0;
        ArrivingRows::Band band{drawn_before, drawn_before};
        if (rows) band = every_row || !shown_once ? rows->rest() : rows->next(surface_seconds);
        if (frame == painted && band.empty()) return nullptr;
        if (!areas) areas = PixelRegion(raster->bounds());
        if (rows) {
            areas->intersect(raster_rows({0, drawn_before}));
            areas->add(PixelRegion(raster_rows(band)));
        }
        if (rows == &arriving) {
            if (drawn_into) WindowSurface::map_rows(*drawn_into, band);
            unsent_rows = {unsent_rows.empty() ? band.top : unsent_rows.top, band.bottom};
        }
        raster->paint(*areas, frame);
        unsent.add(*areas);
        unsent.simplify(MAX_UNSENT_BOXES);
        painted = frame;
        painted_shown = false;
        return band.empty() ? nullptr : rows;
    }

    bool send() {
        std::vector<PixelBox> areas;
        ArrivingRows::Band rows = unsent_rows;
        if (screen_lost || everything_unsent) {
            rows = {0, arriving.drawn()};
            areas.push_back(raster_rows(rows));
        } else {
            areas = unsent.boxes();
        }
        const bool shown = screen.show(drawn_into ? nullptr : raster->surface(), areas, rows);
        unsent.clear();
        unsent_rows = {0, 0};
        everything_unsent = !shown;
        shown_once = shown_once || shown;
        return shown;
    }

    void render_text(const TextLabel& label, TextLabel::Rendered& rendered) {
        rendered = {};
        rendered.text = label.text;
        rendered.font_name = label.style.font_name;
        rendered.font_size = label.style.font_size;
        rendered.color = label.style.color;
        rendered.max_width = label.max_width;
        if (label.max_width > 0) {
            auto line = render_fitted_line(fonts, label.style.font_name, label.style.font_size, label.text,
                                           label.max_width, label.style.color);
            rendered.pixels = std::move(line.pixels);
            rendered.ascent = line.ascent;
            return;
        }
        TTF_Font* font = fonts.font(label.style.font_name, label.style.font_size, label.text);
        if (!font || label.text.empty()) return;
        rendered.pixels = render_line(font, label);
        rendered.ascent = TTF_FontAscent(font);
    }
};

Canvas::Canvas(SDL_Window* window, int width, int height)
    : impl_(std::make_unique<Impl>(window, width, height)), width_(width), height_(height) {}

Canvas::~Canvas() = default;

void Canvas::clear() {
    impl_->frame.clear();
    impl_->coverage.reset();
}

bool Canvas::present() {
    if (!impl_->screen_lost && impl_->painted_shown && impl_->frame == impl_->painted && !impl_->coming()) return false;
    const auto started = std::chrono::steady_clock::now();
    ArrivingRows* banded = impl_->paint_frame(false);
    impl_->send();
    if (banded) banded->took(seconds_since(started) - impl_->surface_seconds);
    impl_->painted_shown = true;  // the frame, now painted
    impl_->screen_lost = false;
    return true;
}

void Canvas::invalidate() {
    impl_->screen_lost = true;
    impl_->screen.measure();
}

PixelSize Canvas::size_on_screen() const { return impl_->screen.size(); }

bool Canvas::arriving() const { return impl_->coming() != nullptr; }

int Canvas::text_width(const TextStyle& style, const std::string& text) {
    TTF_Font* font = impl_->fonts.font(style.font_name, style.font_size, text);
    int width = 0;
    if (!font || text.empty() || TTF_SizeUTF8(font, text.c_str(), &width, nullptr) != 0) return 0;
    return width;
}

// A window scaled to fit its display holds the picture scaled: the pixel is the one at the
// middle of (x, y)'s scaled square.
Color Canvas::read_pixel(int x, int y) {
    impl_->paint_frame(true);
    const Raster& raster = *impl_->raster;
    const auto shown = [&](int at, int limit) {
        return std::clamp(static_cast<int>(std::floor((at + 0.5f) * raster.scale())), 0, limit - 1);
    };
    return raster.pixel(shown(x, raster.bounds().right), shown(height_ - 1 - y, raster.bounds().bottom));
}

Color Canvas::read_window_pixel(int x, int y) { return impl_->screen.pixel(x, y); }

std::pair<int, int> Canvas::from_window(int x, int y) const {
    const SDL_Point point = impl_->screen.to_picture(x, y);
    return {point.x, height_ - 1 - point.y};
}

void Canvas::fill_rect(float x, float y, float width, float height, Color color) {
    if (color.a == 0) return;
    const float screen_height = static_cast<float>(height_);
    const float left = std::min(x, x + width), right = std::max(x, x + width);
    const float top = screen_height - std::max(y, y + height), bottom = screen_height - std::min(y, y + height);
    // An opaque square of the clear colour where nothing was drawn yet changes no pixel;
    // that is most of the maze's floor, every frame.
    if (color == CLEAR_COLOR && impl_->coverage.untouched(left, top, right, bottom)) return;
    impl_->record({DrawCommand::Kind::Rect, left, top, right, bottom, color, nullptr});
}

void Canvas::fill_circle(float cx, float cy, float radius, Color color) {
    if (color.a == 0) return;
    radius = std::abs(radius);
    const float screen_height = static_cast<float>(height_);
    impl_->record({DrawCommand::Kind::Disc, cx - radius, screen_height - (cy + radius), cx + radius,
                   screen_height - (cy - radius), color, nullptr});
}

void Canvas::draw_image(const Image& image, float x, float y, float width, float height) {
    const auto& pixels = image.pixels();
    if (!pixels || !pixels->surface) return;
    // The surface lives as long as the image's pixels, which the command now shares.
    std::shared_ptr<SDL_Surface> surface(pixels, pixels->surface.get());
    const float top = static_cast<float>(height_) - y - height;
    impl_->record({DrawCommand::Kind::Picture, x, top, x + width, top + height, OPAQUE, std::move(surface)});
}

void Canvas::draw_text(const TextLabel& label) {
    auto& rendered = label.rendered_;
    if (!rendered) rendered = std::make_unique<TextLabel::Rendered>();
    if (rendered->text != label.text || rendered->font_name != label.style.font_name ||
        rendered->font_size != label.style.font_size || rendered->color != label.style.color ||
        rendered->max_width != label.max_width) {
        impl_->render_text(label, *rendered);
    }
    if (!rendered->pixels) return;

    const auto width = static_cast<float>(rendered->pixels->w), height = static_cast<float>(rendered->pixels->h);
    float left = label.x;
    if (label.style.anchor_x == HAlign::Center) left -= width / 2.0f;
    if (label.style.anchor_x == HAlign::Right) left -= width;
    // Window y grows upward; the text's top row sits ascent pixels above the baseline.
    const float top = label.style.anchor_y == VAlign::Baseline ? label.y + rendered->ascent : label.y + height / 2.0f;
    const float x = std::round(left), y = std::round(static_cast<float>(height_) - top);
    // Blended text carries the colour's alpha only in its glyph edges; the rest applies here.
    const Color alpha{0, 0, 0, label.style.color.a};
    impl_->record({DrawCommand::Kind::Picture, x, y, x + width, y + height, alpha, rendered->pixels});
}

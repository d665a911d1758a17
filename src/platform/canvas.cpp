/*
 * Records a frame's draws as a list of commands in screen pixels and replays the list through an
 * SDL renderer only when its pixels are needed. Callers clear, draw, then present; presenting
 * compares the new list with the one last shown and leaves the renderer alone when they are equal.
 * In the replay, neighbouring rectangles or neighbouring discs share one geometry call, while an
 * image or a text takes a copy call of its own. Image textures are cached per pixel buffer and
 * text textures in the label; both carry a content number that stands for their pixels in the
 * comparison.
 */
#include "platform/canvas.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <vector>

#include "platform/coverage_grid.h"
#include "platform/font_catalog.h"
#include "platform/image.h"
#include "platform/sdl_pixels.h"
#include "platform/sdl_text.h"
#include "platform/text_label.h"

namespace {

// Circles are quads textured with one white disc, so a run of them is a single call.
constexpr int DISC_SIZE = 128;
constexpr Color CLEAR_COLOR{0, 0, 0, 255};

SDL_Color sdl_color(Color color) { return {color.r, color.g, color.b, color.a}; }

SDL_Texture* make_disc(SDL_Renderer* renderer) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, DISC_SIZE, DISC_SIZE, 32, SDL_PIXELFORMAT_RGBA32);
    if (!surface) return nullptr;
    const float radius = DISC_SIZE / 2.0f;
    for (int row = 0; row < DISC_SIZE; ++row) {
        // Rows are reached by the surface's pitch in bytes, which may be more than the width times
        // four.
        auto* pixels = reinterpret_cast<Uint32*>(static_cast<Uint8*>(surface->pixels) + row * surface->pitch);
        for (int col = 0; col < DISC_SIZE; ++col) {
            // Distances are taken from pixel centres, so the disc is symmetric: column 0 gives
            // -63.5 and column 127 gives 63.5.
            const float dx = col + 0.5f - radius;
            const float dy = row + 0.5f - radius;
            const bool inside = dx * dx + dy * dy <= radius * radius;
            // White lets the vertex colour tint the disc to any colour. Pixels outside are white
            // too, with alpha 0, so that linear filtering does not darken the rim.
            pixels[col] = SDL_MapRGBA(surface->format, 255, 255, 255, inside ? 255 : 0);
        }
    }
    SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer, surface);
    SDL_FreeSurface(surface);
    if (texture) {
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
    }
    return texture;
}

// One recorded draw, in screen pixels (y downward).
struct DrawCommand {
    enum class Kind : std::uint8_t { Rect, Disc, Texture };
    Kind kind;
    // Rect and Disc: the quad's edges; Texture: the target rectangle.
    float left;
    float top;
    float right_or_width;
    float bottom_or_height;
    SDL_Color color;
    // Texture: which picture; textures are compared by it, never by address.
    std::uint64_t content = 0;
    SDL_Texture* texture = nullptr;

    // The texture pointer is left out because a destroyed texture's address can be reused by a new
    // one; the content number changes with each new texture.
    friend bool operator==(const DrawCommand& a, const DrawCommand& b) {
        return a.kind == b.kind && a.left == b.left && a.top == b.top && a.right_or_width == b.right_or_width &&
               a.bottom_or_height == b.bottom_or_height && a.color.r == b.color.r && a.color.g == b.color.g &&
               a.color.b == b.color.b && a.color.a == b.color.a && a.content == b.content;
    }
};

using DrawList = std::vector<DrawCommand>;

struct CachedTexture {
    // Weak, so the cache does not keep an image's pixels alive and can tell when they are gone.
    std::weak_ptr<Image::Pixels> owner;
    SDL_Texture* texture = nullptr;
    std::uint64_t content = 0;
};

}  // namespace

struct Canvas::Impl {
    Impl(SDL_Renderer* renderer, int width, int height)
        : renderer(renderer), width(width), height(height), coverage(width, height) {}

    SDL_Renderer* renderer;
    int width;
    int height;
    // Labels hold a weak reference to this token. Once it has expired, the texture in the label
    // came from a canvas that is gone, and draw_text renders the text anew.
    std::shared_ptr<void> alive = std::make_shared<int>(0);
    FontCatalog fonts;
    std::map<const Image::Pixels*, CachedTexture> textures;
    // Images and text draw from this one counter, so two textures never share a number; 0 is left
    // to rectangles and discs.
    std::uint64_t next_content = 1;
    SDL_Texture* disc = nullptr;
    // Kept apart from the pointer so that a failed attempt is not repeated for every circle.
    bool disc_made = false;

    DrawList frame;      // being recorded
    DrawList on_screen;  // what the last present() showed
    CoverageGrid coverage;
    // Set by draw_frame and reset by clear, so read_pixel and present can share one drawing of the
    // frame.
    bool frame_drawn = false;
    // Starts true so that the first present goes out even if its frame is empty, like the initial
    // on_screen.
    bool screen_lost = true;

    // Pending geometry, all of it with one texture (none for rectangles, the disc for circles).
    std::vector<SDL_Vertex> vertices;
    std::vector<int> indices;
    SDL_Texture* pending_texture = nullptr;
    int render_calls = 0;

    // Records a draw that shows on the canvas; one wholly outside it changes no pixel.
    void record(const DrawCommand& command, float left, float top, float right, float bottom) {
        // Touching an edge is not enough: on a canvas 800 wide, a draw with left at 800 is
        // dropped. The test is negated as a whole so that NaN coordinates, which fail every
        // comparison, are dropped too.
        if (!(right > 0 && left < width && bottom > 0 && top < height)) return;
        coverage.mark(left, top, right, bottom);
        frame.push_back(command);
    }

    void add_quad(const DrawCommand& quad, SDL_Texture* texture) {
        // One geometry call takes one texture, so a change of texture sends the earlier quads
        // first and keeps the draw order.
        if (texture != pending_texture) flush();
        pending_texture = texture;
        const float left = quad.left, top = quad.top, right = quad.right_or_width, bottom = quad.bottom_or_height;
        const int first = static_cast<int>(vertices.size());
        vertices.push_back({{left, bottom}, quad.color, {0.0f, 1.0f}});
        vertices.push_back({{right, bottom}, quad.color, {1.0f, 1.0f}});
        vertices.push_back({{right, top}, quad.color, {1.0f, 0.0f}});
        vertices.push_back({{left, top}, quad.color, {0.0f, 0.0f}});
        // Two triangles share the diagonal from bottom left to top right. For the second quad of a
        // run, first is 4 and the indices are 4, 5, 6, 4, 6, 7.
        for (int offset : {0, 1, 2, 0, 2, 3}) indices.push_back(first + offset);
    }

    void flush() {
        // Often there is nothing pending, as between two pictures in a row; no call is made or
        // counted then.
        if (indices.empty()) return;
        SDL_RenderGeometry(renderer, pending_texture, vertices.data(), static_cast<int>(vertices.size()),
                           indices.data(), static_cast<int>(indices.size()));
        ++render_calls;
        vertices.clear();
        indices.clear();
    }

    void draw_commands() {
        for (const DrawCommand& command : frame) {
            switch (command.kind) {
                case DrawCommand::Kind::Rect: add_quad(command, nullptr); break;
                case DrawCommand::Kind::Disc: add_quad(command, disc_texture()); break;
                case DrawCommand::Kind::Texture: {
                    // Quads still pending were recorded before this picture; sent after it, they
                    // would cover it.
                    flush();
                    const SDL_FRect target{command.left, command.top, command.right_or_width,
                                           command.bottom_or_height};
                    SDL_RenderCopyF(renderer, command.texture, nullptr, &target);
                    ++render_calls;
                    break;
                }
            }
        }
        flush();
    }

    // Made on the first circle: the menu has none, and the first frame comes sooner without it.
    SDL_Texture* disc_texture() {
        if (!disc_made) disc = make_disc(renderer);
        disc_made = true;
        return disc;
    }

    void clear_target() {
        // SDL clears with the current draw colour. It must stay the colour fill_rect tests for,
        // since that skips such squares on untouched ground.
        SDL_SetRenderDrawColor(renderer, CLEAR_COLOR.r, CLEAR_COLOR.g, CLEAR_COLOR.b, CLEAR_COLOR.a);
        SDL_RenderClear(renderer);
    }

    void draw_frame() {
        render_calls = 0;
        clear_target();
        draw_commands();
        frame_drawn = true;
    }

    SDL_Texture* texture_for(const Image& image, std::uint64_t& content) {
        const auto& pixels = image.pixels();
        auto& cached = textures[pixels.get()];
        // The map's key is a bare address, which a new image may reuse after the old pixels are
        // freed. Comparing the owner catches that and replaces the stale texture.
        if (!cached.texture || cached.owner.lock() != pixels) {
            if (cached.texture) SDL_DestroyTexture(cached.texture);
            cached.owner = pixels;
            // A new number makes any frame using this texture differ from the one on screen.
            cached.content = next_content++;
            cached.texture = SDL_CreateTextureFromSurface(renderer, pixels->surface.get());
            if (cached.texture) SDL_SetTextureBlendMode(cached.texture, SDL_BLENDMODE_BLEND);
        }
        content = cached.content;
        return cached.texture;
    }

    void forget_dead_textures() {
        for (auto it = textures.begin(); it != textures.end();) {
            if (it->second.owner.expired()) {
                if (it->second.texture) SDL_DestroyTexture(it->second.texture);
                it = textures.erase(it);
            } else {
                ++it;
            }
        }
    }

    void render_text(const TextLabel& label, TextLabel::Rendered& rendered) {
        // A texture from a canvas that is gone is not destroyed here; only one made by a living
        // canvas is.
        if (rendered.texture && !rendered.canvas_alive.expired()) SDL_DestroyTexture(rendered.texture);
        rendered = {};
        rendered.canvas_alive = alive;
        rendered.content = next_content++;
        // The inputs are stored before anything can fail, so a label with empty text or no font is
        // not rendered again until one of them changes.
        rendered.text = label.text;
        rendered.font_name = label.style.font_name;
        rendered.font_size = label.style.font_size;
        rendered.color = label.style.color;
        TTF_Font* font = fonts.font(label.style.font_name, label.style.font_size, label.text);
        if (!font || label.text.empty()) return;
        SDL_Surface* surface = TTF_RenderUTF8_Blended(font, label.text.c_str(), sdl_color(label.style.color));
        if (!surface) return;
        rendered.texture = SDL_CreateTextureFromSurface(renderer, surface);
        rendered.width = surface->w;
        rendered.height = surface->h;
        rendered.ascent = TTF_FontAscent(font);
        SDL_FreeSurface(surface);
        if (rendered.texture) {
            SDL_SetTextureBlendMode(rendered.texture, SDL_BLENDMODE_BLEND);
            // Blended text carries the colour's alpha only in its glyph edges.
            SDL_SetTextureAlphaMod(rendered.texture, label.style.color.a);
        }
    }
};

Canvas::Canvas(SDL_Renderer* renderer, int width, int height)
    : impl_(std::make_unique<Impl>(renderer, width, height)), width_(width), height_(height) {
    // This mode governs untextured rectangles; textures have their own blend mode set when they
    // are made.
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
}

// The renderer must still exist here, as these textures belong to it.
Canvas::~Canvas() {
    if (impl_->disc) SDL_DestroyTexture(impl_->disc);
    for (auto& [key, cached] : impl_->textures) {
        if (cached.texture) SDL_DestroyTexture(cached.texture);
    }
}

// on_screen is kept, because the next present compares the new recording with it.
void Canvas::clear() {
    impl_->frame.clear();
    impl_->coverage.reset();
    impl_->frame_drawn = false;
}

bool Canvas::present() {
    if (!impl_->screen_lost && impl_->frame == impl_->on_screen) return false;
    // read_pixel may already have drawn this frame.
    if (!impl_->frame_drawn) impl_->draw_frame();
    SDL_RenderPresent(impl_->renderer);
    impl_->on_screen = impl_->frame;
    impl_->screen_lost = false;
    impl_->forget_dead_textures();
    return true;
}

// The next present then shows its frame even if it equals the last one.
void Canvas::invalidate() { impl_->screen_lost = true; }

// The frame is read on screen, where a window scaled to fit its display holds the picture
// scaled and letterboxed: the pixel is the one at the middle of (x, y)'s scaled square.
Color Canvas::read_pixel(int x, int y) {
    if (!impl_->frame_drawn) impl_->draw_frame();
    float scale_x = 1.0f, scale_y = 1.0f;
    SDL_RenderGetScale(impl_->renderer, &scale_x, &scale_y);
    SDL_Rect viewport{};
    SDL_RenderGetViewport(impl_->renderer, &viewport);
    const auto on_screen = [](int offset, int at, float scale) {
        // The viewport's offset is in unscaled units, so it is added before scaling: offset 10, x
        // 20 and scale 0.5 give 30.5 * 0.5 = 15.25, pixel 15.
        return static_cast<int>(std::floor((offset + at + 0.5f) * scale));
    };
    const SDL_Rect pixel{on_screen(viewport.x, x, scale_x), on_screen(viewport.y, height_ - 1 - y, scale_y), 1, 1};
    Uint8 rgba[4] = {};
    SDL_RenderReadPixels(impl_->renderer, &pixel, SDL_PIXELFORMAT_RGBA32, rgba, 4);
    return {rgba[0], rgba[1], rgba[2], rgba[3]};
}

int Canvas::render_calls() const { return impl_->render_calls; }

void Canvas::fill_rect(float x, float y, float width, float height, Color color) {
    if (color.a == 0) return;
    const float screen_height = static_cast<float>(height_);
    // Callers measure y upward from the bottom, the renderer downward from the top. With a canvas
    // 600 high, y 100 and height 50 give top 450 and bottom 500.
    const float left = x, right = x + width, top = screen_height - (y + height), bottom = screen_height - y;
    // An opaque square of the clear colour where nothing was drawn yet changes no pixel;
    // that is most of the maze's floor, every frame.
    if (color == CLEAR_COLOR && impl_->coverage.untouched(left, top, right, bottom)) return;
    impl_->record({DrawCommand::Kind::Rect, left, top, right, bottom, sdl_color(color)}, left, top, right, bottom);
}

void Canvas::fill_circle(float cx, float cy, float radius, Color color) {
    if (color.a == 0) return;
    const float screen_height = static_cast<float>(height_);
    const float left = cx - radius, right = cx + radius, top = screen_height - (cy + radius),
                bottom = screen_height - (cy - radius);
    impl_->record({DrawCommand::Kind::Disc, left, top, right, bottom, sdl_color(color)}, left, top, right, bottom);
}

void Canvas::draw_image(const Image& image, float x, float y, float width, float height) {
    std::uint64_t content = 0;
    SDL_Texture* texture = impl_->texture_for(image, content);
    if (!texture) return;
    const float top = static_cast<float>(height_) - y - height;
    // The command holds width and height for the copy call, while record needs the right and
    // bottom edges for clipping and coverage.
    impl_->record({DrawCommand::Kind::Texture, x, top, width, height, {}, content, texture}, x, top, x + width,
                  top + height);
}

void Canvas::draw_text(const TextLabel& label) {
    auto& rendered = label.rendered_;
    if (!rendered) rendered = std::make_unique<TextLabel::Rendered>();
    // Position and anchors are not compared, so a label that only moves keeps its texture. A new
    // Rendered has an empty weak reference, which counts as expired, so the first draw renders.
    if (rendered->canvas_alive.expired() || rendered->text != label.text ||
        rendered->font_name != label.style.font_name || rendered->font_size != label.style.font_size ||
        rendered->color != label.style.color) {
        impl_->render_text(label, *rendered);
    }
    if (!rendered->texture) return;

    float left = label.x;
    if (label.style.anchor_x == HAlign::Center) left -= rendered->width / 2.0f;
    if (label.style.anchor_x == HAlign::Right) left -= static_cast<float>(rendered->width);
    // Window y grows upward; the texture's top row sits ascent pixels above the baseline.
    float top = label.style.anchor_y == VAlign::Baseline ? label.y + rendered->ascent
                                                         : label.y + rendered->height / 2.0f;
    // Whole pixels keep the glyphs sharp. A text 101 wide centred on 200 starts at 149.5, rounded
    // to 150; a baseline at 100 with ascent 24 on a canvas 600 high puts the top row at 476.
    const float x = std::round(left), y = std::round(static_cast<float>(height_) - top);
    const auto width = static_cast<float>(rendered->width), height = static_cast<float>(rendered->height);
    impl_->record({DrawCommand::Kind::Texture, x, y, width, height, {}, rendered->content, rendered->texture}, x, y,
                  x + width, y + height);
}

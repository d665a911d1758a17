#include "platform/canvas.h"

#include <SDL.h>

#include <cmath>
#include <map>
#include <vector>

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

bool overlaps(const SDL_FRect& a, const SDL_FRect& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

SDL_Texture* make_disc(SDL_Renderer* renderer) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, DISC_SIZE, DISC_SIZE, 32, SDL_PIXELFORMAT_RGBA32);
    if (!surface) return nullptr;
    const float radius = DISC_SIZE / 2.0f;
    for (int row = 0; row < DISC_SIZE; ++row) {
        auto* pixels = reinterpret_cast<Uint32*>(static_cast<Uint8*>(surface->pixels) + row * surface->pitch);
        for (int col = 0; col < DISC_SIZE; ++col) {
            const float dx = col + 0.5f - radius;
            const float dy = row + 0.5f - radius;
            const bool inside = dx * dx + dy * dy <= radius * radius;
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

struct CachedTexture {
    std::weak_ptr<Image::Pixels> owner;
    SDL_Texture* texture = nullptr;
};

}  // namespace

struct Canvas::Impl {
    Impl(SDL_Renderer* renderer, int height) : renderer(renderer), height(height) {}

    SDL_Renderer* renderer;
    int height;
    std::shared_ptr<void> alive = std::make_shared<int>(0);
    FontCatalog fonts;
    std::map<const Image::Pixels*, CachedTexture> textures;
    SDL_Texture* disc = nullptr;
    // Pending geometry, all of it with one texture (none for rectangles, the disc for circles).
    std::vector<SDL_Vertex> vertices;
    std::vector<int> indices;
    SDL_Texture* pending_texture = nullptr;
    // Screen areas drawn on since the last clear.
    std::vector<SDL_FRect> touched;
    int render_calls = 0;

    SDL_FPoint to_screen(float x, float y) const { return {x, static_cast<float>(height) - y}; }

    // An axis-aligned quad from (left, bottom) to (right, top) in window coordinates.
    void add_quad(float left, float bottom, float right, float top, SDL_Color color, SDL_Texture* texture) {
        if (texture != pending_texture) flush();
        pending_texture = texture;
        const int first = static_cast<int>(vertices.size());
        vertices.push_back({to_screen(left, bottom), color, {0.0f, 1.0f}});
        vertices.push_back({to_screen(right, bottom), color, {1.0f, 1.0f}});
        vertices.push_back({to_screen(right, top), color, {1.0f, 0.0f}});
        vertices.push_back({to_screen(left, top), color, {0.0f, 0.0f}});
        for (int offset : {0, 1, 2, 0, 2, 3}) indices.push_back(first + offset);
        touch(left, bottom, right - left, top - bottom);
    }

    void touch(float x, float y, float width, float height_) {
        touched.push_back({x, static_cast<float>(height) - y - height_, width, height_});
    }

    // Whether the area still shows nothing but the clear colour.
    bool untouched(float x, float y, float width, float height_) const {
        const SDL_FRect area{x, static_cast<float>(height) - y - height_, width, height_};
        for (const auto& drawn : touched) {
            if (overlaps(area, drawn)) return false;
        }
        return true;
    }

    void flush() {
        if (indices.empty()) return;
        SDL_RenderGeometry(renderer, pending_texture, vertices.data(), static_cast<int>(vertices.size()),
                           indices.data(), static_cast<int>(indices.size()));
        ++render_calls;
        vertices.clear();
        indices.clear();
    }

    SDL_Texture* texture_for(const Image& image) {
        const auto& pixels = image.pixels();
        auto& cached = textures[pixels.get()];
        if (cached.texture && cached.owner.lock() == pixels) return cached.texture;
        if (cached.texture) SDL_DestroyTexture(cached.texture);
        cached.owner = pixels;
        cached.texture = SDL_CreateTextureFromSurface(renderer, pixels->surface.get());
        if (cached.texture) SDL_SetTextureBlendMode(cached.texture, SDL_BLENDMODE_BLEND);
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
        if (rendered.texture && !rendered.canvas_alive.expired()) SDL_DestroyTexture(rendered.texture);
        rendered = {};
        rendered.canvas_alive = alive;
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
    : impl_(std::make_unique<Impl>(renderer, height)), width_(width), height_(height) {
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
    impl_->disc = make_disc(renderer);
}

Canvas::~Canvas() {
    if (impl_->disc) SDL_DestroyTexture(impl_->disc);
    for (auto& [key, cached] : impl_->textures) {
        if (cached.texture) SDL_DestroyTexture(cached.texture);
    }
}

void Canvas::clear() {
    impl_->vertices.clear();
    impl_->indices.clear();
    impl_->touched.clear();
    impl_->render_calls = 0;
    SDL_SetRenderDrawColor(impl_->renderer, 0, 0, 0, 255);
    SDL_RenderClear(impl_->renderer);
}

void Canvas::present() {
    impl_->flush();
    SDL_RenderPresent(impl_->renderer);
    impl_->forget_dead_textures();
}

void Canvas::flush() { impl_->flush(); }

// The frame is read on screen, where a window scaled to fit its display holds the picture
// scaled and letterboxed: the pixel is the one at the middle of (x, y)'s scaled square.
Color Canvas::read_pixel(int x, int y) {
    impl_->flush();
    float scale_x = 1.0f, scale_y = 1.0f;
    SDL_RenderGetScale(impl_->renderer, &scale_x, &scale_y);
    SDL_Rect viewport{};
    SDL_RenderGetViewport(impl_->renderer, &viewport);
    const auto on_screen = [](int offset, int at, float scale) {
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
    // An opaque square of the clear colour where nothing was drawn yet changes no pixel;
    // that is most of the maze's floor, every frame.
    if (color == CLEAR_COLOR && impl_->untouched(x, y, width, height)) return;
    impl_->add_quad(x, y, x + width, y + height, sdl_color(color), nullptr);
}

void Canvas::fill_circle(float cx, float cy, float radius, Color color) {
    if (color.a == 0) return;
    impl_->add_quad(cx - radius, cy - radius, cx + radius, cy + radius, sdl_color(color), impl_->disc);
}

void Canvas::draw_image(const Image& image, float x, float y, float width, float height) {
    impl_->flush();
    SDL_Texture* texture = impl_->texture_for(image);
    if (!texture) return;
    const SDL_FRect target{x, static_cast<float>(height_) - y - height, width, height};
    SDL_RenderCopyF(impl_->renderer, texture, nullptr, &target);
    impl_->touch(x, y, width, height);
    ++impl_->render_calls;
}

void Canvas::draw_text(const TextLabel& label) {
    auto& rendered = label.rendered_;
    if (!rendered) rendered = std::make_unique<TextLabel::Rendered>();
    if (rendered->canvas_alive.expired() || rendered->text != label.text ||
        rendered->font_name != label.style.font_name || rendered->font_size != label.style.font_size ||
        rendered->color != label.style.color) {
        impl_->render_text(label, *rendered);
    }
    if (!rendered->texture) return;
    impl_->flush();

    float left = label.x;
    if (label.style.anchor_x == HAlign::Center) left -= rendered->width / 2.0f;
    if (label.style.anchor_x == HAlign::Right) left -= static_cast<float>(rendered->width);
    // Window y grows upward; the texture's top row sits ascent pixels above the baseline.
    float top = label.style.anchor_y == VAlign::Baseline ? label.y + rendered->ascent
                                                         : label.y + rendered->height / 2.0f;
    const SDL_FRect target{std::round(left), std::round(static_cast<float>(height_) - top),
                           static_cast<float>(rendered->width), static_cast<float>(rendered->height)};
    SDL_RenderCopyF(impl_->renderer, rendered->texture, nullptr, &target);
    impl_->touched.push_back(target);
    ++impl_->render_calls;
}

/*
 * Renders one line of text to an RGBA surface, using several font faces where one lacks a
 * character. The text goes through fit_text() with a callback that measures advances, is split
 * into runs of one face each, and each run is rendered on its own. The runs are then copied side
 * by side onto a shared baseline. If a face is missing or a step of the rendering fails, the
 * result is empty rather than a partial line.
 */
#include "platform/text/internal/fitted_text.h"

#include <algorithm>
#include <vector>

#include "text/text_fit.h"
#include "platform/text/internal/font_catalog.h"

namespace {

// The face is borrowed from the catalog; pixels stays null until the run is rendered.
struct Run {
    TTF_Font* face;
    std::string text;
    std::shared_ptr<SDL_Surface> pixels;
};

std::shared_ptr<SDL_Surface> render_run(TTF_Font* face, const std::string& text, Color color) {
    SDL_Surface* rendered = TTF_RenderUTF8_Blended(face, text.c_str(), {color.r, color.g, color.b, color.a});
    if (!rendered) return nullptr;
    SDL_Surface* converted = SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(rendered);
    if (!converted) return nullptr;
    return {converted, SDL_FreeSurface};
}

// Consecutive characters drawn by the same face; the text is well-formed UTF-8.
std::vector<Run> split_by_face(FontCatalog& fonts, const std::string& family, int size, const std::string& text) {
    std::vector<Run> runs;
    const auto* bytes = reinterpret_cast<const FcChar8*>(text.data());
    int left = static_cast<int>(text.size());
    while (left > 0) {
        FcChar32 character = 0;
        const int used = FcUtf8ToUcs4(bytes, &character, left);
        if (used <= 0) break;
        TTF_Font* face = fonts.font_for(family, size, character);
        if (!face) return {};
        // Characters needing faces A, A, B, A become three runs, of two, one and one.
        if (runs.empty() || runs.back().face != face) runs.push_back({face, {}, nullptr});
        runs.back().text.append(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(used));
        bytes += used;
        left -= used;
    }
    return runs;
}

}  // namespace

LinePixels render_fitted_line(FontCatalog& fonts, const std::string& family, int size, const std::string& text,
                              int max_width, Color color) {
    const auto advance = [&](char32_t previous, char32_t character) {
        TTF_Font* face = fonts.font_for(family, size, character);
        int width = 0;
        if (!face || TTF_GlyphMetrics32(face, character, nullptr, nullptr, nullptr, nullptr, &width) != 0) return 0;
        // Kerning counts only within a face, since runs are rendered separately.
        if (previous && fonts.font_for(family, size, previous) == face) {
            width += TTF_GetFontKerningSizeGlyphs32(face, previous, character);
        }
        return width;
    };
    std::vector<Run> runs = split_by_face(fonts, family, size, fit_text(text, max_width, advance));

    int width = 0, ascent = 0, descent = 0;
    for (Run& run : runs) {
        run.pixels = render_run(run.face, run.text, color);
        if (!run.pixels) return {};
        width += run.pixels->w;
        ascent = std::max(ascent, TTF_FontAscent(run.face));
        descent = std::max(descent, run.pixels->h - TTF_FontAscent(run.face));
    }
    // A single run that fits needs no copy.
    if (runs.size() == 1 && width <= max_width) return {runs.front().pixels, ascent};
    // A glyph's edge may reach a pixel past its advance: the width holds, the edge goes.
    width = std::min(width, max_width);
    if (width <= 0 || ascent + descent <= 0) return {};
    SDL_Surface* line = SDL_CreateRGBSurfaceWithFormat(0, width, ascent + descent, 32, SDL_PIXELFORMAT_RGBA32);
    if (!line) return {};
    int x = 0;
    for (const Run& run : runs) {
        // Copies colour and alpha unchanged; blending onto the transparent line would darken the
        // soft edges.
        SDL_SetSurfaceBlendMode(run.pixels.get(), SDL_BLENDMODE_NONE);
        // Lowers a run with a smaller ascent so that the baselines meet: ascent 20 in a line of 24
        // starts at y = 4.
        SDL_Rect at{x, ascent - TTF_FontAscent(run.face), run.pixels->w, run.pixels->h};
        SDL_BlitSurface(run.pixels.get(), nullptr, line, &at);
        x += run.pixels->w;
    }
    return {std::shared_ptr<SDL_Surface>(line, SDL_FreeSurface), ascent};
}

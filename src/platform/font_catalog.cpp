/*
 * Turns a family name into a font file through fontconfig, opens it with SDL_ttf and keeps the
 * result by family and size. The catalog owns the fonts, so a pointer from font() must not be used
 * after the catalog is gone.
 */
#include "platform/font_catalog.h"

#include <fontconfig/fontconfig.h>

#include <iostream>

#include "platform/paths.h"

namespace {

// Our own aliases (for example the comic face of the result screens), loaded once.
void load_font_aliases() {
    // A local static is initialised once, even with several threads calling. A failed load is
    // neither reported nor tried again.
    static const bool loaded = [] {
        const auto conf = program_root() / "config" / "fonts.conf";
        return FcConfigParseAndLoad(FcConfigGetCurrent(), reinterpret_cast<const FcChar8*>(conf.c_str()),
                                    FcFalse) == FcTrue;
    }();
    (void)loaded;
}

}  // namespace

FontCatalog::FontCatalog() { TTF_Init(); }

FontCatalog::~FontCatalog() {
    for (auto& [key, font] : fonts_) {
        if (font) TTF_CloseFont(font);
    }
    // Fonts have to be closed before the library shuts down.
    TTF_Quit();
}

std::string FontCatalog::resolve(const std::string& family) {
    load_font_aliases();
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(family.c_str()));
    if (!pattern) return {};
    // Configuration rules, our aliases among them, apply first, then defaults fill what is still
    // unset; FcFontMatch expects both steps done.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (!match) return {};
    std::string path;
    FcChar8* file = nullptr;
    // file points into match, so it is copied before the pattern is destroyed.
    if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) path = reinterpret_cast<char*>(file);
    FcPatternDestroy(match);
    return path;
}

TTF_Font* FontCatalog::font(const std::string& family, int size) {
    auto key = std::make_pair(family, size);
    if (auto found = fonts_.find(key); found != fonts_.end()) return found->second;
    TTF_Font* font = nullptr;
    const std::string path = resolve(family);
    if (!path.empty()) font = TTF_OpenFont(path.c_str(), size);
    if (!font) {
        std::cerr << "No font for \"" << family << "\": " << TTF_GetError() << "\n";
    }
    // A failure is stored as null too, so it is reported once and not looked up again.
    fonts_.emplace(key, font);
    return font;
}

/*
 * Turns a family name and a size into an open SDL_ttf face, asking fontconfig for the file and
 * keeping opened faces until the catalog goes. A lookup starts from the family's own file and asks
 * again, with the characters wanted, when that face lacks some. Faces are kept by path and size,
 * so two families that resolve to one file share a face. The fontconfig state below is plain
 * globals shared by all catalogs, so a prepare() on another thread has to finish before a catalog
 * is made.
 */
#include "platform/text/internal/font_catalog.h"

#include <fontconfig/fontconfig.h>

#include <iostream>

#include "platform/files/paths.h"

namespace {

// fontconfig's configuration lives while any catalog does, and goes with the last one.
int live_catalogs = 0;
bool configured = false;

}  // namespace

void FontCatalog::prepare() {
    // The constructor calls this too, so work already done ahead of time is not repeated.
    if (configured) return;
    FcInit();
    // Our own aliases (for example the comic face of the result screens).
    const auto conf = program_root() / "config" / "fonts.conf";
    // With FcFalse a missing fonts.conf is no error, and matching goes on with fontconfig's own
    // configuration.
    FcConfigParseAndLoad(FcConfigGetCurrent(), reinterpret_cast<const FcChar8*>(conf.c_str()), FcFalse);
    configured = true;
}

void FontCatalog::release_unused() {
    // A live catalog still needs the configuration, and its destructor will let it go.
    if (live_catalogs > 0 || !configured) return;
    FcFini();
    configured = false;
}

FontCatalog::FontCatalog() {
    TTF_Init();
    ++live_catalogs;
    prepare();
}

FontCatalog::~FontCatalog() {
    // Faces close before TTF_Quit, which may shut down the library they depend on. An entry is
    // null where opening failed.
    for (auto& [key, font] : fonts_) {
        if (font) TTF_CloseFont(font);
    }
    TTF_Quit();
    // SDL_ttf counts its own starts and stops, but FcFini drops everything at once, so it waits
    // for the last catalog. Clearing the flag lets a later catalog load again.
    if (--live_catalogs == 0) {
        FcFini();
        configured = false;
    }
}

namespace {

std::vector<FcChar32> code_points(const std::string& text) {
    std::vector<FcChar32> result;
    const auto* bytes = reinterpret_cast<const FcChar8*>(text.data());
    int left = static_cast<int>(text.size());
    while (left > 0) {
        FcChar32 code_point;
        const int used = FcUtf8ToUcs4(bytes, &code_point, left);
        // Stops at the first malformed sequence, so whatever follows it has no part in choosing a
        // face.
        if (used <= 0) break;
        result.push_back(code_point);
        bytes += used;
        left -= used;
    }
    return result;
}

bool covers(TTF_Font* font, const std::vector<FcChar32>& characters) {
    for (FcChar32 character : characters) {
        if (!TTF_GlyphIsProvided32(font, character)) return false;
    }
    return true;
}

}  // namespace

std::string FontCatalog::resolve(const std::string& family, const std::vector<FcChar32>& characters) const {
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(family.c_str()));
    if (!pattern) return {};
    if (!characters.empty()) {
        // fontconfig ranks coverage above the family name, so this finds a face with the letters.
        FcCharSet* charset = FcCharSetCreate();
        for (FcChar32 character : characters) FcCharSetAddChar(charset, character);
        FcPatternAddCharSet(pattern, FC_CHARSET, charset);
        // The pattern keeps its own reference to the set.
        FcCharSetDestroy(charset);
    }
    // Matching needs both steps first: the configuration's rules, our aliases among them, then
    // defaults for what the pattern leaves unset.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (!match) return {};
    std::string path;
    FcChar8* file = nullptr;
    // The string belongs to the match, so it is copied before the match is destroyed.
    if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) path = reinterpret_cast<char*>(file);
    FcPatternDestroy(match);
    return path;
}

TTF_Font* FontCatalog::open(const std::string& path, int size) {
    auto key = std::make_pair(path, size);
    // A failed open is kept as null too, so its error is printed once per path and size.
    if (auto found = fonts_.find(key); found != fonts_.end()) return found->second;
    TTF_Font* font = path.empty() ? nullptr : TTF_OpenFont(path.c_str(), size);
    if (!font) std::cerr << "Cannot open font \"" << path << "\": " << TTF_GetError() << "\n";
    fonts_.emplace(key, font);
    return font;
}

TTF_Font* FontCatalog::font(const std::string& family, int size, const std::string& text) {
    auto& path = family_files_[family];
    // Empty means not resolved yet or nothing found, so a family without a file is looked up again
    // on the next call.
    if (path.empty()) path = resolve(family, {});
    TTF_Font* font = open(path, size);
    if (!font || text.empty()) return font;
    const auto characters = code_points(text);
    if (covers(font, characters)) return font;
    // The family lacks some letters (Cyrillic in a Latin-only face): take one that has them.
    TTF_Font* fallback = open(resolve(family, characters), size);
    // The fallback is not checked again: fontconfig returns its closest match, which can still
    // lack some characters.
    return fallback ? fallback : font;
}

TTF_Font* FontCatalog::font_for(const std::string& family, int size, char32_t character) {
    TTF_Font* own = font(family, size);
    if (!own || TTF_GlyphIsProvided32(own, character)) return own;
    // The file is remembered even when empty, so the match runs once per family and character.
    auto [entry, added] = fallback_files_.try_emplace({family, character});
    if (added) entry->second = resolve(family, {character});
    TTF_Font* fallback = open(entry->second, size);
    return fallback && TTF_GlyphIsProvided32(fallback, character) ? fallback : own;
}

#pragma once

#include "platform/internal.h"

// Internal to the platform: fonts by family name through fontconfig, opened once per size.
#include <SDL_ttf.h>
#include <fontconfig/fontconfig.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

class FontCatalog {
public:
    FontCatalog();

    // Loads fontconfig's configuration and our aliases. Slow (it reads the font cache), so
    // the window does it on a helper thread while the display opens; joined before any
    // catalog is made.
    static void prepare();
    // Lets go of what prepare() loaded when no catalog came to use it (the window never opened).
    static void release_unused();

    ~FontCatalog();
    FontCatalog(const FontCatalog&) = delete;
    FontCatalog& operator=(const FontCatalog&) = delete;

    // The face for the family at this size that can draw every character of the text.
    // Never null unless no font at all is installed.
    TTF_Font* font(const std::string& family, int size, const std::string& text = "");
    // The face that draws this one character: the family's when it has it, else the face
    // fontconfig falls back to for it (a CJK face for a Japanese name in a Latin font).
    TTF_Font* font_for(const std::string& family, int size, char32_t character);

private:
    // The file fontconfig picks for a family, falling back as fontconfig does; with
    // characters, one that has all of them.
    std::string resolve(const std::string& family, const std::vector<FcChar32>& characters) const;
    TTF_Font* open(const std::string& path, int size);

    std::map<std::string, std::string> family_files_;
    std::map<std::pair<std::string, char32_t>, std::string> fallback_files_;
    std::map<std::pair<std::string, int>, TTF_Font*> fonts_;
};

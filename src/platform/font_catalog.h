#pragma once

// Internal to the platform: fonts by family name through fontconfig, opened once per size.
#include <SDL_ttf.h>

#include <map>
#include <string>
#include <utility>

class FontCatalog {
public:
    FontCatalog();
    ~FontCatalog();
    FontCatalog(const FontCatalog&) = delete;
    FontCatalog& operator=(const FontCatalog&) = delete;

    // Never null unless no font at all is installed.
    TTF_Font* font(const std::string& family, int size);

    // The file fontconfig picks for a family, falling back as fontconfig does.
    static std::string resolve(const std::string& family);

private:
    std::map<std::pair<std::string, int>, TTF_Font*> fonts_;
};

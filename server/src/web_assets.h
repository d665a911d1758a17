#pragma once

#include <span>
#include <string_view>

// A file of the web pages built into the program (web_assets.cpp, generated at build time).
struct WebAsset {
    std::string_view name;  // its path under /nomnik/web/, such as "images/red_ghost.png"
    std::string_view content_type;
    std::string_view hash;  // 16 hex digits of its SHA-256: its version
    std::string_view bytes;
};

// Every file built in; none when the program was built without emscripten.
std::span<const WebAsset> web_assets();

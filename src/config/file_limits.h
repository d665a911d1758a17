#pragma once

#include <cstddef>

// The largest files the game reads. Anything bigger is refused with the file's usual
// failure line, so no file in the program root can exhaust memory or stall a frame.
inline constexpr std::size_t LEVEL_MAX_BYTES = 1 << 20;
inline constexpr std::size_t LEVEL_MAX_ROWS = 1000;
inline constexpr std::size_t LEVEL_MAX_COLUMNS = 1000;

inline constexpr std::size_t BACKUP_MAX_BYTES = 1 << 20;
inline constexpr std::size_t OUTBOX_MAX_BYTES = 1 << 20;

// A picture is decoded on every turn of the player; one of 1,024 x 1,024 pixels takes tens of
// milliseconds, four times that side several hundred.
inline constexpr std::size_t IMAGE_MAX_BYTES = 8 << 20;
inline constexpr int IMAGE_MAX_SIDE = 1024;  // pixels, read from the header before decoding

// The mixer resamples a clip whole on its first playback; 30 s of it stays well within a frame
// or two. The length counts as played, so a tiny sample rate cannot blow the copy up.
inline constexpr std::size_t CLIP_MAX_BYTES = 16 << 20;
inline constexpr int CLIP_MAX_SECONDS = 30;

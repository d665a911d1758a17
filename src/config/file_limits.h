#pragma once

#include <cstddef>

// The largest files the game reads. Anything bigger is refused with the file's usual
// failure line, so no file in the program root can exhaust memory or stall a frame.
inline constexpr std::size_t LEVEL_MAX_BYTES = 1 << 20;
// Every cell is a shape drawn each frame and every open one a seed the player is checked
// against each tick; past about 300 x 300 cells that no longer fits a tick at 60 Hz or
// 100 MB (make bench plays the largest level these allow).
inline constexpr std::size_t LEVEL_MAX_ROWS = 300;
inline constexpr std::size_t LEVEL_MAX_COLUMNS = 300;

inline constexpr std::size_t BACKUP_MAX_BYTES = 1 << 20;
inline constexpr std::size_t OUTBOX_MAX_BYTES = 1 << 20;
// A replay to show (nomnik --replay): its level and inputs; five minutes of play take ~4 KiB.
inline constexpr std::size_t REPLAY_FILE_MAX_BYTES = 1 << 20;

// A picture is decoded on every turn of the player; one of 1,024 x 1,024 pixels takes tens of
// milliseconds, four times that side several hundred.
inline constexpr std::size_t IMAGE_MAX_BYTES = 8 << 20;
inline constexpr int IMAGE_MAX_SIDE = 1024;  // pixels, read from the header before decoding

// A clip is decoded and resampled once, beside the game, into the mixer's format; 30 s of it
// as played is about 5 MB. The length counts as played, so a tiny sample rate cannot blow the
// copy up; the decoded size is bounded too, since compressed samples can grow fourfold.
inline constexpr std::size_t CLIP_MAX_BYTES = 16 << 20;
inline constexpr int CLIP_MAX_SECONDS = 30;
inline constexpr std::size_t CLIP_MAX_DECODED_BYTES = 32 << 20;

// The player's settings: a few members of JSON.
inline constexpr std::size_t SETTINGS_MAX_BYTES = 64 << 10;

#pragma once

// Pictures and sounds read from files. Provides:
//   Image       a decoded picture, cheap to copy (image.h)
//   AudioClip   a sound checked when loaded, played in the background (audio_clip.h)
// Internal (internal/): the PNG decoder and header reader, the WAV layout reader.

#include "platform/media/audio_clip.h"
#include "platform/media/image.h"

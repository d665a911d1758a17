#pragma once

#include "platform/internal.h"

// Internal to the platform: which parts of the picture a new frame changes.
#include <optional>
#include <vector>

#include "platform/draw/internal/draw_command.h"
#include "platform/draw/internal/pixel_box.h"
#include "platform/draw/internal/pixel_region.h"

// The pixels of `bounds`, a picture shown `scale` times its size, where `next` can differ from
// `shown`: the places of the draws that only one of them has. That is exact only while the draws
// both have stay in the same order (what both frames start and end with always does); when they
// do not, there is no answer and the whole picture must be drawn again. A region of many
// scattered boxes comes back as their bounding box.
std::optional<PixelRegion> changed_areas(const DrawList& shown, const DrawList& next, PixelBox bounds, float scale);

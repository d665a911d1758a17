#pragma once

#include <optional>

#include "logic/graphlogic.h"
#include "objects/base_object.h"
#include "platform/image.h"
#include "platform/sprite.h"

// A ghost: an invisible rectangle that walks its path cell by cell, 2 pixels per call,
// with the ghost's picture on top.
class Ghost : public BaseObject {
public:
    Ghost(DrawBatch& batch, GridPos home, Image img, float x = 640, float y = 448, float width = 63,
          float height = 63, GridPos pos = {7, 10}, Color color = {0, 0, 0, 0});

    // One step along `way`; arriving on a node's corner takes a call of its own.
    void move(double dt);

    static constexpr float STEP = 2;

    GridPos pos;
    GridPos home;
    std::optional<Path> way;
    bool was_home = false;
    bool can_hit = true;
    Image img;
    Sprite sprite;
};

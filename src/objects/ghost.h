#pragma once

#include "objects/base_object.h"
#include "platform/media/image.h"
#include "platform/draw/sprite.h"

// A ghost's picture: an invisible rectangle with the ghost's image on top, standing where
// the rules put the ghost.
class Ghost : public BaseObject {
public:
    Ghost(DrawBatch& batch, Image img, float x = 640, float y = 448, float width = 63, float height = 63,
          Color color = {0, 0, 0, 0});

    void place(int x, int y);

    Image img;
    Sprite sprite;
};

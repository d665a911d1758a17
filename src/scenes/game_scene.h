#pragma once

#include "logic/field_grid.h"
#include "objects/field_drawer.h"
#include "scenes/base_scene.h"

// One game, from Start until another scene replaces it.
class GameScene : public BaseScene {
public:
    explicit GameScene(Application& window);

    FieldGrid field_data;
    int wall_size;
    FieldDrawer field;
};

#pragma once

#include "scenes/base_scene.h"

// Shown after a cleared maze.
class WinScene : public BaseScene {
public:
    using BaseScene::BaseScene;
};

#pragma once

#include "scenes/base_scene.h"

// Shown after the last life is lost.
class GameOverScene : public BaseScene {
public:
    using BaseScene::BaseScene;
};

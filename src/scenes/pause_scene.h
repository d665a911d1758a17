#pragma once

#include "scenes/base_scene.h"

// Registered, but nothing leads to it yet.
class PauseScene : public BaseScene {
public:
    using BaseScene::BaseScene;
};

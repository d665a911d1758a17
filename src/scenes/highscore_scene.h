#pragma once

#include "scenes/base_scene.h"

// The records screen.
class HighscoreScene : public BaseScene {
public:
    using BaseScene::BaseScene;
};

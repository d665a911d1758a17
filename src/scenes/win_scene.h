#pragma once

#include "scenes/result_scene.h"

// Shown after a cleared maze.
class WinScene : public ResultScene {
public:
    explicit WinScene(Application& window);
};

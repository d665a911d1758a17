#pragma once

#include "scenes/result_scene.h"

// Shown after a cleared maze.
class WinScene : public ResultScene {
public:
    WinScene(SceneHost& window, std::shared_ptr<HighscoreTable> scores, const SceneSwitch& game = {});
};

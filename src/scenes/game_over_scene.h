#pragma once

#include "scenes/result_scene.h"

// Shown after the last life is lost.
class GameOverScene : public ResultScene {
public:
    GameOverScene(SceneHost& window, std::shared_ptr<HighscoreTable> scores, const SceneSwitch& game = {});
};

#include "scenes/win_scene.h"

#include "config/colors.h"

WinScene::WinScene(SceneHost& window, std::shared_ptr<HighscoreTable> scores)
    : ResultScene(window, std::move(scores), "YOU WIN!", YELLOW) {}

/*
 * Builds the shared result screen with a yellow "YOU WIN!" title.
 */
#include "scenes/win_scene.h"

#include "config/colors.h"

WinScene::WinScene(SceneHost& window, std::shared_ptr<HighscoreTable> scores, const SceneSwitch& game)
    : ResultScene(window, std::move(scores), game, "YOU WIN!", YELLOW) {}

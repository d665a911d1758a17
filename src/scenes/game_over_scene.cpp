#include "scenes/game_over_scene.h"

// Red with alpha 213: the title lets a little of the black through.
GameOverScene::GameOverScene(SceneHost& window, std::shared_ptr<HighscoreTable> scores)
    : ResultScene(window, std::move(scores), "GAME OVER!", {255, 0, 0, 213}) {}

#include "scenes/game_over_scene.h"

// Red with alpha 213: the title lets a little of the black through.
GameOverScene::GameOverScene(SceneHost& window, std::shared_ptr<HighscoreTable> scores, const SceneSwitch& game)
    : ResultScene(window, std::move(scores), game, "GAME OVER!", {255, 0, 0, 213}) {}

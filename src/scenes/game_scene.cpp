#include "scenes/game_scene.h"

#include "config/constants.h"
#include "logic/field.h"

GameScene::GameScene(Application& window)
    : BaseScene(window), field_data(Field().load_field()), wall_size(WALL_SIZE), field(field_data, batch) {}

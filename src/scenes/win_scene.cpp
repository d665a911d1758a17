#include "scenes/win_scene.h"

#include "config/colors.h"

WinScene::WinScene(Application& window) : ResultScene(window, "YOU WIN!", YELLOW) {}

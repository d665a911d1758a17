#include "scenes/base_scene.h"

#include "application.h"

BaseScene::BaseScene(Application& window) : window(window) {}

void BaseScene::draw() { batch.draw(window.canvas()); }

void BaseScene::update(double) {}

void BaseScene::on_mouse_press(int, int) {}

void BaseScene::on_key_press(Key) {}

/*
 * Gives screens default behaviour: draw their own batch, ignore input and time.
 */
#include "scenes/base_scene.h"

#include "scenes/scene_host.h"

BaseScene::BaseScene(SceneHost& window) : window(window) {}

void BaseScene::draw() { batch.draw(window.canvas()); }

void BaseScene::update(double) {}

void BaseScene::on_mouse_press(int, int) {}

void BaseScene::on_key_press(Key) {}

void BaseScene::on_focus_lost() {}

std::function<void()> BaseScene::while_active(std::function<void()> action) {
    return [this, alive = std::weak_ptr<const int>(alive_), action = std::move(action)] {
        // The weak pointer expires with the scene, so it is tested before `window` is reached
        // through `this`.
        if (alive.lock() && window.is_active(*this)) action();
    };
}

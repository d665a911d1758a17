#pragma once

#include <functional>
#include <memory>

#include "platform/draw/draw_batch.h"
#include "platform/window/input.h"

class SceneHost;

// Common base of the screens: the window, a batch of its own and do-nothing handlers.
// Members of a subclass are destroyed before the batch, so drawables leave it in time.
class BaseScene {
public:
    explicit BaseScene(SceneHost& window);
    virtual ~BaseScene() = default;
    BaseScene(const BaseScene&) = delete;
    BaseScene& operator=(const BaseScene&) = delete;

    virtual void draw();
    virtual void update(double dt);
    virtual void on_mouse_press(int x, int y);
    virtual void on_key_press(Key symbol);
    virtual void on_focus_lost();

    SceneHost& window;
    DrawBatch batch;

protected:
    // The action, to run later only while this scene is still the active one: a reply that
    // comes after the player has moved on must not pull the window back.
    std::function<void()> while_active(std::function<void()> action);

private:
    std::shared_ptr<const int> alive_ = std::make_shared<const int>(0);
};

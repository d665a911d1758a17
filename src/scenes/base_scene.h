#pragma once

#include "platform/draw_batch.h"
#include "platform/input.h"

class Application;

// Common base of the screens: the window, a batch of its own and do-nothing handlers.
// Members of a subclass are destroyed before the batch, so drawables leave it in time.
class BaseScene {
public:
    explicit BaseScene(Application& window);
    virtual ~BaseScene() = default;
    BaseScene(const BaseScene&) = delete;
    BaseScene& operator=(const BaseScene&) = delete;

    virtual void draw();
    virtual void update(double dt);
    virtual void on_mouse_press(int x, int y);
    virtual void on_key_press(Key symbol);

    Application& window;
    DrawBatch batch;
};

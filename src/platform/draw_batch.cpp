#include "platform/draw_batch.h"

#include <algorithm>

#include "platform/canvas.h"

void DrawBatch::draw(Canvas& canvas) const {
    for (const Drawable* drawable : items_) drawable->draw(canvas);
    canvas.flush();
}

void DrawBatch::add(const Drawable* drawable) { items_.push_back(drawable); }

void DrawBatch::remove(const Drawable* drawable) {
    // Eaten pellets are usually the most recent or early in the list; either way the
    // batch holds a few hundred pointers at most.
    auto found = std::find(items_.rbegin(), items_.rend(), drawable);
    if (found != items_.rend()) items_.erase(std::next(found).base());
}

Drawable::Drawable(DrawBatch* batch) : batch_(batch) {
    if (batch_) batch_->add(this);
}

Drawable::~Drawable() {
    if (batch_) batch_->remove(this);
}

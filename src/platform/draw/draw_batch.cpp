/*
 * Keeps a batch's slot list in step with the lifetimes of its drawables: each stores its own slot
 * index, so leaving needs no search, and compact() rewrites those indexes while keeping the
 * drawing order.
 */
#include "platform/draw/draw_batch.h"

#include "platform/draw/canvas.h"

void DrawBatch::draw(Canvas& canvas) const {
    for (const Drawable* drawable : slots_) {
        if (drawable) drawable->draw(canvas);
    }
}

std::vector<const Drawable*> DrawBatch::items() const {
    std::vector<const Drawable*> items;
    items.reserve(size());
    for (const Drawable* drawable : slots_) {
        if (drawable) items.push_back(drawable);
    }
    return items;
}

void DrawBatch::add(Drawable* drawable) {
    drawable->slot_ = slots_.size();
    slots_.push_back(drawable);
}

void DrawBatch::remove(Drawable* drawable) {
    slots_[drawable->slot_] = nullptr;
    // Of four slots, the third to empty triggers the compaction, as 3 > 4 / 2.
    if (++vacant_ > slots_.size() / 2) compact();
}

void DrawBatch::compact() {
    std::size_t next = 0;
    // Compacting in place works because next never passes the slot being read.
    for (Drawable* drawable : slots_) {
        if (!drawable) continue;
        drawable->slot_ = next;
        slots_[next++] = drawable;
    }
    slots_.resize(next);
    vacant_ = 0;
}

Drawable::Drawable(DrawBatch* batch) : batch_(batch) {
    if (batch_) batch_->add(this);
}

Drawable::~Drawable() {
    if (batch_) batch_->remove(this);
}

#pragma once

#include <cstddef>
#include <vector>

class Canvas;
class Drawable;

// Drawables in the order they were created, drawn in one call. A drawable joins its
// batch when it is made and leaves it when it is destroyed; the batch owns none of them,
// so it must outlive every drawable created into it.
class DrawBatch {
public:
    DrawBatch() = default;
    DrawBatch(const DrawBatch&) = delete;
    DrawBatch& operator=(const DrawBatch&) = delete;

    void draw(Canvas& canvas) const;

    std::size_t size() const { return items_.size(); }
    const std::vector<const Drawable*>& items() const { return items_; }

private:
    friend class Drawable;
    void add(const Drawable* drawable);
    void remove(const Drawable* drawable);

    std::vector<const Drawable*> items_;
};

// Base of everything drawn. Without a batch it is drawn only by an explicit draw().
class Drawable {
public:
    explicit Drawable(DrawBatch* batch);
    virtual ~Drawable();
    Drawable(const Drawable&) = delete;
    Drawable& operator=(const Drawable&) = delete;

    virtual void draw(Canvas& canvas) const = 0;
    DrawBatch* batch() const { return batch_; }

private:
    DrawBatch* batch_;
};

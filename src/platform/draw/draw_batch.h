#pragma once

#include <cstddef>
#include <vector>

class Canvas;
class Drawable;

// Drawables in the order they were created, drawn in one call. A drawable joins its
// batch when it is made and leaves it when it is destroyed; the batch owns none of them,
// so it must outlive every drawable created into it. Joining and leaving cost the same
// however many drawables the batch holds.
class DrawBatch {
public:
    DrawBatch() = default;
    DrawBatch(const DrawBatch&) = delete;
    DrawBatch& operator=(const DrawBatch&) = delete;

    void draw(Canvas& canvas) const;

    std::size_t size() const { return slots_.size() - vacant_; }
    std::vector<const Drawable*> items() const;

private:
    friend class Drawable;
    void add(Drawable* drawable);
    void remove(Drawable* drawable);
    void compact();

    // A leaving drawable empties its slot; the slots close up once half of them are empty.
    std::vector<Drawable*> slots_;
    std::size_t vacant_ = 0;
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
    friend class DrawBatch;
    DrawBatch* batch_;
    std::size_t slot_ = 0;
};

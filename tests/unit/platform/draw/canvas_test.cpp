/*
 * Opens small windows, draws through their batches or straight to their canvases, and judges the
 * result by the count of presented frames and by pixels read back. The presenting tests take one
 * redraw as a baseline, then change a drawable, invalidate the canvas or push a window event, and
 * look at how far the count moves. The pixel tests compare a canvas with known colours, or with a
 * second window that reached the same picture by a plainer route. Drawables register with the
 * batch of a window, so each test creates the window first and it is destroyed last.
 */
#include "platform/draw/canvas.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "config/constants.h"
#include "objects/field_drawer.h"
#include "platform/media/image.h"
#include "platform/draw/shapes.h"
#include "platform/draw/sprite.h"
#include "platform/text/text_label.h"
#include "platform/window/window.h"

namespace {

constexpr Color BLACK_PIXEL{0, 0, 0, 255};
constexpr Color RED_PIXEL{255, 0, 0, 255};

// A bare window on SDL's dummy driver whose redraws draw `batch` and count themselves.
class BatchWindow : public Window {
public:
    // The size is a whole number of WALL_SIZE cells, so a grid cell's pixels can be found by
    // multiplying its row and column.
    BatchWindow() : Window(WALL_SIZE * WINDOW_WIDTH, WALL_SIZE * WINDOW_HEIGHT, "test", std::make_shared<ManualClock>()) {}
    // Drawables hold on to this batch and leave it when they are destroyed, so the window has to
    // outlive them.
    DrawBatch batch;
    // Counted apart from frames_presented(), which is how a redraw that draws but presents nothing
    // shows up.
    int draws = 0;

protected:
    void on_draw() override {
        ++draws;
        batch.draw(canvas());
    }
};

// One drawable of every kind, so a change to any of them can be tried.
struct Picture {
    explicit Picture(DrawBatch& batch)
        : rect(10, 10, 40, 20, {255, 0, 0}, &batch),
          circle(200, 200, 15, {0, 255, 0}, &batch),
          label("score 1", TextStyle{}, 300, 300, &batch),
          sprite(std::make_unique<Sprite>(Image::solid(8, 8, {0, 0, 255, 255}), 400, 400, &batch)) {}

    // Members are built in declaration order, and that is also the order in which they join the
    // batch and are drawn.
    RectangleShape rect;
    CircleShape circle;
    TextLabel label;
    // Held by pointer so that a case can destroy or replace it while the rest of the picture
    // stays.
    std::unique_ptr<Sprite> sprite;
    // Starts null and so is not in the batch until a case fills it.
    std::unique_ptr<RectangleShape> extra;
};

TEST(CanvasPresenting, AnUnchangedPictureIsDrawnEveryTimeButPresentedOnce) {
    BatchWindow window;
    Picture picture(window.batch);
    // The first redraw presents the picture; the other four find it unchanged and leave the count
    // at 1.
    for (int i = 0; i < 5; ++i) window.redraw();
    EXPECT_EQ(window.draws, 5) << "the scene's draw runs on every redraw";
    EXPECT_EQ(window.frames_presented(), 1u);
}

struct ChangeCase {
    std::string name;
    // Receives the batch as well, because a case that creates a drawable must register it there to
    // have it drawn.
    std::function<void(Picture&, DrawBatch&)> change;
};

class CanvasChanges : public testing::TestWithParam<ChangeCase> {};

TEST_P(CanvasChanges, AnyChangeIsPresentedOnceAndOnlyOnce) {
    BatchWindow window;
    Picture picture(window.batch);
    window.redraw();
    // The redraw before this is frame 1 and the one after it must be frame 2. The last redraw sees
    // no further change, so a count of 3 would mean the change was presented twice.
    GetParam().change(picture, window.batch);
    window.redraw();
    window.redraw();
    EXPECT_EQ(window.frames_presented(), 2u);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, CanvasChanges,
    testing::Values(
        ChangeCase{"RectangleMoved", [](Picture& p, DrawBatch&) { p.rect.x += 1; }},
        ChangeCase{"RectangleResized", [](Picture& p, DrawBatch&) { p.rect.height = 21; }},
        ChangeCase{"RectangleRecoloured", [](Picture& p, DrawBatch&) { p.rect.color.a = 200; }},
        ChangeCase{"CircleGrown", [](Picture& p, DrawBatch&) { p.circle.radius = 16; }},
        ChangeCase{"LabelTextChanged", [](Picture& p, DrawBatch&) { p.label.text = "score 2"; }},
        ChangeCase{"LabelRecoloured", [](Picture& p, DrawBatch&) { p.label.style.color = {255, 255, 0, 255}; }},
        ChangeCase{"SpriteGivenANewPictureOfTheSameSize",
                   [](Picture& p, DrawBatch& batch) {
                       // The replacement has the same size, place and colour, yet a frame is
                       // expected: a new picture counts as a change even if its pixels are equal.
                       // It joins the batch before the assignment destroys the old sprite, and it
                       // ends up last, where the old one was.
                       p.sprite = std::make_unique<Sprite>(Image::solid(8, 8, {0, 0, 255, 255}), 400, 400, &batch);
                   }},
        ChangeCase{"SpriteStretched", [](Picture& p, DrawBatch&) { p.sprite->width = 9; }},
        ChangeCase{"DrawableAdded",
                   [](Picture& p, DrawBatch& batch) {
                       // Joins at the end of the batch, so it is drawn over the rest.
                       p.extra = std::make_unique<RectangleShape>(0, 0, 5, 5, Color{9, 9, 9}, &batch);
                   }},
        ChangeCase{"DrawableRemoved", [](Picture& p, DrawBatch&) { p.sprite.reset(); }}),
    [](const auto& info) { return info.param.name; });

TEST(CanvasPresenting, ChangesOutsideTheWindowPresentNothing) {
    BatchWindow window;
    // The first redraw still presents a frame, although this shape adds nothing visible to it.
    // Moving the shape from 5000 to 5100 changes the draw but no pixel of the window, so the count
    // stays at 1.
    RectangleShape far_away(5000, 5000, 10, 10, {255, 0, 0}, &window.batch);
    window.redraw();
    far_away.x += 100;
    window.redraw();
    EXPECT_EQ(window.frames_presented(), 1u);
}

TEST(CanvasPresenting, AnInvalidatedScreenGetsItsPictureAgain) {
    BatchWindow window;
    Picture picture(window.batch);
    window.redraw();
    // The batch does not change here, so the second frame can come only from this call. The redraw
    // after that one must present nothing, which shows that invalidation lasts for a single frame.
    window.canvas().invalidate();
    window.redraw();
    window.redraw();
    EXPECT_EQ(window.frames_presented(), 2u);
}

struct WindowEventCase {
    std::string name;
    SDL_WindowEventID event;
    // True if the event must cost one more presented frame although the picture is the same.
    bool redrawn;
};

class CanvasWindowEvents : public testing::TestWithParam<WindowEventCase> {};

TEST_P(CanvasWindowEvents, AWindowWhoseContentWasLostIsRedrawnAtOnce) {
    BatchWindow window;
    Picture picture(window.batch);
    // Drained before the baseline frame: a Shown or Exposed event left in the queue would be
    // handled together with the pushed one and present a second frame even in the Moved and
    // FocusGained cases.
    window.process_pending_events();  // what the window's own opening queued
    window.redraw();
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    // SDL stores the window event's id in a Uint8 field, hence the cast from the enum.
    event.window.event = static_cast<Uint8>(GetParam().event);
    SDL_PushEvent(&event);
    window.process_pending_events();
    window.redraw();
    // One frame is the baseline from before the event; the second is there only if the event made
    // the canvas send the same picture again.
    EXPECT_EQ(window.frames_presented(), GetParam().redrawn ? 2u : 1u);
}

INSTANTIATE_TEST_SUITE_P(Events, CanvasWindowEvents,
                         testing::Values(WindowEventCase{"Exposed", SDL_WINDOWEVENT_EXPOSED, true},
                                         WindowEventCase{"Shown", SDL_WINDOWEVENT_SHOWN, true},
                                         WindowEventCase{"Restored", SDL_WINDOWEVENT_RESTORED, true},
                                         WindowEventCase{"SizeChanged", SDL_WINDOWEVENT_SIZE_CHANGED, true},
                                         WindowEventCase{"Moved", SDL_WINDOWEVENT_MOVED, false},
                                         WindowEventCase{"FocusGained", SDL_WINDOWEVENT_FOCUS_GAINED, false}),
                         [](const auto& info) { return info.param.name; });

struct Probe {
    // Canvas coordinates, chosen a few pixels away from the edges of the fills.
    int x, y;
    Color expected;
};

struct Fill {
    float x, y, width, height;
    Color color;
};

struct CoverCase {
    std::string name;
    std::vector<Fill> fills;  // in drawing order
    std::vector<Probe> probes;
};

class CanvasClearColouredSquares : public testing::TestWithParam<CoverCase> {};

// Black squares are left out where nothing was drawn yet; where something was, they must
// cover it.
TEST_P(CanvasClearColouredSquares, CoverWhatWasDrawnBeforeThem) {
    BatchWindow window;
    Canvas& canvas = window.canvas();
    // Starts a frame in which nothing has been drawn, the state in which a black fill may be left
    // out. The fills then go straight to the canvas, so no batch or redraw stands between the case
    // and the result.
    canvas.clear();
    for (const Fill& fill : GetParam().fills) canvas.fill_rect(fill.x, fill.y, fill.width, fill.height, fill.color);
    for (const Probe& probe : GetParam().probes) {
        EXPECT_EQ(canvas.read_pixel(probe.x, probe.y), probe.expected) << probe.x << ", " << probe.y;
    }
}

Fill red(float x, float y, float w, float h) { return {x, y, w, h, {255, 0, 0}}; }
// Black is the colour of a cleared canvas, so leaving such a fill out is invisible unless
// something lies beneath it.
Fill black(float x, float y, float w, float h) { return {x, y, w, h, {0, 0, 0}}; }

// In PartlyOver, (155, 155) lies in both squares and must turn black, (120, 120) lies in red
// alone, and (200, 200) in black alone, where skipping and filling look the same. In
// HalfOutsideTheWindow red reaches to 10 and black to 5, so (2, 2) is covered and (7, 7) stays
// red.
INSTANTIATE_TEST_SUITE_P(
    Layouts, CanvasClearColouredSquares,
    testing::Values(
        CoverCase{"FullyOver", {red(100, 100, 64, 64), black(100, 100, 64, 64)}, {{130, 130, BLACK_PIXEL}}},
        CoverCase{"PartlyOver",
                  {red(100, 100, 64, 64), black(150, 150, 64, 64)},
                  {{155, 155, BLACK_PIXEL}, {120, 120, RED_PIXEL}, {200, 200, BLACK_PIXEL}}},
        CoverCase{"ACornerOnly",
                  {red(100, 100, 64, 64), black(150, 150, 30, 30)},
                  {{156, 156, BLACK_PIXEL}, {130, 130, RED_PIXEL}}},
        CoverCase{"BesideWithoutOverlap",
                  {red(100, 100, 64, 64), black(164, 100, 64, 64)},
                  {{150, 120, RED_PIXEL}, {180, 120, BLACK_PIXEL}}},
        CoverCase{"BeforeTheShapeItWouldCover",
                  {black(100, 100, 64, 64), red(120, 120, 10, 10)},
                  {{125, 125, RED_PIXEL}, {105, 105, BLACK_PIXEL}}},
        CoverCase{"HalfOutsideTheWindow",
                  {red(-10, -10, 20, 20), black(-30, -30, 35, 35)},
                  {{2, 2, BLACK_PIXEL}, {7, 7, RED_PIXEL}}}),
    [](const auto& info) { return info.param.name; });

// A small window, so that every pixel can be compared.
class SmallWindow : public Window {
public:
    // 240 by 160 is 38,400 pixels, few enough to read back from two canvases after each step.
    SmallWindow() : Window(240, 160, "test", std::make_shared<ManualClock>()) {}
    DrawBatch batch;

protected:
    void on_draw() override { batch.draw(canvas()); }
};

// Only the areas that change are drawn again; a frame drawn that way must show exactly what
// the same frame drawn on a fresh canvas shows.
TEST(CanvasPartialRedraw, EveryFrameShowsWhatDrawingItFromScratchShows) {
    SmallWindow window;
    DrawBatch& batch = window.batch;
    // Translucent on purpose: painting a wall a second time without first restoring what lies
    // under it would shift its colour and show up as a difference.
    const Color wall{20, 0, 255, 150};
    std::vector<std::unique_ptr<RectangleShape>> walls;
    for (int cell = 0; cell < 12; ++cell) {
        // Four columns and three rows, 48 apart, with gaps of 16 between the 32-wide walls; cell 5
        // lands at (48, 48).
        walls.push_back(std::make_unique<RectangleShape>(static_cast<float>(cell % 4 * 48), static_cast<float>(cell / 4 * 48), 32, 32, wall, &batch));
    }
    // Opaque black that overlaps the walls at (96, 0) and (96, 48). It joins after them, so it has
    // to hide the parts it covers.
    RectangleShape floor(100, 20, 40, 40, {0, 0, 0}, &batch);
    std::vector<std::unique_ptr<CircleShape>> pellets;
    for (int i = 0; i < 8; ++i) {
        // Spaced 27.5 apart with a radius of 6.5, so edges fall on whole pixels for some pellets
        // and on half pixels for others.
        pellets.push_back(std::make_unique<CircleShape>(10.0f + i * 27.5f, 70.0f, 6.5f, Color{255, 255, 0}, &batch));
    }
    auto ghost = std::make_unique<Sprite>(Image::solid(20, 20, {0, 200, 255, 190}), 5, 5, &batch);
    Sprite player(Image::solid(16, 16, {255, 230, 0, 255}), 200, 120, &batch);
    TextLabel score("0", TextStyle{}, 10, 140, &batch);

    // The steps build on each other and their order matters: pellets[3] is gone after step 4, the
    // ghost is missing between steps 8 and 9, and walls[5] must be recoloured before the walls are
    // cleared. Step 2 leaves the player at (194.5, 118.75), so areas with fractional edges are
    // redrawn too.
    const std::vector<std::function<void()>> steps = {
        [] {},
        [&] { player.x -= 3; },
        [&] { player.x -= 2.5f; player.y -= 1.25f; },
        [&] { ghost->x += 17; ghost->y += 9; },
        [&] { pellets[3].reset(); score.text = "10"; },
        [&] { walls[5]->color = {255, 0, 0, 90}; },
        [&] { player.x = 90; player.y = 60; },  // over a wall and the pellets
        [&] { player.width = 24; },
        [&] { ghost.reset(); },
        [&] { ghost = std::make_unique<Sprite>(Image::solid(20, 20, {255, 0, 0, 120}), 85, 55, &batch); },
        [&] { pellets[0]->radius = 9; pellets[1]->x += 0.3f; },
        [&] { floor.x = 0; floor.y = 0; },  // black over walls
        [&] { walls.clear(); },
    };
    for (std::size_t step = 0; step < steps.size(); ++step) {
        steps[step]();
        window.redraw();

        SmallWindow fresh;
        // The reference frame does not go through redraw(), so the canvas has to be cleared by
        // hand first. Both windows draw the same batch; what differs is that this canvas has no
        // earlier frame to build on.
        fresh.canvas().clear();
        batch.draw(fresh.canvas());
        // Counted rather than asserted pixel by pixel, so a bad step gives one failure and not
        // thousands.
        int differing = 0;
        for (int y = 0; y < 160; ++y) {
            for (int x = 0; x < 240; ++x) {
                if (window.canvas().read_pixel(x, y) != fresh.canvas().read_pixel(x, y)) ++differing;
            }
        }
        EXPECT_EQ(differing, 0) << "step " << step;
    }
}

TEST(CanvasLargeLevel, TheVisibleRowsOfAHugeLevelShowTheirWallsAndFloor) {
    BatchWindow window;
    Canvas& canvas = window.canvas();
    canvas.clear();
    // Draws one wall without a batch to measure the colour it has over a cleared canvas, so the
    // test needs no blending formula of its own.
    RectangleShape(0, 0, WALL_SIZE, WALL_SIZE, FieldDrawer::WALL_COLOR, nullptr).draw(canvas);
    const Color wall = canvas.read_pixel(WALL_SIZE / 2, WALL_SIZE / 2);

    // 10 000 rows; walls in a pattern that differs from row to row and column to column.
    FieldGrid grid(10000, std::vector<int>(WINDOW_WIDTH, 0));
    for (int row = 0; row < static_cast<int>(grid.size()); ++row) {
        // A cell is a wall where row and column leave the same remainder by 5: row 0 has walls in
        // columns 0, 5, 10 and row 1 in columns 1, 6, 11. Showing a wrong row or column would
        // therefore be noticed.
        for (int col = 0; col < WINDOW_WIDTH; ++col) grid[row][col] = (row * 7 + col * 3) % 5 == 0 ? 1 : 0;
    }
    FieldDrawer field(grid, window.batch);
    window.redraw();
    canvas.clear();
    window.batch.draw(canvas);

    // The probes cover the rows that fit in the window; the rest of the 10,000 lie below it.
    for (int row = 0; row < WINDOW_HEIGHT; ++row) {
        for (int col = 0; col < WINDOW_WIDTH; ++col) {
            const Color expected = grid[row][col] ? wall : BLACK_PIXEL;
            // Near the edges but not on them: the window may be scaled to fit its display.
            for (int offset : {8, WALL_SIZE / 2, WALL_SIZE - 9}) {
                // The offset is used for both x and y, which gives three points along the cell's
                // diagonal.
                EXPECT_EQ(canvas.read_pixel(col * WALL_SIZE + offset, row * WALL_SIZE + offset), expected)
                    << "cell " << row << ", " << col << " at " << offset;
            }
        }
    }
}

}  // namespace

namespace {

// Every pixel of the window as last sent, row by row.
std::vector<Color> window_pixels(Window& window) {
    // The size of the window itself, which in fullscreen differs from the canvas's 240 by 160 and
    // includes the bars around the picture.
    const PixelSize size = window.size_on_screen();
    std::vector<Color> pixels;
    for (int y = 0; y < size.height; ++y) {
        for (int x = 0; x < size.width; ++x) pixels.push_back(window.canvas().read_window_pixel(x, y));
    }
    return pixels;
}

// Redraws until a frame presents nothing; how many did.
int redraw_until_settled(Window& window) {
    const std::uint64_t before = window.frames_presented();
    // The bound keeps a window that never settles from hanging the test. The loop ends at the
    // first redraw that presents nothing, so the result is 0 when the window was already up to
    // date.
    for (int i = 0; i < 1000; ++i) {
        const std::uint64_t presented = window.frames_presented();
        window.redraw();
        if (window.frames_presented() == presented) break;
    }
    return static_cast<int>(window.frames_presented() - before);
}

// A window's new surface (fullscreen here, on the dummy display) may arrive over several frames;
// the last must leave the window showing the picture, letterboxed, whatever changed on the way.
TEST(CanvasNewSurface, ThePictureArrivesWholeEvenWhenItChangesOnTheWay) {
    SmallWindow window;
    RectangleShape backdrop(0, 0, 240, 160, {0, 0, 255}, &window.batch);
    RectangleShape mover(10, 140, 30, 15, {255, 0, 0}, &window.batch);
    window.redraw();
    window.toggle_fullscreen();
    window.redraw();  // the first band at most
    // Moved while the new surface may be only partly filled: the old place, rows 140 to 155, and
    // the new one, rows 5 to 20, both have to be right at the end, whichever rows were sent before
    // the move.
    mover.x = 180;
    mover.y = 5;  // from the top rows to the bottom ones
    EXPECT_GE(redraw_until_settled(window), 1);
    // Without a different size there would be no bars and no scaling, and the comparison below
    // would prove little.
    ASSERT_NE(window.size_on_screen().width, 240) << "the dummy display has a size of its own";

    SmallWindow fresh;
    // Goes fullscreen before it has any drawables and builds them in their final places, so its
    // settled window is the reference for one that changed on the way.
    fresh.toggle_fullscreen();
    RectangleShape fresh_backdrop(0, 0, 240, 160, {0, 0, 255}, &fresh.batch);
    RectangleShape fresh_mover(180, 5, 30, 15, {255, 0, 0}, &fresh.batch);
    redraw_until_settled(fresh);
    const std::vector<Color> shown = window_pixels(window), expected = window_pixels(fresh);
    // Must hold before the loop below, which indexes both lists by the same position.
    ASSERT_EQ(shown.size(), expected.size());
    int differing = 0;
    for (std::size_t i = 0; i < shown.size(); ++i) differing += shown[i] != expected[i];
    EXPECT_EQ(differing, 0);
    // The pixels are listed row by row from the top, so the first is the window's top-left corner,
    // which lies in a bar.
    EXPECT_EQ(shown.front(), BLACK_PIXEL) << "the bars are black";

    window.toggle_fullscreen();
    redraw_until_settled(window);
    const PixelSize size = window.size_on_screen();
    // The middle of the window shows canvas point (120, 80), which is backdrop: the mover covers
    // 180 to 210 across and 5 to 20 down.
    EXPECT_EQ(window.canvas().read_window_pixel(size.width / 2, size.height / 2), (Color{0, 0, 255, 255}))
        << "out of fullscreen the picture shows again";
    EXPECT_EQ(redraw_until_settled(window), 0) << "once there, an unchanged picture is not sent again";
}

}  // namespace

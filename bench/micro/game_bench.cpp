// The game's hot paths on the shipped level: one tick of both game timers, one frame of play,
// one ghost path search across the maze, one direction key (image search; the decode is cached), and one
// frame of a level of 10 000 rows, whose cost must grow with the shapes, not their square.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <iostream>
#include <memory>
#include <streambuf>

#include "app_fixture.h"
#include "logic/field.h"
#include "rules/game_random.h"
#include "rules/graphlogic.h"
#include "objects/field_drawer.h"
#include "platform/draw/canvas.h"
#include "platform/window/headless.h"
#include "platform/files/paths.h"
#include "scenes/game_scene.h"

namespace {

// Swallows the console lines of the locator and the loaders while it lives.
class QuietStdout {
public:
    QuietStdout() : previous_(std::cout.rdbuf(&null_)) {}
    ~QuietStdout() { std::cout.rdbuf(previous_); }

private:
    struct NullBuffer : std::streambuf {
        int overflow(int c) override { return c; }
    } null_;
    std::streambuf* previous_;
};

// One game on the shipped level, read-only from the program root.
struct Game {
    explicit Game(GameMode mode = GameMode::Classic) {
        use_headless_drivers();
        std::filesystem::current_path(program_root());
        QuietStdout quiet;
        driver = std::make_unique<AppDriver>();
        driver->app->game_mode = mode;
        driver->app->scene_activate("game");
        scene = driver->scene<GameScene>();
        scene->on_key_press(Key::D);
        driver->tick(120);  // the player is under way and the ghosts have their paths
    }

    std::unique_ptr<AppDriver> driver;
    GameScene* scene = nullptr;
};

Game& game() {
    static Game instance;
    return instance;
}

Game& hunt_game() {
    static Game instance(GameMode::Hunt);
    return instance;
}

// One tick of the game scene: the rules and the pictures that follow them.
// Argument 0: Classic, 1: Hunt, whose play should cost at most 1.1 times Classic's.
void BM_GameTick(benchmark::State& state) {
    GameScene& scene = *(state.range(0) == 1 ? hunt_game() : game()).scene;
    const Direction turns[] = {{0, 4}, {4, 0}, {0, -4}, {-4, 0}};
    std::size_t next_turn = 0;
    const auto far_pellet = Collectible{{0, 17}, 1120, 32, 1};
    for (auto _ : state) {
        // Keep the player walking without reloading its image.
        if (!scene.game.player.is_moving) scene.game.player.next_direction = turns[next_turn++ % 4];
        // Contact costs lives as usual, but the game never ends here.
        if (scene.game.lives.counter < 2) scene.game.lives.counter = 3;
        if (scene.game.seeds.empty()) scene.game.seeds.push_back(far_pellet);
        scene.play_tick();
    }
    state.counters["seeds_left"] = static_cast<double>(scene.seeds.size());
}
BENCHMARK(BM_GameTick)->ArgName("hunt")->Arg(0)->Arg(1);

// One frame of play as the window's loop makes it: both timers, then the redraw, which draws
// and sends only what moved.
void BM_PlayFrame(benchmark::State& state) {
    Game& playing = game();
    GameScene& scene = *playing.scene;
    const Direction turns[] = {{0, 4}, {4, 0}, {0, -4}, {-4, 0}};
    std::size_t next_turn = 0;
    const auto far_pellet = Collectible{{0, 17}, 1120, 32, 1};
    const std::uint64_t presented = playing.driver->app->frames_presented();
    for (auto _ : state) {
        // As in BM_GameTick: the game never ends, so the scene stays.
        if (!scene.game.player.is_moving) scene.game.player.next_direction = turns[next_turn++ % 4];
        if (scene.game.lives.counter < 2) scene.game.lives.counter = 3;
        if (scene.game.seeds.empty()) scene.game.seeds.push_back(far_pellet);
        playing.driver->tick();
    }
    state.counters["presented"] = benchmark::Counter(
        static_cast<double>(playing.driver->app->frames_presented() - presented), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_PlayFrame)->Unit(benchmark::kMicrosecond);

void BM_BfsAcrossTheLevel(benchmark::State& state) {
    Graphlogic graph(Field().load_field((program_root() / "logic/field").string()));
    graph.field_as_graph();
    const GridPos start{10, 0};
    GameRandom random(1);
    GridPos farthest = start;
    std::size_t longest = 0;
    for (const GridPos& cell : graph.may_be_target) {
        const auto path = graph.bfs(start, cell, false, random);
        if (path && path->size() > longest) longest = path->size(), farthest = cell;
    }
    for (auto _ : state) benchmark::DoNotOptimize(graph.bfs(start, farthest, false, random));
    state.counters["path_cells"] = static_cast<double>(longest);
}
BENCHMARK(BM_BfsAcrossTheLevel);

void BM_DirectionKey(benchmark::State& state) {
    GameScene& scene = *game().scene;
    QuietStdout quiet;
    const Key keys[] = {Key::W, Key::D, Key::S, Key::A};
    std::size_t next = 0;
    for (auto _ : state) scene.on_key_press(keys[next++ % 4]);
}
BENCHMARK(BM_DirectionKey)->Unit(benchmark::kMicrosecond);

// A window that draws one batch and presents it every time, changed or not.
class BatchWindow : public Window {
public:
    BatchWindow() : Window(WALL_SIZE * WINDOW_WIDTH, WALL_SIZE * WINDOW_HEIGHT, "bench", std::make_shared<ManualClock>()) {}
    DrawBatch batch;

protected:
    void on_draw() override {
        batch.draw(canvas());
        canvas().invalidate();
    }
};

void BM_LargeLevelFrame(benchmark::State& state) {
    use_headless_drivers();
    const int rows = static_cast<int>(state.range(0));
    FieldGrid grid(rows, std::vector<int>(WINDOW_WIDTH, 0));
    for (int row = 0; row < rows; ++row) {
        for (int col = 0; col < WINDOW_WIDTH; ++col) grid[row][col] = (row + col) % 3 == 0 ? 1 : 0;
    }
    BatchWindow window;
    FieldDrawer field(grid, window.batch);
    for (auto _ : state) window.redraw();
    state.counters["shapes"] = static_cast<double>(window.batch.size());
}
BENCHMARK(BM_LargeLevelFrame)->Arg(12)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

// A records frame whose ten names must all be cut and drawn anew: normal names, one of 100,000
// characters among them, and ten of 30,000 CJK characters. All three should cost about the same.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "config/constants.h"
#include "platform/draw/canvas.h"
#include "platform/window/clock.h"
#include "platform/draw/draw_batch.h"
#include "platform/window/headless.h"
#include "platform/text/text_label.h"
#include "platform/window/window.h"

namespace {

constexpr int NAME_COLUMN = 160;

class NamesWindow : public Window {
public:
    NamesWindow() : Window(WALL_SIZE * WINDOW_WIDTH, WALL_SIZE * WINDOW_HEIGHT, "bench", std::make_shared<ManualClock>()) {}
    DrawBatch batch;

protected:
    void on_draw() override { batch.draw(canvas()); }
};

std::string repeated(const std::string& piece, int times) {
    std::string text;
    for (int i = 0; i < times; ++i) text += piece;
    return text;
}

// Ten rows: ten normal names; one of 100,000 characters among nine normal ones; ten of
// 30,000 CJK characters.
std::vector<std::string> names_of(int kind) {
    std::vector<std::string> names;
    for (int i = 0; i < 10; ++i) names.push_back("Player" + std::to_string(i));
    if (kind == 1) names[0] = repeated("W", 100000);
    if (kind == 2) names.assign(10, repeated("名", 30000));
    return names;
}

void BM_RecordsFrameNames(benchmark::State& state) {
    use_headless_drivers();
    NamesWindow window;
    const auto names = names_of(static_cast<int>(state.range(0)));
    std::vector<std::unique_ptr<TextLabel>> labels;
    for (std::size_t i = 0; i < names.size(); ++i) {
        TextStyle style{.font_name = "Arial", .font_size = 12};
        labels.push_back(std::make_unique<TextLabel>("", style, 30.0f, 600.0f - 25.0f * i, &window.batch));
        labels.back()->max_width = NAME_COLUMN;
    }
    int frame = 0;
    for (auto _ : state) {
        // A new rank in front of every name: each is cut and rendered again.
        const std::string rank = std::to_string(++frame % 10) + ". ";
        for (std::size_t i = 0; i < labels.size(); ++i) labels[i]->text = rank + names[i];
        window.redraw();
    }
}
BENCHMARK(BM_RecordsFrameNames)->ArgName("kind")->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

}  // namespace

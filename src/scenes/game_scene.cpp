#include "scenes/game_scene.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <string>
#include <utility>

#include "scenes/scene_host.h"
#include "config/constants.h"
#include "logic/field.h"
#include "objects/big_seed_drawer.h"
#include "objects/cherry_drawer.h"
#include "objects/seed_drawer.h"
#include "resource_manager.h"

namespace {

struct GhostSetup {
    GridPos home;
    const char* image;
};

// Red, orange, pink, blue.
constexpr GhostSetup GHOSTS[] = {
    {{1, 16}, "red_ghost.png"},
    {{1, 1}, "orange_ghost.png"},
    {{10, 16}, "pinck_ghost.png"},
    {{9, 1}, "blue_ghost.png"},
};

constexpr int PLAYER_START_X = 0;
constexpr int PLAYER_START_Y = 640;

Graphlogic graph_of(const FieldGrid& field) {
    Graphlogic graph(field);
    graph.field_as_graph();
    return graph;
}

std::vector<std::unique_ptr<Ghost>> make_ghosts(DrawBatch& batch) {
    std::vector<std::unique_ptr<Ghost>> ghosts;
    for (const GhostSetup& setup : GHOSTS) {
        Image image = load_image(setup.image);
        ghosts.push_back(std::make_unique<Ghost>(batch, setup.home, std::move(image)));
    }
    return ghosts;
}

// The player's rectangle, edges included, against a circle's centre.
bool in_reach(const Nomnik& player, const CircleShape& item, float reach) {
    const float left = static_cast<float>(player.x);
    const float bottom = static_cast<float>(player.y);
    const float dx = item.x - std::clamp(item.x, left, left + static_cast<float>(player.width));
    const float dy = item.y - std::clamp(item.y, bottom, bottom + static_cast<float>(player.height));
    return dx * dx + dy * dy <= reach * reach;
}

template <typename Item>
auto first_in_reach(std::vector<std::unique_ptr<Item>>& items, const Nomnik& player, float reach) {
    return std::find_if(items.begin(), items.end(), [&](const auto& item) { return in_reach(player, *item, reach); });
}

}  // namespace

GameScene::GameScene(SceneHost& window)
    : BaseScene(window),
      field_data(Field().load_field()),
      wall_size(WALL_SIZE),
      field(field_data, batch),
      field_graph(graph_of(field_data)),
      seeds(SeedDrawer(field_data, batch).seeds),
      big_seeds(BigSeedDrawer(field_data, batch).big_seeds),
      exit_button(window.width() - 100, window.height() - 50, 100, 50, GRAY, "Menu", &batch),
      life_drawer(batch, life_count, static_cast<float>(window.width()) / 2 - 37, 730),
      score_counter(0, 22, 725, 30, &batch),
      // The first image of the run makes the locator, which moves the working directory:
      // the level above was read before that.
      nomnik(PLAYER_START_X, PLAYER_START_Y, 63, 63, &batch),
      sound_game_over("sounds/game_over.wav"),
      nomnik_timer(window.schedule_interval(TICK_SECONDS, [this](double dt) { update_nomnik(dt); })),
      enemies(make_ghosts(batch)),
      ghost_timer(window.schedule_interval(TICK_SECONDS, [this](double dt) { move_ghost(dt); })),
      game_start_time(window.clock().now()),
      after_empty_restart(std::exchange(window.empty_level_restart, false)),
      pause_overlay(window.width(), window.height()) {
    nomnik.set_window_size(window.width(), window.height());
}

void GameScene::draw() {
    BaseScene::draw();
    if (paused) {
        pause_overlay.draw(window.canvas());
        return;
    }
    win();
}

void GameScene::on_mouse_press(int x, int y) {
    if (exit_button.on_click(x, y)) window.scene_activate("menu");
}

void GameScene::on_key_press(Key symbol) {
    if (symbol == Key::Escape || symbol == Key::P) {
        toggle_pause();
    } else if (!paused) {
        nomnik.handle_key_press(symbol);
    }
}

// Losing the window (another window focused, minimised) pauses; only a key resumes.
void GameScene::on_focus_lost() {
    if (!paused && !game_over) toggle_pause();
}

void GameScene::toggle_pause() {
    const double now = window.clock().now();
    paused = !paused;
    if (paused) {
        paused_since = now;
        nomnik_timer.cancel();
        ghost_timer.cancel();
    } else {
        game_start_time += now - paused_since;
        start_timers();
    }
}

// The player's timer first, as at the start.
void GameScene::start_timers() {
    nomnik_timer = window.schedule_interval(TICK_SECONDS, [this](double dt) { update_nomnik(dt); });
    ghost_timer = window.schedule_interval(TICK_SECONDS, [this](double dt) { move_ghost(dt); });
}

void GameScene::update_nomnik(double dt) {
    if (game_over) return;
    nomnik.update(field_data, wall_size);
    process_logic(dt);
    if (life_count.counter <= 0) {
        game_over = true;
        window.last_game_score = score_counter.points;
        window.scene_activate("gameOver");
        sound_game_over.play();
    }
}

void GameScene::move_ghost(double dt) {
    for (auto& ghost : enemies) {
        const bool touching = std::abs(static_cast<float>(nomnik.x) - ghost->x) <= CONTACT_DISTANCE &&
                              std::abs(static_cast<float>(nomnik.y) - ghost->y) <= CONTACT_DISTANCE;
        if (touching && ghost->can_hit) {
            life_drawer.check_life();
            ghost->can_hit = false;
        }
        if (!touching) ghost->can_hit = true;
        if (!ghost->way || ghost->way->empty()) ghost->way = field_graph.bfs(ghost->pos, ghost->home, ghost->was_home);
        ghost->move(dt);
    }
}

void GameScene::process_logic(double) {
    if (auto seed = first_in_reach(seeds, nomnik, SEED_REACH); seed != seeds.end()) {
        add_points((*seed)->score, (*seed)->score);
        seeds.erase(seed);
    } else if (auto big_seed = first_in_reach(big_seeds, nomnik, BIG_SEED_REACH); big_seed != big_seeds.end()) {
        add_points((*big_seed)->score, (*big_seed)->score);
        big_seeds.erase(big_seed);
    } else if (!cherry.empty() && in_reach(nomnik, *cherry.front(), CHERRY_REACH)) {
        add_points(CHERRY_SCORE, 0);
        cherry.clear();
    } else {
        return;
    }
    place_cherry_when_due();
}

void GameScene::win() {
    const double now = window.clock().now();
    if (something_left()) return;
    if (now - game_start_time < RESTART_SECONDS) {
        restart();
        return;
    }
    window.last_game_score = score_counter.points + LIFE_BONUS * life_count.counter;
    window.scene_activate("win");
}

bool GameScene::something_left() const { return !seeds.empty() || !big_seeds.empty() || !cherry.empty(); }

void GameScene::add_points(int points, int towards_cherry) {
    score_counter.points += points;
    cherry_points += towards_cherry;
    score_counter.text = std::to_string(score_counter.points);
}

// Cherry points start again from 0, not from what is over 20.
void GameScene::place_cherry_when_due() {
    if (cherry_points < CHERRY_THRESHOLD || !cherry.empty()) return;
    cherry_points = 0;
    cherry = CherryDrawer(field_data, batch).cherry;
}

// A level with nothing to collect would otherwise rebuild the game at every redraw: the
// second empty game in a row gives up and returns to the menu.
void GameScene::restart() {
    const bool level_empty = field_graph.may_be_target.empty();
    if (level_empty && after_empty_restart) {
        std::cout << "⚠️ В уровне нечего собирать, возврат в меню\n";
        window.scene_activate("menu");
        return;
    }
    window.empty_level_restart = level_empty;
    window.scene_activate("game");
}

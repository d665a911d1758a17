/*
 * Shows one game of the rules and feeds it steers, taken from the keys or from a replay. Each
 * timer call records the waiting steers, runs one step of `game`, turns the events of that step
 * into sounds and changed pictures, and then copies the positions of the player and ghosts. The
 * pictures decide nothing: score, cells and outcome are read back from `game`. When the outcome is
 * no longer Playing, the scene passes a replay to the result screen, or starts over if the rules
 * asked for a restart.
 */
#include "scenes/game_scene.h"

#include <algorithm>
#include <iostream>
#include <string>
#include <utility>

#include "scenes/scene_host.h"
#include "config/constants.h"
#include "logic/field.h"
#include "logic/levels.h"
#include "platform/files/packaging.h"
#include "objects/big_seed_drawer.h"
#include "objects/cherry_drawer.h"
#include "objects/seed_drawer.h"
#include "resource_manager.h"
#include "rules/game_random.h"
#include "rules/level_id.h"
#include "rules/open_cells.h"

namespace {

std::string maze_caption(int maze) { return "Hunt: maze " + std::to_string(maze); }

// Red, orange, pink, blue: the order of the rules' ghosts.
constexpr const char* GHOST_IMAGES[] = {"red_ghost.png", "orange_ghost.png", "pinck_ghost.png", "blue_ghost.png"};

std::vector<std::unique_ptr<Ghost>> make_ghosts(DrawBatch& batch) {
    std::vector<std::unique_ptr<Ghost>> ghosts;
    for (const char* name : GHOST_IMAGES) {
        Image image = load_image(name);
        ghosts.push_back(std::make_unique<Ghost>(batch, std::move(image)));
    }
    return ghosts;
}

std::vector<GridPos> cells_of(const std::vector<Collectible>& items) {
    std::vector<GridPos> cells;
    for (const Collectible& item : items) cells.push_back(item.cell);
    return cells;
}

// Pellet circles stay row-major, so the one on a cell is found by halving.
template <typename Circle>
void erase_at(std::vector<std::unique_ptr<Circle>>& circles, GridPos cell) {
    const float cx = cell_centre_x(cell);
    const float cy = cell_centre_y(cell);
    // The key puts y before x because row-major order compares rows first; with x first the list
    // would not be sorted for this search.
    const auto found = std::lower_bound(circles.begin(), circles.end(), std::pair{cy, cx}, [](const auto& circle, const auto& key) {
        return std::pair{circle->y, circle->x} < key;
    });
    // The search gives the first circle not before the cell, which may belong to a later cell, so
    // both coordinates are compared before erasing.
    if (found != circles.end() && (*found)->x == cx && (*found)->y == cy) circles.erase(found);
}

// Big pellets lie in the shuffled order of their placement, so halving cannot find them and the
// whole list is scanned.
template <typename Circle>
void erase_any_at(std::vector<std::unique_ptr<Circle>>& circles, GridPos cell) {
    std::erase_if(circles, [&](const auto& circle) {
        return circle->x == cell_centre_x(cell) && circle->y == cell_centre_y(cell);
    });
}

// The game held for this level, and the next one asked for; none for an empty level.
std::optional<IssuedGame> take_issued(NextGame* next_game, const FieldGrid& level) {
    if (!next_game || level.empty()) return std::nullopt;
    return next_game->take(level_id(level));
}

}  // namespace

// Members initialise in the header's order, and several read earlier ones: `issued_game` needs
// `shown_replay` and `field_data`, `seed` needs `issued_game`, and `big_seeds` needs the cells
// `game` has drawn. The seed comes from the replay, else from the issued game, else from this
// machine. `game` and `recorder` must get the same level, seed and mode, or the recording would
// play to a different game.
GameScene::GameScene(SceneHost& window, std::shared_ptr<NextGame> next_game, const SceneSwitch& with)
    : BaseScene(window),
      field_data(with.replay ? with.replay->level
                             : Field().load_field(level_file(window.settings().level, base_directory()))),
      shown_replay(with.replay),
      back_to(with.back_to),
      issued_game(shown_replay ? std::nullopt : take_issued(next_game.get(), field_data)),
      seed(shown_replay ? shown_replay->seed : issued_game ? issued_game->seed : entropy_seed()),
      mode(shown_replay ? shown_replay->mode : window.game_mode),
      game(field_data, seed, mode),
      recorder(field_data, seed, mode),
      field(field_data, batch),
      seeds(SeedDrawer(field_data, batch).seeds),
      big_seeds(BigSeedDrawer(cells_of(game.big_seeds), batch).big_seeds),
      exit_button(window.width() - 100, window.height() - 50, 100, 50, GRAY, "Menu", &top),
      life_drawer(top, game.lives, static_cast<float>(window.width()) / 2 - 37, 730),
      score_counter(0, 22, 725, 30, &top),
      // The first image of the run makes the locator, which moves the working directory:
      // the level above was read before that.
      nomnik(PLAYER_START_X, PLAYER_START_Y, ACTOR_SIZE, ACTOR_SIZE, &top),
      sound_game_over("sounds/game_over.wav"),
      sound_life_lost("sounds/life_lost.wav"),
      sound_big_seed("sounds/big_seed.wav"),
      sound_cherry("sounds/cherry.wav"),
      sound_maze_won("sounds/maze_won.wav"),
      enemies(make_ghosts(top)),
      tick_timer(window.schedule_interval(TICK_SECONDS, [this](double) { play_tick(); })),
      after_empty_restart(std::exchange(window.empty_level_restart, false)),
      pause_overlay(window.width(), window.height()) {
    if (mode == GameMode::Hunt) {
        TextStyle style;
        style.font_size = 24;
        maze_label = std::make_unique<TextLabel>(maze_caption(1), style, 180, 725, &top);
    }
}

// Drawing order is stacking order: maze and pellets, then actors and score, then the pause picture
// over both.
void GameScene::draw() {
    BaseScene::draw();
    top.draw(window.canvas());
    if (paused) pause_overlay.draw(window.canvas());
}

void GameScene::on_mouse_press(int x, int y) {
    if (exit_button.on_click(x, y)) window.scene_activate("menu");
}

void GameScene::on_key_press(Key symbol) {
    // This test comes before the pause keys, so Esc leaves a replay opened from another screen but
    // pauses one that leads back to the menu.
    if (symbol == Key::Escape && shown_replay && back_to != "menu") {
        window.scene_activate(back_to);
        return;
    }
    if (symbol == Key::Escape || symbol == Key::P) {
        toggle_pause();
        return;
    }
    if (paused || shown_replay) return;
    const KeyBindings& keys = window.settings().keys;
    nomnik.handle_key_press(symbol, keys);
    // Several keys pressed between two ticks queue here in order and all go into the same step.
    if (const auto steer = steer_of(symbol, keys)) pending_steers.push_back(*steer);
}

// Losing the window (another window focused, minimised) pauses; only a key resumes.
void GameScene::on_focus_lost() {
    // Without the `paused` test, losing focus during a pause would resume the game.
    if (!paused && game.outcome() == Outcome::Playing) toggle_pause();
}

void GameScene::toggle_pause() {
    paused = !paused;
    if (paused) {
        tick_timer.cancel();
    } else {
        tick_timer = window.schedule_interval(TICK_SECONDS, [this](double) { play_tick(); });
    }
}

void GameScene::play_tick() {
    if (game.outcome() != Outcome::Playing) return;
    // With `ticks` at 100, ticks 0 to 99 run; if the game is still going, the next call finds 100
    // and leaves.
    if (shown_replay && game.ticks >= shown_replay->ticks) {
        std::cout << "⚠️ Запись кончилась раньше игры\n";
        window.scene_activate(back_to);
        return;
    }
    if (shown_replay) take_replay_steers();
    // Recorded before the step raises `game.ticks`, so a key pressed before the first tick is
    // stored as tick 0, the count a replay compares with.
    for (Steer steer : pending_steers) recorder.record(game.ticks, steer);
    game.step(pending_steers);
    pending_steers.clear();
    for (const GameEvent& event : game.events) show(event);
    game.events.clear();
    follow_positions();
    blink();
    if (game.outcome() != Outcome::Playing) finish();
}

void GameScene::take_replay_steers() {
    for (const ReplayInput& input : shown_replay->inputs) {
        // Steers sharing a tick are all taken, in recorded order. Turning the picture is done here
        // because a replay bypasses the key handler.
        if (input.tick != game.ticks) continue;
        nomnik.face(input.steer);
        pending_steers.push_back(input.steer);
    }
}

// Events must be shown in the order they came. Eating the last pellet in Hunt erases it from the
// old maze before MazeCleared lays out the new one, and a cherry can be eaten and another placed
// on the same tick.
void GameScene::show(const GameEvent& event) {
    switch (event.kind) {
        case EventKind::SeedEaten: erase_at(seeds, event.cell); break;
        case EventKind::BigSeedEaten:
            erase_any_at(big_seeds, event.cell);
            sound_big_seed.play();
            break;
        case EventKind::CherryEaten:
            cherry.clear();
            sound_cherry.play();
            break;
        case EventKind::CherryPlaced: cherry = CherryDrawer(event.cell, top).cherry; break;
        case EventKind::LifeLost:
            life_drawer.create();
            blink_ticks = BLINK_TICKS;
            sound_life_lost.play();
            break;
        case EventKind::Won: sound_maze_won.play(); break;
        case EventKind::MazeCleared:
            show_next_maze();
            sound_maze_won.play();
            break;
        default: break;
    }
    score_counter.points = static_cast<int>(game.points);
    score_counter.text = std::to_string(score_counter.points);
}

void GameScene::follow_positions() {
    nomnik.place(game.player.x, game.player.y);
    // The rules rebuild their ghosts for a new maze, so pictures are matched by index and hold no
    // link to a ghost.
    for (std::size_t i = 0; i < enemies.size() && i < game.ghosts.size(); ++i) {
        enemies[i]->place(game.ghosts[i].x, game.ghosts[i].y);
    }
}

// The step has already laid out the new maze, so `game.big_seeds` holds its cells. A life lost on
// the clearing tick has just started a blink, which is cancelled here.
void GameScene::show_next_maze() {
    if (maze_label) maze_label->text = maze_caption(game.maze);
    cherry.clear();
    seeds = SeedDrawer(field_data, batch).seeds;
    big_seeds = BigSeedDrawer(cells_of(game.big_seeds), batch).big_seeds;
    nomnik.face(Steer::Right);  // a new maze starts facing right, as the first did
    blink_ticks = 0;
    nomnik.set_visible(true);
}

// A caught player blinks for a second; the last tick of it leaves the player shown.
void GameScene::blink() {
    if (blink_ticks == 0) return;
    --blink_ticks;
    // From 60 the count drops to 59 at once: 59 to 54 show the player (59 / 6 = 9, odd), 53 to 48
    // hide it, and so on; 5 to 1 hide it and 0 shows it.
    nomnik.set_visible(blink_ticks == 0 || (blink_ticks / BLINK_PHASE_TICKS) % 2 == 1);
}

void GameScene::finish() {
    if (game.outcome() == Outcome::Restart) {
        restart();
        return;
    }
    // A watched replay is passed on unchanged, keeping its own game id; the issued id goes only
    // into a game played here.
    Replay replay = shown_replay ? *shown_replay : recorder.finish(game.ticks, game.final_score());
    if (!shown_replay && issued_game) replay.game = issued_game->id;
    window.last_game_score = static_cast<int>(game.final_score());
    const SceneSwitch result{.replay = std::move(replay), .watched = shown_replay.has_value(), .back_to = back_to};
    if (game.outcome() == Outcome::Won) {
        window.scene_activate("win", result);
        return;
    }
    window.scene_activate("gameOver", result);
    sound_game_over.play();
}

// A level with nothing to collect would otherwise rebuild the game at every tick: the
// second empty game in a row gives up and returns to the menu. A replay is shown once.
void GameScene::restart() {
    const bool level_empty = game.graph.may_be_target.empty();
    if (shown_replay || (level_empty && after_empty_restart)) {
        if (level_empty) std::cout << "⚠️ В уровне нечего собирать, возврат в меню\n";
        window.scene_activate(shown_replay ? back_to : "menu");
        return;
    }
    // The next game scene takes this flag and clears it while being built, so it reaches one game
    // only. A restart on a level that has cells to collect stores false and breaks the row.
    window.empty_level_restart = level_empty;
    window.scene_activate("game");
}

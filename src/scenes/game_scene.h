#pragma once

#include <memory>
#include <vector>

#include "logic/field_grid.h"
#include "logic/graphlogic.h"
#include "logic/life_count.h"
#include "objects/big_seed.h"
#include "objects/cherry.h"
#include "objects/field_drawer.h"
#include "objects/ghost.h"
#include "objects/life_drawer.h"
#include "objects/nomnik.h"
#include "objects/pause_overlay.h"
#include "objects/score_drawer.h"
#include "objects/seed.h"
#include "platform/timer_queue.h"
#include "scenes/base_scene.h"
#include "sounds/logic/sound.h"
#include "widgets/button.h"

// One game, from Start until another scene replaces it. Two timers of its own move the
// player and the ghosts; they stop when the scene is dropped.
class GameScene : public BaseScene {
public:
    explicit GameScene(SceneHost& window);

    void draw() override;
    void on_mouse_press(int x, int y) override;
    void on_key_press(Key symbol) override;
    void on_focus_lost() override;
    // Esc and P: the timers stop and the picture stands still under "Paused"; again, and
    // play goes on. The time paused does not count towards the restart rule.
    void toggle_pause();

    // The player's step, the eating, then the lives test.
    void update_nomnik(double dt);
    // For each ghost: contact, re-arming, a path when it has none, one step.
    void move_ghost(double dt);
    // Eats the first collectible in reach, at most one per call.
    void process_logic(double dt);
    // Runs after every redraw: nothing left to collect ends or restarts the game.
    void win();

    static constexpr int CHERRY_SCORE = 100;
    static constexpr int CHERRY_THRESHOLD = 20;
    static constexpr int LIFE_BONUS = 100;
    static constexpr float SEED_REACH = 10;
    static constexpr float BIG_SEED_REACH = 20;
    static constexpr float CHERRY_REACH = 20;
    static constexpr float CONTACT_DISTANCE = 30;
    static constexpr double RESTART_SECONDS = 3.0;

    FieldGrid field_data;
    int wall_size;
    FieldDrawer field;
    Graphlogic field_graph;
    std::vector<std::unique_ptr<Seed>> seeds;
    std::vector<std::unique_ptr<BigSeed>> big_seeds;
    int cherry_points = 0;
    std::vector<std::unique_ptr<Cherry>> cherry;  // empty while no cherry is on the maze
    Button exit_button;
    LifeCount life_count;
    LifeDrawer life_drawer;
    ScoreDrawer score_counter;
    Nomnik nomnik;
    Sound sound_game_over;
    TimerHandle nomnik_timer;
    std::vector<std::unique_ptr<Ghost>> enemies;
    TimerHandle ghost_timer;
    bool game_over = false;
    double game_start_time;
    // Set for a scene built by the restart of a scene whose level held nothing to collect.
    bool after_empty_restart;
    bool paused = false;
    double paused_since = 0.0;
    PauseOverlay pause_overlay;

private:
    bool something_left() const;
    void add_points(int points, int towards_cherry);
    void place_cherry_when_due();
    void restart();
    void start_timers();
};

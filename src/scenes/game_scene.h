#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "logic/next_game.h"
#include "objects/big_seed.h"
#include "objects/cherry.h"
#include "objects/field_drawer.h"
#include "objects/ghost.h"
#include "objects/life_drawer.h"
#include "objects/nomnik.h"
#include "objects/pause_overlay.h"
#include "objects/score_drawer.h"
#include "objects/seed.h"
#include "platform/window/timer_queue.h"
#include "rules/replay.h"
#include "rules/simulation.h"
#include "scenes/base_scene.h"
#include "scenes/scene_switch.h"
#include "sounds/logic/sound.h"
#include "widgets/button.h"

// One game, from Start until another scene replaces it: the rules run in `game`, one tick
// per 1/60 s timer call, and the scene draws what they did. Keys are taken on the next
// tick and recorded with it. A scene whose switch carries a replay plays that replay's steers
// instead of the keys; one chosen on the records screen goes back there when it ends, or at
// Esc. A new game plays on the seed of the game the service issued ahead of time, when one is
// held, and its replay names that game.
class GameScene : public BaseScene {
public:
    explicit GameScene(SceneHost& window, std::shared_ptr<NextGame> next_game = nullptr, const SceneSwitch& with = {});

    void draw() override;
    void on_mouse_press(int x, int y) override;
    void on_key_press(Key symbol) override;
    void on_focus_lost() override;
    // Esc and P: the ticks stop and the picture stands still under "Paused"; again, and play
    // goes on. Ticks paused do not count towards the restart rule, since no tick runs.
    void toggle_pause();

    // One tick of the rules with the steers taken since the last, then the pictures follow
    // and an ended game moves on to its screen.
    void play_tick();

    // The player, the ghosts, the cherry and the score over the maze and its pellets, which a
    // cleared maze in Hunt lays out again.
    DrawBatch top;
    FieldGrid field_data;
    std::optional<Replay> shown_replay;  // set while a replay is shown
    std::string back_to;                 // where a shown replay leads back to
    std::optional<IssuedGame> issued_game;  // none: the seed is this machine's own
    std::uint64_t seed;
    GameMode mode;
    Simulation game;
    ReplayRecorder recorder;
    FieldDrawer field;
    std::vector<std::unique_ptr<Seed>> seeds;  // row-major, like the rules' own
    std::vector<std::unique_ptr<BigSeed>> big_seeds;
    std::vector<std::unique_ptr<Cherry>> cherry;  // empty while no cherry is on the maze
    Button exit_button;
    LifeDrawer life_drawer;
    ScoreDrawer score_counter;
    std::unique_ptr<TextLabel> maze_label;  // Hunt's "Hunt: maze N"; none in Classic
    Nomnik nomnik;
    Sound sound_game_over;
    Sound sound_life_lost;
    Sound sound_big_seed;
    Sound sound_cherry;
    Sound sound_maze_won;
    std::vector<std::unique_ptr<Ghost>> enemies;
    TimerHandle tick_timer;
    std::vector<Steer> pending_steers;
    // Set for a scene built by the restart of a scene whose level held nothing to collect.
    bool after_empty_restart;
    bool paused = false;
    PauseOverlay pause_overlay;
    // Ticks the player still blinks after a lost life; the picture only, the rules go on.
    int blink_ticks = 0;
    static constexpr int BLINK_TICKS = 60;
    static constexpr int BLINK_PHASE_TICKS = 6;  // hidden and shown five times a second

private:
    void take_replay_steers();
    void show(const GameEvent& event);
    void follow_positions();
    void blink();
    void show_next_maze();
    void finish();
    void restart();
};

// The rules for a web page: a C API over one game at a time, built to WebAssembly from the same
// sources as the game (web/CMakeLists.txt). A page starts a game from a level and a seed and
// steps it tick by tick, or loads a replay and seeks it to any tick; then it reads what it
// draws. Lists are handed out as int32 records in one buffer (nomnik_list_data) that the next
// list call overwrites; strings stay valid until the next call that returns one.
#include <cstdint>
#include <cstdio>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#ifdef __EMSCRIPTEN__
#include <emscripten/emscripten.h>
#else
#define EMSCRIPTEN_KEEPALIVE
#endif

#include "config/constants.h"
#include "rules/level_id.h"
#include "rules/level_text.h"
#include "rules/replay.h"
#include "rules/simulation.h"

namespace {

struct Session {
    std::unique_ptr<Simulation> game;
    std::optional<Replay> replay;
    bool follows_replay = false;  // no steer but the replay's was taken yet
    std::size_t next_input = 0;  // the replay's next steer
    std::size_t tick_events_from = 0;  // the first event of the last tick run
    std::vector<std::int32_t> list;
    std::string text;
    std::string error;
};

Session session;

void start(FieldGrid level, std::uint64_t seed) {
    session.game = std::make_unique<Simulation>(std::move(level), seed);
    session.next_input = 0;
    session.tick_events_from = 0;
}

std::uint64_t seed_of(std::uint32_t high, std::uint32_t low) { return (std::uint64_t{high} << 32) | low; }

// One tick with these steers; the events it adds are the last tick's.
void step(const std::vector<Steer>& steers) {
    session.tick_events_from = session.game->events.size();
    session.game->step(steers);
}

int fail(const std::string& message) {
    session.error = message;
    return 0;
}

const char* hand_out(std::string text) {
    session.text = std::move(text);
    return session.text.c_str();
}

// Appends (row, col, x, y) of a collectible.
void push_collectible(const Collectible& item) {
    session.list.insert(session.list.end(), {item.cell.row, item.cell.col, item.x, item.y});
}

std::int32_t clamped(long long value) {
    if (value > INT32_MAX) return INT32_MAX;
    if (value < INT32_MIN) return INT32_MIN;
    return static_cast<std::int32_t>(value);
}

}  // namespace

extern "C" {

// The last failure's message.
EMSCRIPTEN_KEEPALIVE const char* nomnik_error() { return session.error.c_str(); }

// A new game on the level's text (rows of 0 and 1, as the level file holds them) and the 64-bit
// seed in two halves. 1 on success; 0 when the level cannot be read (nomnik_error says why).
EMSCRIPTEN_KEEPALIVE int nomnik_new_game(const char* level_text, std::uint32_t seed_high, std::uint32_t seed_low) {
    FieldGrid level;
    try {
        parse_field_text(level_text, "level", level);
    } catch (const std::exception& error) {
        return fail(error.what());
    }
    session.replay.reset();
    session.follows_replay = false;
    start(std::move(level), seed_of(seed_high, seed_low));
    return 1;
}

// One tick taking the steers, letters of UDLRS in the order taken (none: ""). Returns the
// outcome after it (nomnik_outcome), or -1 with no game or an unknown letter (nothing runs).
// A loaded replay stops steering this game; the next seek plays it again from its start.
EMSCRIPTEN_KEEPALIVE int nomnik_tick(const char* steers) {
    if (!session.game) {
        fail("no game");
        return -1;
    }
    std::vector<Steer> taken;
    for (const char* letter = steers; *letter != '\0'; ++letter) {
        const auto steer = steer_of_letter(*letter);
        if (!steer) {
            fail(std::string("an unknown steer '") + *letter + "'");
            return -1;
        }
        taken.push_back(*steer);
    }
    session.follows_replay = false;
    step(taken);
    return static_cast<int>(session.game->outcome());
}

// 0 playing, 1 game over, 2 won, 3 restart (a level cleared too soon is played again).
EMSCRIPTEN_KEEPALIVE int nomnik_outcome() {
    return session.game ? static_cast<int>(session.game->outcome()) : 0;
}
EMSCRIPTEN_KEEPALIVE int nomnik_ticks() { return session.game ? session.game->ticks : 0; }
// The points so far; the score the game ended with (life bonus included) once it has ended.
EMSCRIPTEN_KEEPALIVE double nomnik_score() {
    if (!session.game) return 0;
    const Simulation& game = *session.game;
    return static_cast<double>(game.outcome() == Outcome::Playing ? game.points : game.final_score());
}
EMSCRIPTEN_KEEPALIVE int nomnik_lives() { return session.game ? session.game->lives.counter : 0; }

// The window's size in cells and the size of a cell in pixels. Pixels have their origin at
// the bottom left, y upward; row 0 is the bottom row.
EMSCRIPTEN_KEEPALIVE int nomnik_window_columns() { return WINDOW_WIDTH; }
EMSCRIPTEN_KEEPALIVE int nomnik_window_rows() { return WINDOW_HEIGHT; }
EMSCRIPTEN_KEEPALIVE int nomnik_cell_size() { return WALL_SIZE; }

// The buffer the list calls below fill; its records follow each call's description.
EMSCRIPTEN_KEEPALIVE const std::int32_t* nomnik_list_data() { return session.list.data(); }

// Every wall cell (anything but 0) as (row, col). Returns the count.
EMSCRIPTEN_KEEPALIVE int nomnik_walls() {
    session.list.clear();
    if (!session.game) return 0;
    const FieldGrid& field = session.game->field;
    for (std::size_t row = 0; row < field.size(); ++row) {
        for (std::size_t col = 0; col < field[row].size(); ++col) {
            if (field[row][col] != 0) session.list.insert(session.list.end(), {clamped(row), clamped(col)});
        }
    }
    return static_cast<int>(session.list.size() / 2);
}

// The pellets, the big pellets and the cherry (none or one) left, as (row, col, x, y) with the
// centre in pixels. Each returns the count.
EMSCRIPTEN_KEEPALIVE int nomnik_seeds() {
    session.list.clear();
    if (session.game) {
        for (const Collectible& seed : session.game->seeds) push_collectible(seed);
    }
    return static_cast<int>(session.list.size() / 4);
}
EMSCRIPTEN_KEEPALIVE int nomnik_big_seeds() {
    session.list.clear();
    if (session.game) {
        for (const Collectible& seed : session.game->big_seeds) push_collectible(seed);
    }
    return static_cast<int>(session.list.size() / 4);
}
EMSCRIPTEN_KEEPALIVE int nomnik_cherry() {
    session.list.clear();
    if (session.game && session.game->cherry) push_collectible(*session.game->cherry);
    return static_cast<int>(session.list.size() / 4);
}

// The ghosts, red, orange, pink and blue, as (x, y, row, col): the bottom-left corner of their
// picture in pixels and the cell they stand on or last left. Returns the count.
EMSCRIPTEN_KEEPALIVE int nomnik_ghosts() {
    session.list.clear();
    if (!session.game) return 0;
    for (const GhostWalker& ghost : session.game->ghosts) {
        session.list.insert(session.list.end(), {ghost.x, ghost.y, ghost.pos.row, ghost.pos.col});
    }
    return static_cast<int>(session.list.size() / 4);
}

// The player as one record (x, y, width, height, dx, dy, next dx, next dy, moving): its
// rectangle in pixels (bottom-left corner), the step it is taking and the turn it waits for.
// Returns 1, or 0 with no game.
EMSCRIPTEN_KEEPALIVE int nomnik_player() {
    session.list.clear();
    if (!session.game) return 0;
    const PlayerMotion& player = session.game->player;
    session.list.insert(session.list.end(),
                        {player.x, player.y, player.width, player.height, player.direction.dx, player.direction.dy,
                         player.next_direction.dx, player.next_direction.dy, player.is_moving ? 1 : 0});
    return 1;
}

// The events of the last tick run, as (tick, kind, row, col, value): kind 0 pellet, 1 big
// pellet, 2 cherry eaten, 3 cherry placed, 4 life lost (value: the ghost), 5 game over, 6 won,
// 7 restart (value: the final score). Returns the count.
EMSCRIPTEN_KEEPALIVE int nomnik_tick_events() {
    session.list.clear();
    if (!session.game) return 0;
    const auto& events = session.game->events;
    for (std::size_t i = session.tick_events_from; i < events.size(); ++i) {
        const GameEvent& event = events[i];
        session.list.insert(session.list.end(), {event.tick, static_cast<std::int32_t>(event.kind), event.cell.row,
                                                 event.cell.col, clamped(event.value)});
    }
    return static_cast<int>(session.list.size() / 5);
}

// Every event of the game so far, one a line as the golden files hold them.
EMSCRIPTEN_KEEPALIVE const char* nomnik_events_text() {
    return hand_out(session.game ? events_text(session.game->events) : "");
}

// Reads a replay's text and starts its game at tick 0. 1 on success; 0 on text that is not a
// replay (nomnik_error says why), which leaves the game as it was.
EMSCRIPTEN_KEEPALIVE int nomnik_load_replay(const char* text) {
    try {
        session.replay = parse_replay(text);
    } catch (const std::exception& error) {
        return fail(error.what());
    }
    session.follows_replay = true;
    start(session.replay->level, session.replay->seed);
    return 1;
}

// Plays the loaded replay to `tick` (forward from where it is, or again from its start for an
// earlier tick), stopping early where the game or the replay ends. Returns the ticks run, or
// -1 with no replay loaded.
EMSCRIPTEN_KEEPALIVE int nomnik_replay_seek(int tick) {
    if (!session.replay) {
        fail("no replay");
        return -1;
    }
    const Replay& replay = *session.replay;
    if (!session.follows_replay || tick < session.game->ticks) {
        start(replay.level, replay.seed);
        session.follows_replay = true;
    }
    Simulation& game = *session.game;
    std::vector<Steer> steers;
    while (game.outcome() == Outcome::Playing && game.ticks < tick && game.ticks < replay.ticks) {
        steers.clear();
        for (; session.next_input < replay.inputs.size() && replay.inputs[session.next_input].tick == game.ticks;
             ++session.next_input) {
            steers.push_back(replay.inputs[session.next_input].steer);
        }
        step(steers);
    }
    return game.ticks;
}

// The loaded replay's header (0 or "" with none loaded): the ticks it lasts, the score it
// claims, its seed as 16 hex digits and its number of steers.
EMSCRIPTEN_KEEPALIVE int nomnik_replay_ticks() { return session.replay ? session.replay->ticks : 0; }
EMSCRIPTEN_KEEPALIVE double nomnik_replay_score() {
    return session.replay ? static_cast<double>(session.replay->score) : 0;
}
EMSCRIPTEN_KEEPALIVE const char* nomnik_replay_seed() {
    if (!session.replay) return hand_out("");
    char seed[17];
    std::snprintf(seed, sizeof seed, "%016llx", static_cast<unsigned long long>(session.replay->seed));
    return hand_out(seed);
}
EMSCRIPTEN_KEEPALIVE int nomnik_replay_inputs() {
    return session.replay ? static_cast<int>(session.replay->inputs.size()) : 0;
}
// The version of the rules it was played by, its mode's name and the id of the game the
// service issued ("" when the player's machine chose the seed).
EMSCRIPTEN_KEEPALIVE int nomnik_replay_rules() { return session.replay ? session.replay->rules : 0; }
EMSCRIPTEN_KEEPALIVE const char* nomnik_replay_mode() {
    return hand_out(session.replay ? std::string(mode_name(session.replay->mode)) : "");
}
EMSCRIPTEN_KEEPALIVE const char* nomnik_replay_game() { return hand_out(session.replay ? session.replay->game : ""); }

// The id of the game's level, 16 hex digits, as the game and the service name its board.
EMSCRIPTEN_KEEPALIVE const char* nomnik_level_id() { return hand_out(session.game ? level_id(session.game->field) : ""); }

}  // extern "C"

/*
 * Writes a game as text, parses it back and plays it again. parse_replay takes the lines in a
 * fixed order through one LineReader, and the helpers throw ReplayError at the first line that
 * does not fit. run_replay then feeds the steers to a Simulation by tick. What replay_text writes
 * must stay in step with what the parser reads, and level_rows_text also feeds the level ids.
 */
#include "rules/replay.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

#include "config/file_limits.h"

namespace {

constexpr std::string_view MAGIC = "nomnik-replay";
constexpr std::string_view NO_GAME = "-";
constexpr int INPUTS_PER_LINE = 16;

// Reads the text line by line; every line ends with LF.
class LineReader {
public:
    explicit LineReader(std::string_view text) : rest_(text) {}

    // The returned view points into the text given to the constructor, which must outlive it.
    std::string_view next() {
        const auto end = rest_.find('\n');
        if (end == std::string_view::npos) throw ReplayError("the replay is cut short");
        const std::string_view line = rest_.substr(0, end);
        rest_.remove_prefix(end + 1);
        return line;
    }
    bool done() const { return rest_.empty(); }

private:
    std::string_view rest_;
};

template <typename Number>
Number number_of(std::string_view text, int base = 10) {
    Number value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    // from_chars stops at the first character it cannot use, so the end check refuses "12x"; a
    // value too large for Number sets error. A minus sign passes only for signed types.
    if (text.empty() || error != std::errc{} || end != text.data() + text.size() || text.front() == '+') {
        throw ReplayError("not a number: '" + std::string(text.substr(0, 32)) + "'");
    }
    return value;
}

// "name value": the value of a line that must start with name and a space.
std::string_view field(std::string_view line, std::string_view name) {
    // The length test comes first so that line[name.size()] exists. "seed " passes with an empty
    // value, which is left to the caller to refuse.
    if (line.size() <= name.size() || line.substr(0, name.size()) != name || line[name.size()] != ' ') {
        throw ReplayError("expected '" + std::string(name) + "'");
    }
    return line.substr(name.size() + 1);
}

FieldGrid read_level(LineReader& lines) {
    const auto rows = number_of<std::size_t>(field(lines.next(), "level"));
    // Checked before any row is read; a count of 0 gives an empty level.
    if (rows > LEVEL_MAX_ROWS) throw ReplayError("the level has too many rows");
    FieldGrid level;
    for (std::size_t i = 0; i < rows; ++i) {
        const std::string_view line = lines.next();
        if (line.empty() || line.size() > LEVEL_MAX_COLUMNS) throw ReplayError("a level row is empty or too long");
        auto& row = level.emplace_back();
        for (char cell : line) {
            if (cell != '0' && cell != '1') throw ReplayError("a level row holds more than 0 and 1");
            row.push_back(cell - '0');
        }
    }
    return level;
}

// Tokens "<ticks since the previous steer><letter>", the first counted from tick 0.
std::vector<ReplayInput> read_inputs(LineReader& lines, int end_tick) {
    // The count reserves no memory: a huge one just runs out of lines, and next throws.
    const auto count = number_of<std::size_t>(field(lines.next(), "inputs"));
    std::vector<ReplayInput> inputs;
    long long tick = 0;
    while (inputs.size() < count) {
        std::string_view line = lines.next();
        // The count is checked only between lines, so a line may overshoot it; the test after the
        // loop catches that.
        while (!line.empty()) {
            const auto space = line.find(' ');
            const std::string_view token = line.substr(0, space);
            line.remove_prefix(space == std::string_view::npos ? line.size() : space + 1);
            if (token.size() < 2) throw ReplayError("a steer without its tick");
            const auto steer = steer_of_letter(token.back());
            if (!steer) throw ReplayError("an unknown steer");
            // Parsed as unsigned, so ticks never go backwards. The sum is a long long and is
            // compared with end_tick before the cast, so the int holds it exactly.
            tick += number_of<unsigned>(token.substr(0, token.size() - 1));
            if (tick >= end_tick) throw ReplayError("a steer at or after the end of the game");
            inputs.push_back({static_cast<int>(tick), *steer});
        }
    }
    if (inputs.size() != count) throw ReplayError("more steers than announced");
    return inputs;
}

// Version 2's lines between the magic line and the seed.
void read_game_header(LineReader& lines, Replay& replay) {
    replay.rules = number_of<int>(field(lines.next(), "rules"));
    if (replay.rules < 1 || replay.rules > Replay::RULES) throw ReplayError("an unknown rules version");
    const auto mode = mode_of_name(field(lines.next(), "mode"));
    if (!mode) throw ReplayError("an unknown mode");
    replay.mode = *mode;
    const std::string_view game = field(lines.next(), "game");
    // "-" would pass is_game_id as well; it is compared first and stands for no game, kept as an
    // empty string.
    if (game != NO_GAME && !is_game_id(game)) throw ReplayError("the game id is not one the service issues");
    replay.game = game == NO_GAME ? std::string() : std::string(game);
}

}  // namespace

// level_id hashes this text, so changing it would change the ids of levels. The LF after each row
// keeps the rows "01", "1" distinct from "0", "11".
std::string level_rows_text(const FieldGrid& level) {
    std::string text;
    for (const auto& row : level) {
        // Nonzero cells are all written as 1.
        for (int cell : row) text += cell == 0 ? '0' : '1';
        text += '\n';
    }
    return text;
}

bool is_game_id(std::string_view id) {
    return !id.empty() && id.size() <= Replay::MAX_GAME_ID_CHARS &&
           std::all_of(id.begin(), id.end(), [](char c) {
               return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
           });
}

std::string replay_text(const Replay& replay) {
    char seed[17];
    // Padded with zeros because parse_replay accepts exactly 16 digits; the buffer's 17th char is
    // the terminator.
    std::snprintf(seed, sizeof seed, "%016llx", static_cast<unsigned long long>(replay.seed));
    const std::string game = replay.game.empty() ? std::string(NO_GAME) : replay.game;
    std::string text = std::string(MAGIC) + " " + std::to_string(Replay::VERSION) + "\nrules " +
                       std::to_string(replay.rules) + "\nmode " + std::string(mode_name(replay.mode)) + "\ngame " +
                       game + "\nseed " + seed + "\nticks " +
                       std::to_string(replay.ticks) + "\nscore " + std::to_string(replay.score) + "\nlevel " +
                       std::to_string(replay.level.size()) + "\n" + level_rows_text(replay.level) + "inputs " +
                       std::to_string(replay.inputs.size()) + "\n";
    int previous = 0;
    for (std::size_t i = 0; i < replay.inputs.size(); ++i) {
        const ReplayInput& input = replay.inputs[i];
        // Steers at ticks 12, 12 and 42 are written with 12, 0 and 30. The inputs must be in tick
        // order, since a negative difference would not parse back.
        text += std::to_string(input.tick - previous) + static_cast<char>(input.steer);
        // The last steer ends its line however short: 17 steers make lines of 16 and 1. With no
        // steers, no line follows "inputs 0".
        text += (i + 1) % INPUTS_PER_LINE == 0 || i + 1 == replay.inputs.size() ? '\n' : ' ';
        previous = input.tick;
    }
    return text;
}

Replay parse_replay(std::string_view text) {
    LineReader lines(text);
    Replay replay;
    const std::string_view version = field(lines.next(), MAGIC);
    // A version 1 text goes straight on to the seed, so rules, mode and game keep the defaults of
    // Replay.
    if (version == std::to_string(Replay::VERSION)) {
        read_game_header(lines, replay);
    } else if (version != "1") {
        throw ReplayError("an unknown replay version");
    }
    const std::string_view seed = field(lines.next(), "seed");
    // 16 hex digits fill 64 bits exactly, so the seed cannot overflow.
    if (seed.size() != 16) throw ReplayError("the seed is not 16 hex digits");
    replay.seed = number_of<std::uint64_t>(seed, 16);
    replay.ticks = number_of<int>(field(lines.next(), "ticks"));
    if (replay.ticks < 1) throw ReplayError("a game of no ticks");
    replay.score = number_of<long long>(field(lines.next(), "score"));
    replay.level = read_level(lines);
    // Needs replay.ticks already read, as the bound for each steer.
    replay.inputs = read_inputs(lines, replay.ticks);
    if (!lines.done()) throw ReplayError("text after the replay");
    return replay;
}

// Plays until the game ends or the recorded ticks are used up, whichever is first. The result
// comes from the simulation; the recorded score is not consulted.
ReplayRun run_replay(const Replay& replay) {
    Simulation game(replay.level, replay.seed);
    std::size_t next = 0;
    std::vector<Steer> steers;
    while (game.outcome() == Outcome::Playing && game.ticks < replay.ticks) {
        steers.clear();
        // Steers of one tick reach the same step in recorded order. An input is taken only when
        // its tick equals game.ticks, so one that was passed over would hold back those after it.
        for (; next < replay.inputs.size() && replay.inputs[next].tick == game.ticks; ++next) {
            steers.push_back(replay.inputs[next].steer);
        }
        game.step(steers);
    }
    // Braces evaluate from left to right, so the events are moved out after the other values are
    // read.
    return {game.outcome(), game.final_score(), game.ticks, std::move(game.events)};
}

ReplayRecorder::ReplayRecorder(FieldGrid level, std::uint64_t seed) {
    replay_.level = std::move(level);
    replay_.seed = seed;
}

// Works on a copy, so the recorder keeps its own replay unchanged.
Replay ReplayRecorder::finish(int ticks, long long score) const {
    Replay replay = replay_;
    replay.ticks = ticks;
    replay.score = score;
    return replay;
}

namespace {

const char* kind_name(EventKind kind) {
    switch (kind) {
        case EventKind::SeedEaten: return "seed";
        case EventKind::BigSeedEaten: return "big-seed";
        case EventKind::CherryEaten: return "cherry";
        case EventKind::CherryPlaced: return "cherry-placed";
        case EventKind::LifeLost: return "life-lost";
        case EventKind::GameOver: return "game-over";
        case EventKind::Won: return "won";
        case EventKind::Restart: return "restart";
    }
    return "?";
}

}  // namespace

// One line per event: tick, kind, row, column and value, as in "120 cherry 3 5 100".
std::string events_text(const std::vector<GameEvent>& events) {
    std::string text;
    for (const GameEvent& event : events) {
        text += std::to_string(event.tick) + ' ' + kind_name(event.kind) + ' ' + std::to_string(event.cell.row) + ' ' +
                std::to_string(event.cell.col) + ' ' + std::to_string(event.value) + '\n';
    }
    return text;
}

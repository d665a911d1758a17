/*
 * Parses and runs the host's maintenance commands on a score database. AdminCommand::parse checks
 * the words against the Shape of the named command and fills an AdminCommand, or gives nullopt and
 * an error text. run_admin_command then takes that filled command, checks that a SQLite file
 * exists, and hands over to the function for its name, which opens the store for itself. Results
 * go to out and failures to err, and the int returned is 0 or 1, fit for an exit code.
 */
#include "admin_command.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <iomanip>
#include <ostream>

#include "postgres_uri.h"
#include "rules/replay.h"
#include "sqlite_backup.h"
#include "store_factory.h"

namespace {

constexpr long long MAX_LIST = 1'000'000;

// The whole text must be one number: an empty text, 12x, a leading plus, a value below low and one
// too large for long long all give nullopt.
std::optional<long long> whole_number(const std::string& text, long long low) {
    long long value = 0;
    const auto [end, failure] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (failure != std::errc() || end != text.data() + text.size() || value < low) return std::nullopt;
    return value;
}

// What each command takes besides --db: its flags and how many plain arguments.
struct Shape {
    std::vector<std::string> flags;
    std::size_t positional;
};

// Also the list of known commands: parse and names_command both ask here, so a name added here is
// recognised by both. The --hide of recheck is missing from its flags because they all take a
// value.
std::optional<Shape> shape_of(const std::string& name) {
    if (name == "list") return Shape{{"--limit"}, 0};
    if (name == "hide") return Shape{{"--reason"}, 1};
    if (name == "unhide") return Shape{{"--reason"}, 1};
    if (name == "backup") return Shape{{}, 1};
    if (name == "recheck") return Shape{{}, 0};
    return std::nullopt;
}

// Whatever is neither --db nor --reason is read as --limit. That holds because parse has already
// refused flags outside the command's Shape, so a new flag needs a branch of its own here. An
// empty reason is accepted, an empty database is not.
bool set_flag(AdminCommand& command, const std::string& flag, const std::string& value) {
    if (flag == "--db") {
        command.db = value;
        return !value.empty();
    }
    if (flag == "--reason") {
        command.reason = value;
        return true;
    }
    const auto limit = whole_number(value, 1);
    if (limit && *limit <= MAX_LIST) command.limit = static_cast<std::size_t>(*limit);
    return limit && *limit <= MAX_LIST;
}

// Fills file for backup, otherwise either id or game, never both. A number is tried first: 42 is a
// row id, while 42x is no number and, having no dashes, no game id either, so it is refused.
bool set_positional(AdminCommand& command, const std::string& value) {
    if (command.name == "backup") {
        command.file = value;
        return !value.empty();
    }
    const auto id = whole_number(value, 1);
    if (id) {
        command.id = *id;
        return true;
    }
    // A game id as the service issues them: "<time>-<level>-<mode>-<nonce>-<mac>", or without
    // the mode as before games had one.
    const auto dashes = std::count(value.begin(), value.end(), '-');
    if (!is_game_id(value) || (dashes != 3 && dashes != 4)) return false;
    command.game = value;
    return true;
}

// Listed means on a board of a checking service: shown and verified (the level aside, which
// only the serving instance knows).
const char* state_of(const StoredRow& row) {
    // Hidden is tested first, so a hidden row shows as hidden whether it is verified or not.
    if (row.hidden) return "hidden";
    return row.verified ? "listed" : "unlisted";
}

// A width applies only to the next item written, so it is set again for each cell, and the widths
// of the header and the rows must be changed together. The name comes last and unpadded, so its
// length shifts no other column.
void print_rows(const std::vector<StoredRow>& rows, std::ostream& out) {
    out << std::left << std::setw(10) << "ID" << std::setw(26) << "ARRIVED (UTC)" << std::setw(21) << "SCORE"
        << std::setw(8) << "TICKS" << std::setw(18) << "LEVEL" << std::setw(9) << "MODE" << std::setw(10) << "VERIFIED" << std::setw(10)
        << "STATE" << std::setw(18) << "CLIENT" << "NAME\n";
    for (const StoredRow& row : rows) {
        out << std::setw(10) << row.id << std::setw(26) << row.arrived_at << std::setw(21) << row.score << std::setw(8)
            << (row.ticks ? std::to_string(*row.ticks) : "-") << std::setw(18) << (row.level.empty() ? "-" : row.level)
            << std::setw(9) << row.mode << std::setw(10) << (row.verified ? "yes" : "no") << std::setw(10) << state_of(row) << std::setw(18)
            << (row.client.empty() ? "-" : row.client) << row.player << '\n';
    }
}

// Serves both hide and unhide. A game id is first resolved to its row, since set_hidden works on
// row ids. A row already in the wanted state counts as success, so repeating a command returns 0.
int moderate(const AdminCommand& command, std::ostream& out, std::ostream& err) {
    const bool hide = command.name == "hide";
    const auto store = open_store(command.db, 1);
    std::int64_t id = command.id;
    if (!command.game.empty()) {
        const auto row = store->game_row(command.game);
        if (!row) {
            err << "nomnik-scores: no row for the game " << command.game << '\n';
            return 1;
        }
        id = row->id;
    }
    const std::string row = "row " + std::to_string(id);
    switch (store->set_hidden(id, hide, command.reason)) {
        case Moderation::changed:
            out << row << (hide ? " hidden" : " shown again") << '\n';
            return 0;
        case Moderation::already_so:
            out << row << (hide ? " was already hidden" : " was not hidden") << '\n';
            return 0;
        case Moderation::no_such_row:
            break;
    }
    err << "nomnik-scores: no " << row << '\n';
    return 1;
}

// Why a kept replay no longer earns its row's score with today's rules, "" when it still does.
std::string recheck_failure(const KeptReplay& kept) {
    // The first failing check gives the reason. What the replay claims is compared with the row
    // before anything is played, and only then is the game run and its outcome, last tick and
    // score compared. If both claim 120 points but the run reaches 110, the result is "now plays
    // to 110". Only ReplayError is caught here; other exceptions end the whole recheck in
    // run_admin_command.
    Replay replay;
    try {
        replay = parse_replay(kept.replay);
    } catch (const ReplayError& error) {
        return std::string("no longer reads: ") + error.what();
    }
    if (mode_name(replay.mode) != kept.mode) {
        return "the replay is played in " + std::string(mode_name(replay.mode)) + ", the row says " + kept.mode;
    }
    if (replay.score != kept.score) return "the replay ends with " + std::to_string(replay.score) + ", the row says " + std::to_string(kept.score);
    const ReplayRun run = run_replay(replay);
    if (run.outcome != Outcome::GameOver && run.outcome != Outcome::Won) return "no longer plays to the end of a game";
    if (run.ticks != replay.ticks) return "now ends on tick " + std::to_string(run.ticks);
    if (run.score != kept.score) return "now plays to " + std::to_string(run.score);
    return {};
}

// Returns 0 even when replays fail, so the findings are in the printed lines, not in the result.
// Rows already hidden are played and counted too, but --hide does not hide them a second time with
// a new reason.
int recheck(const AdminCommand& command, std::ostream& out) {
    const auto store = open_store(command.db, 1);
    std::size_t checked = 0;
    std::size_t failing = 0;
    for (const KeptReplay& kept : store->kept_replays()) {
        ++checked;
        const std::string failure = recheck_failure(kept);
        if (failure.empty()) continue;
        ++failing;
        out << "row " << kept.id << ": " << failure;
        if (command.hide && !kept.hidden) {
            store->set_hidden(kept.id, true, "recheck: " + failure);
            out << "; hidden";
        }
        out << '\n';
    }
    out << "checked " << checked << " replays; " << failing << " no longer earn their score\n";
    return 0;
}

int backup(const AdminCommand& command, std::ostream& out, std::ostream& err) {
    if (is_postgres_uri(command.db)) {
        err << "nomnik-scores: backup copies SQLite files; back PostgreSQL up with pg_dump\n";
        return 1;
    }
    backup_sqlite(command.db, command.file);
    out << "backed up " << command.db << " to " << command.file << '\n';
    return 0;
}

}  // namespace

bool AdminCommand::names_command(const std::string& first_argument) { return shape_of(first_argument).has_value(); }

// Flags and plain arguments may come in any order. Nothing is opened or looked up here; only the
// form of the words is checked. The error text is set whenever nullopt is returned.
std::optional<AdminCommand> AdminCommand::parse(const std::string& name, const std::vector<std::string>& arguments,
                                                std::string& error) {
    const auto shape = shape_of(name);
    if (!shape) {
        error = "unknown command " + name;
        return std::nullopt;
    }
    AdminCommand command;
    command.name = name;
    std::size_t positional = 0;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        std::string word = arguments[i];
        // Handled before the other options because it takes no value; further down it would
        // swallow the next word. Written as --hide=x it does not match here and is refused below
        // as an unknown option.
        if (name == "recheck" && word == "--hide") {
            command.hide = true;
            continue;
        }
        if (word.rfind("--", 0) != 0) {
            if (positional == shape->positional || !set_positional(command, word)) {
                error = "unexpected argument '" + word + "'";
                return std::nullopt;
            }
            ++positional;
            continue;
        }
        std::optional<std::string> value;
        // Splits at the first equals sign only, so --reason=a=b gives the value a=b, and a
        // database URI may contain equals signs too.
        if (const auto equals = word.find('='); equals != std::string::npos) {
            value = word.substr(equals + 1);
            word.resize(equals);
        }
        if (word != "--db" && std::find(shape->flags.begin(), shape->flags.end(), word) == shape->flags.end()) {
            error = "unknown option " + word + " for " + name;
            return std::nullopt;
        }
        if (!value) {
            if (i + 1 == arguments.size()) {
                error = word + " needs a value";
                return std::nullopt;
            }
            // The next word is taken as the value even if it starts with two dashes, and advancing
            // i keeps it from being read again as an argument.
            value = arguments[++i];
        }
        if (!set_flag(command, word, *value)) {
            error = "bad value for " + word + ": '" + *value + "'";
            return std::nullopt;
        }
    }
    // set_flag refuses an empty value, so an empty db here means that --db was not given.
    if (command.db.empty()) {
        error = name + " needs --db";
        return std::nullopt;
    }
    // Only too few arguments can get this far, as the loop stops at the first one too many.
    if (positional != shape->positional) {
        error = name + (name == "backup" ? " needs a FILE" : " needs a row ID");
        return std::nullopt;
    }
    return command;
}

std::string AdminCommand::usage() {
    return "Commands for the host, beside a serving instance:\n"
           "  nomnik-scores list --db FILE|URI [--limit N]\n"
           "  nomnik-scores hide --db FILE|URI ID [--reason TEXT]\n"
           "  nomnik-scores unhide --db FILE|URI ID [--reason TEXT]\n"
           "  nomnik-scores recheck --db FILE|URI [--hide]\n"
           "  nomnik-scores backup --db FILE BACKUP-FILE\n"
           "\n"
           "  list    the newest rows (default 50), with the ids hide and unhide take\n"
           "  hide    takes a row (ID, or the id of its game) out of the top ten; it is kept, and\n"
           "          the change recorded\n"
           "  recheck plays every kept replay with today's rules and names those that no longer\n"
           "          earn their score; with --hide also hides them, the reason recorded\n"
           "  unhide  puts a hidden row back\n"
           "  backup  copies a SQLite database while it is in use\n";
}

// Any name other than list, backup and recheck ends in moderate, where all but hide means unhide,
// so the command should come from parse. Exceptions derived from std::exception become a message
// on err and a result of 1.
int run_admin_command(const AdminCommand& command, std::ostream& out, std::ostream& err) {
    try {
        // A mistyped path must not leave a new empty database behind.
        if (!is_postgres_uri(command.db) && !std::filesystem::is_regular_file(command.db)) {
            err << "nomnik-scores: no database at " << command.db << '\n';
            return 1;
        }
        if (command.name == "list") {
            print_rows(open_store(command.db, 1)->newest(command.limit), out);
            return 0;
        }
        if (command.name == "backup") return backup(command, out, err);
        if (command.name == "recheck") return recheck(command, out);
        return moderate(command, out, err);
    } catch (const std::exception& e) {
        err << "nomnik-scores: " << e.what() << '\n';
        return 1;
    }
}

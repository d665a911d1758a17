#include "logic/highscore_table.h"

#include <filesystem>
#include <iostream>
#include <stdexcept>

#include "logic/highscore_formats.h"
#include "logic/score_rows.h"
#include "platform/process/environment.h"
#include "rules/replay.h"

namespace {

std::string strip_trailing_slashes(std::string url) {
    while (!url.empty() && url.back() == '/') url.pop_back();
    return url;
}

// A game the service did not issue cannot be listed there. A replay that does not read
// goes as before: the service judges it.
bool played_on_own_seed(const std::string& replay) {
    if (replay.empty()) return false;
    try {
        return parse_replay(replay).game.empty();
    } catch (const ReplayError&) {
        return false;
    }
}

}  // namespace

std::string HighscoreTable::default_api_url() {
    if (auto url = environment_variable("NOMNIK_API_URL")) return strip_trailing_slashes(*url);
    return NOMNIK_DEFAULT_API_URL;
}

std::shared_ptr<HighscoreTable> HighscoreTable::create(std::string api_url, std::size_t max_scores,
                                                       ExitHooks& exit_hooks) {
    auto table = std::make_shared<HighscoreTable>(Token{}, std::move(api_url), max_scores);
    exit_hooks.add([table] { table->save_at_exit(); });
    return table;
}

HighscoreTable::HighscoreTable(Token, std::string api_url, std::size_t max_scores)
    : api_url(std::move(api_url)),
      max_scores(max_scores),
      outbox_(requests_, [this] { return std::filesystem::path(local_file).parent_path(); }) {}

// --- the operations ---

void HighscoreTable::poll() { requests_.poll(); }

void HighscoreTable::settle() {
    while (busy()) {
        requests_.wait(std::chrono::milliseconds(50));
        poll();
    }
}

void HighscoreTable::table_fill(Done done) {
    operations_.add(
        [this](Done next) {
            outbox_.read();
            load(true, std::move(next));
        },
        std::move(done));
}

void HighscoreTable::add_score(const std::string& name, long long score, const std::string& replay, Done done) {
    const ScoreEntry row{name, score};
    const bool local_only = played_on_own_seed(replay);
    if (local_only) std::cout << "⚠️ Игра без сервера, рекорд только в локальной таблице: " << name << " " << score << "\n";
    outbox_.add(row, replay, level, mode, local_only);
    took_score_ = true;
    operations_.add(
        [this](Done next) {
            load(false, [this, next = std::move(next)] {
                save_after_add();
                send_outbox(next);
            });
        },
        std::move(done));
}

void HighscoreTable::send_waiting(Done done) {
    operations_.add(
        [this](Done next) {
            if (outbox_.read().oldest_pending()) {
                load(true, std::move(next));
            } else {
                next();
            }
        },
        std::move(done));
}

// --- loading ---

// Level ids are hex digits and mode names letters: nothing in them needs escaping. Classic
// names no mode, so a service from before modes still answers.
std::string HighscoreTable::scores_url() const {
    std::string query;
    if (!level.empty()) query = "level=" + level;
    if (mode != GameMode::Classic) query += (query.empty() ? "" : "&") + std::string("mode=") + std::string(mode_name(mode));
    return api_url + "/scores" + (query.empty() ? "" : "?" + query);
}

void HighscoreTable::load(bool send_after, Done next) {
    requests_.start(HttpRequest::get(scores_url(), LOAD_TIMEOUT),
                    [this, send_after, next = std::move(next)](const HttpOutcome& outcome) {
                        if (!take_service_reply(outcome)) load_from_file();
                        take_outbox_rows();
                        if (send_after && source_ == Source::Service) {
                            send_outbox(next);
                        } else {
                            next();
                        }
                    });
}

bool HighscoreTable::take_service_reply(const HttpOutcome& outcome) {
    if (outcome.failed()) {
        std::cout << "Ошибка загрузки с сервера: " << outcome.error << "\n";
        return false;
    }
    if (outcome.response.status != 200) return false;
    try {
        table = parse_scores_reply(outcome.response.body, max_scores);
    } catch (const std::exception& error) {
        std::cout << "Ошибка загрузки с сервера: " << error.what() << "\n";
        return false;
    }
    source_ = Source::Service;
    std::cout << "Загружено " << table.size() << " рекордов (ограничено " << max_scores << ")\n";
    outbox_.forget_listed(table, [this](const std::string& row_level, GameMode row_mode) {
        return on_board(row_level, row_mode);
    });
    return true;
}

void HighscoreTable::load_from_file() {
    try {
        table = BackupFile(backup_file()).read();
        sort_and_cut(table, max_scores);
        source_ = Source::File;
        std::cout << "Загружено " << table.size() << " локальных рекордов\n";
    } catch (const std::exception& error) {
        table.clear();
        source_ = Source::Nothing;
        std::cout << "Ошибка загрузки файла: " << error.what() << "\n";
    }
}

// Results still on their way to the service are shown with the others.
void HighscoreTable::take_outbox_rows() {
    const auto before = table.size();
    table = with_outbox_rows(std::move(table), board_outbox(), false);
    if (table.size() != before) sort_and_cut(table, max_scores);
}

// --- sending ---

void HighscoreTable::send_outbox(Done next) {
    outbox_.send(api_url + "/scores", [this, next = std::move(next)](const SendRound& round) {
        if (round.failure) std::cout << "Не удалось отправить на сервер: " << *round.failure << "\n";
        if (round.sent == 0) {
            next();
            return;
        }
        load(false, [sent = round.sent, next] {
            for (int i = 0; i < sent; ++i) std::cout << "Рекорд отправлен на сервер\n";
            next();
        });
    });
}

// --- the backup file ---

void HighscoreTable::save_to_file() {
    outbox_.read();
    write_backup();
}

// Rows that only the player's files hold, sent or refused, are never saved away.
void HighscoreTable::write_backup() const {
    auto rows = with_outbox_rows(table, board_outbox(), true);
    if (rows.size() != table.size()) sort_and_cut(rows, max_scores);
    BackupFile(backup_file()).write(rows, max_scores);
}

void HighscoreTable::save_after_add() {
    try {
        const BackupFile file(backup_file());
        if (file.is_not_text()) throw std::runtime_error(file.path() + " is not UTF-8 and is left as it is");
        write_backup();
    } catch (const std::exception& error) {
        std::cout << "Не удалось сохранить рекорды в файл: " << error.what() << "\n";
    }
}

// A table that read nothing and was given nothing must not empty a file that another
// working directory filled; a file that is not UTF-8 is kept too. A table that never
// finished a load (the game closed while it waited) writes what the file held with its own
// rows, not its own rows alone.
void HighscoreTable::save_at_exit() {
    if (source_ == Source::Nothing && !took_score_) return;
    const BackupFile file(backup_file());
    if (file.is_not_text()) return;
    if (source_ == Source::Nothing) {
        for (auto& row : file.rows_there()) table.push_back(std::move(row));
        sort_and_cut(table, max_scores);
    }
    save_to_file();
}

std::vector<ScoreEntry> HighscoreTable::get_scores() const { return first_rows(table, max_scores); }

// --- the board of each level ---

std::string HighscoreTable::backup_file() const { return level_backup_file(local_file, level, shipped_level, mode); }

void HighscoreTable::choose_level(std::string id, std::string shipped_id, GameMode board_mode) {
    if (level_backup_file(local_file, id, shipped_id, board_mode) != backup_file()) {
        try {
            // What the service listed; a result taken is in its file already.
            if (source_ == Source::Service && !BackupFile(backup_file()).is_not_text()) save_to_file();
        } catch (const std::exception& error) {
            std::cout << "Не удалось сохранить рекорды в файл: " << error.what() << "\n";
        }
        table.clear();
        source_ = Source::Nothing;
        took_score_ = false;
    }
    level = std::move(id);
    shipped_level = std::move(shipped_id);
    mode = board_mode;
}

// The outbox rows of the board read are those that go to its backup file (a row from
// before levels has none, and goes to the shipped level's).
bool HighscoreTable::on_board(const std::string& row_level, GameMode row_mode) const {
    return level_backup_file(local_file, row_level, shipped_level, row_mode) == backup_file();
}

ScoreOutbox HighscoreTable::board_outbox() const {
    return outbox_.held().only_levels(
        [this](const std::string& row_level, GameMode row_mode) { return on_board(row_level, row_mode); });
}

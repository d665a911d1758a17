#include "logic/highscore_table.h"

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <stdexcept>

#include "config/file_limits.h"
#include "logic/highscore_formats.h"
#include "text/text_encoding.h"
#include "platform/process/environment.h"
#include "platform/files/files.h"
#include "rules/replay.h"

namespace {

std::string strip_trailing_slashes(std::string url) {
    while (!url.empty() && url.back() == '/') url.pop_back();
    return url;
}

std::string row_text(const ScoreEntry& row) { return row.name + " " + std::to_string(row.score); }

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
    : api_url(std::move(api_url)), max_scores(max_scores) {}

// --- the queue of operations ---

void HighscoreTable::enqueue(Step step, Done done) {
    queue_.emplace_back(std::move(step), std::move(done));
    if (!running_) run_next();
}

void HighscoreTable::run_next() {
    if (queue_.empty()) {
        running_ = false;
        return;
    }
    running_ = true;
    auto [step, done] = std::move(queue_.front());
    queue_.pop_front();
    step([this, done = std::move(done)] {
        if (done) done();
        run_next();
    });
}

void HighscoreTable::poll() { requests_.poll(); }

void HighscoreTable::settle() {
    while (busy()) {
        requests_.wait(std::chrono::milliseconds(50));
        poll();
    }
}

void HighscoreTable::table_fill(Done done) {
    enqueue([this](Done next) { load(true, std::move(next)); }, std::move(done));
}

void HighscoreTable::add_score(const std::string& name, long long score, Done done) {
    enqueue(
        [this, row = ScoreEntry{name, score}](Done next) {
            add_to_outbox(row);
            table.push_back(row);
            sort_and_cut();
            took_score_ = true;
            save_after_add();
            send_outbox(std::move(next));
        },
        std::move(done));
}

// The outbox holds the result before anything waits on the network, so closing the game
// during the wait loses nothing.
void HighscoreTable::record(const std::string& name, long long score, Done done) {
    record(name, score, "", std::move(done));
}

void HighscoreTable::record(const std::string& name, long long score, const std::string& replay, Done done) {
    const bool local_only = played_on_own_seed(replay);
    if (local_only) std::cout << "⚠️ Игра без сервера, рекорд только в локальной таблице: " << row_text({name, score}) << "\n";
    add_to_outbox({name, score}, replay.empty() ? "" : save_replay(replay), local_only);
    took_score_ = true;
    enqueue(
        [this](Done next) {
            load(false, [this, next = std::move(next)] {
                save_after_add();
                send_outbox(next);
            });
        },
        std::move(done));
}

void HighscoreTable::send_waiting(Done done) {
    enqueue(
        [this](Done next) {
            if (read_outbox().oldest_pending()) {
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
    // A row the service lists has arrived, whatever became of its acknowledgement.
    // Only this board's rows: an equal row on another level's board is another result.
    ScoreOutbox outbox = read_outbox();
    const ScoreOutbox listed = board_outbox();
    ScoreOutbox left = listed;
    left.drop_listed(table);
    if (left.entries().size() != listed.entries().size()) {
        for (const auto& entry : listed.entries()) {
            if (std::none_of(left.entries().begin(), left.entries().end(),
                             [&](const OutboxEntry& kept) { return kept.id == entry.id; })) {
                outbox.remove(entry.id);
            }
        }
        write_outbox(outbox);
    }
    return true;
}

void HighscoreTable::load_from_file() {
    try {
        const std::string file = backup_file();
        const std::string text = read_file(file, BACKUP_MAX_BYTES);
        if (!is_valid_utf8(text)) throw std::runtime_error("'utf-8' codec can't decode " + file);
        table = parse_backup_text(text);
        sort_and_cut();
        source_ = Source::File;
        std::cout << "Загружено " << table.size() << " локальных рекордов\n";
    } catch (const std::exception& error) {
        table.clear();
        source_ = Source::Nothing;
        std::cout << "Ошибка загрузки файла: " << error.what() << "\n";
    }
}

namespace {

void sort_rows(std::vector<ScoreEntry>& rows, std::size_t max_rows) {
    std::stable_sort(rows.begin(), rows.end(), [](const ScoreEntry& a, const ScoreEntry& b) { return a.score > b.score; });
    if (rows.size() > max_rows) rows.resize(max_rows);
}

}  // namespace

// Results still on their way to the service are shown with the others.
void HighscoreTable::take_outbox_rows() {
    const auto before = table.size();
    table = with_outbox_rows(std::move(table), board_outbox(), false);
    if (table.size() != before) sort_and_cut();
}

void HighscoreTable::sort_and_cut() { sort_rows(table, max_scores); }

// --- the backup file ---

// Rows that only the player's files hold, sent or refused, are never saved away.
void HighscoreTable::save_to_file() const {
    auto rows = with_outbox_rows(table, board_outbox(), true);
    if (rows.size() != table.size()) sort_rows(rows, max_scores);
    replace_file(backup_file(), backup_text(rows, max_scores));
}

// Asked of the file on disk at each save, whatever this table read: a reload from the
// service must not write over it either.
bool HighscoreTable::file_is_not_text() const {
    try {
        return !is_valid_utf8(read_file(backup_file(), BACKUP_MAX_BYTES));
    } catch (const std::exception&) {
        return false;  // missing or unreadable: a save may make it, or fails on its own
    }
}

void HighscoreTable::save_after_add() {
    try {
        if (file_is_not_text()) {
            throw std::runtime_error(backup_file() + " is not UTF-8 and is left as it is");
        }
        save_to_file();
    } catch (const std::exception& error) {
        std::cout << "Не удалось сохранить рекорды в файл: " << error.what() << "\n";
    }
}

// A table that read nothing and was given nothing must not empty a file that another
// working directory filled; a file that is not UTF-8 is kept too.
void HighscoreTable::save_at_exit() {
    if (source_ == Source::Nothing && !took_score_) return;
    if (file_is_not_text()) return;
    if (source_ == Source::Nothing) keep_rows_on_disk();
    save_to_file();
}

// A table that never finished a load (the game closed while it waited) writes what the
// file held with its own rows, not its own rows alone.
void HighscoreTable::keep_rows_on_disk() {
    try {
        for (auto& row : parse_backup_text(read_file(backup_file(), BACKUP_MAX_BYTES))) table.push_back(std::move(row));
        sort_and_cut();
    } catch (const std::exception&) {
        // nothing there to keep
    }
}

std::vector<ScoreEntry> HighscoreTable::get_scores() const {
    const auto count = std::min(table.size(), max_scores);
    return {table.begin(), table.begin() + static_cast<std::ptrdiff_t>(count)};
}

// --- the backup file of each level ---

std::string level_backup_file(const std::string& shipped_file, const std::string& level,
                              const std::string& shipped_level, GameMode mode) {
    std::string suffix;
    if (!level.empty() && level != shipped_level) suffix = "-" + level;
    if (mode != GameMode::Classic) suffix += "-" + std::string(mode_name(mode));
    if (suffix.empty()) return shipped_file;
    const std::filesystem::path file(shipped_file);
    return (file.parent_path() / (file.stem().string() + suffix + file.extension().string())).string();
}

std::string HighscoreTable::backup_file() const { return level_backup_file(local_file, level, shipped_level, mode); }

void HighscoreTable::choose_level(std::string id, std::string shipped_id, GameMode board_mode) {
    const std::string former = backup_file();
    if (level_backup_file(local_file, id, shipped_id, board_mode) != former) {
        try {
            // What the service listed; a result taken is in its file already.
            if (source_ == Source::Service && !file_is_not_text()) save_to_file();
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

// The outbox rows of the board read: those that go to its backup file (a row from before
// levels has none, and goes to the shipped level's).
ScoreOutbox HighscoreTable::board_outbox() const {
    const std::string file = backup_file();
    return read_outbox().only_levels([&](const std::string& row_level, GameMode row_mode) {
        return level_backup_file(local_file, row_level, shipped_level, row_mode) == file;
    });
}

// --- the outbox ---

std::string HighscoreTable::outbox_file() const {
    return (std::filesystem::path(local_file).parent_path() / OUTBOX_NAME).string();
}

// The file decides when it can be read; a missing or unreadable one leaves what this run
// holds, so a folder that cannot be written still sends the run's own results.
ScoreOutbox HighscoreTable::read_outbox() const {
    try {
        if (std::filesystem::exists(outbox_file())) {
            const std::string text = read_file(outbox_file(), OUTBOX_MAX_BYTES);
            outbox_ = ScoreOutbox::parse(text);
        }
    } catch (const std::exception& error) {
        std::cout << "Ошибка загрузки очереди рекордов: " << error.what() << "\n";
    }
    return outbox_;
}

void HighscoreTable::write_outbox(const ScoreOutbox& outbox) const {
    outbox_ = outbox;
    try {
        replace_file(outbox_file(), outbox.text());
    } catch (const std::exception& error) {
        std::cout << "Не удалось сохранить очередь рекордов: " << error.what() << "\n";
    }
}

// A kept row is never sent; the backup holds it as it holds a refused one.
void HighscoreTable::add_to_outbox(const ScoreEntry& row, const std::string& replay_name, bool kept) const {
    ScoreOutbox outbox = read_outbox();
    for (const auto& dropped : outbox.add(row, replay_name, level, mode)) {
        std::cout << "Очередь рекордов полна, не будет отправлен: " << row_text(dropped.row) << "\n";
    }
    if (kept) outbox.keep(outbox.entries().back().id);
    write_outbox(outbox);
}

// --- the replays ---

std::filesystem::path HighscoreTable::replay_folder() const {
    return std::filesystem::path(local_file).parent_path() / REPLAY_FOLDER;
}

// Returns the file's name, or an empty one when it could not be written: the score is then
// sent without its replay.
std::string HighscoreTable::save_replay(const std::string& replay) const {
    const std::string name = replay_file_name(replay);
    try {
        std::filesystem::create_directories(replay_folder());
        replace_file(replay_folder() / name, replay);
        return name;
    } catch (const std::exception& error) {
        std::cout << "Не удалось сохранить запись игры: " << error.what() << "\n";
        return "";
    }
}

std::string HighscoreTable::read_replay(const std::string& replay_name) const {
    if (replay_name.empty()) return "";
    try {
        return read_file(replay_folder() / replay_name, REPLAY_MAX_BYTES);
    } catch (const std::exception& error) {
        std::cout << "Ошибка загрузки записи игры: " << error.what() << "\n";
        return "";
    }
}

// --- sending ---

namespace {

// The service refused the row itself (its form, or a replay that does not earn the score):
// sending it again would be refused again.
bool refused(long status) { return status == 400 || status == 413 || status == 422; }

}  // namespace

void HighscoreTable::send_outbox(Done next) { send_one(0, 0, std::move(next)); }

// Each row is tried once a round, also when the outbox file cannot be written.
void HighscoreTable::send_one(std::uint64_t after_id, int sent, Done next) {
    const auto entry = read_outbox().oldest_pending(after_id);
    if (!entry) {
        after_sending(sent, std::move(next));
        return;
    }
    requests_.start(
        HttpRequest::post_json(api_url + "/scores",
                               submission_body(entry->row.name, entry->row.score, read_replay(entry->replay)),
                               SUBMIT_TIMEOUT),
        [this, entry = *entry, sent, next = std::move(next)](const HttpOutcome& outcome) {
            if (outcome.failed()) {
                std::cout << "Не удалось отправить на сервер: " << outcome.error << "\n";
                after_sending(sent, next);
                return;
            }
            // Any other status is the service's own trouble: the row waits for the next round.
            const long status = outcome.response.status;
            if (status != 200 && !refused(status)) {
                send_one(entry.id, sent, next);
                return;
            }
            bool accepted = false;
            if (status == 200) {
                try {
                    accepted = submission_accepted(outcome.response.body);
                } catch (const std::exception& error) {
                    std::cout << "Не удалось отправить на сервер: " << error.what() << "\n";
                    after_sending(sent, next);
                    return;
                }
            } else {
                std::cout << "Сервер отказался принять рекорд: " << row_text(entry.row) << "\n";
            }
            // A refused row leaves the queue and stays in the backup file.
            ScoreOutbox outbox = read_outbox();
            if (accepted ? outbox.remove(entry.id) : outbox.keep(entry.id)) write_outbox(outbox);
            send_one(entry.id, sent + (accepted ? 1 : 0), next);
        });
}

void HighscoreTable::after_sending(int sent, Done next) {
    if (sent == 0) {
        next();
        return;
    }
    requests_.start(HttpRequest::get(scores_url(), LOAD_TIMEOUT),
                    [this, sent, next = std::move(next)](const HttpOutcome& outcome) {
                        if (!take_service_reply(outcome)) load_from_file();
                        take_outbox_rows();
                        for (int i = 0; i < sent; ++i) std::cout << "Рекорд отправлен на сервер\n";
                        next();
                    });
}

#include "logic/highscore_table.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <stdexcept>

#include "config/file_limits.h"
#include "logic/highscore_formats.h"
#include "logic/text_encoding.h"
#include "platform/environment.h"
#include "platform/files.h"

namespace {

std::string strip_trailing_slashes(std::string url) {
    while (!url.empty() && url.back() == '/') url.pop_back();
    return url;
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
    : api_url(std::move(api_url)), max_scores(max_scores) {
    table_fill();
}

void HighscoreTable::table_fill() {
    if (!load_from_service()) load_from_file();
}

bool HighscoreTable::load_from_service() {
    try {
        const HttpResponse response = client_.get(api_url + "/scores", LOAD_TIMEOUT);
        if (response.status != 200) return false;
        table = parse_scores_reply(response.body, max_scores);
        source_ = Source::Service;
        std::cout << "Загружено " << table.size() << " рекордов (ограничено " << max_scores << ")\n";
        return true;
    } catch (const std::exception& error) {
        std::cout << "Ошибка загрузки с сервера: " << error.what() << "\n";
        return false;
    }
}

void HighscoreTable::load_from_file() {
    try {
        const std::string text = read_file(local_file, BACKUP_MAX_BYTES);
        if (!is_valid_utf8(text)) throw std::runtime_error("'utf-8' codec can't decode " + local_file);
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

void HighscoreTable::sort_and_cut() {
    std::stable_sort(table.begin(), table.end(),
                     [](const ScoreEntry& a, const ScoreEntry& b) { return a.score > b.score; });
    if (table.size() > max_scores) table.resize(max_scores);
}

void HighscoreTable::save_to_file() const { replace_file(local_file, backup_text(table, max_scores)); }

void HighscoreTable::add_score(const std::string& name, long long score, const std::string& replay) {
    table.push_back({name, score});
    sort_and_cut();
    took_score_ = true;
    save_after_add();
    if (!replay.empty()) save_replay(replay);
    submit(name, score, replay);
}

// Named by a hash of its text: the same game saved twice is one file.
void HighscoreTable::save_replay(const std::string& replay) const {
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    for (unsigned char byte : replay) hash = (hash ^ byte) * 0x100000001b3ULL;
    char name[32];
    std::snprintf(name, sizeof name, "%016llx.replay", static_cast<unsigned long long>(hash));
    const auto folder = std::filesystem::path(local_file).parent_path() / REPLAY_FOLDER;
    try {
        std::filesystem::create_directories(folder);
        replace_file(folder / name, replay);
    } catch (const std::exception& error) {
        std::cout << "Не удалось сохранить запись игры: " << error.what() << "\n";
    }
}

// Asked of the file on disk at each save, whatever this table read: a reload from the
// service, or another table, must not write over it either.
bool HighscoreTable::file_is_not_text() const {
    try {
        return !is_valid_utf8(read_file(local_file, BACKUP_MAX_BYTES));
    } catch (const std::exception&) {
        return false;  // missing or unreadable: a save may make it, or fails on its own
    }
}

void HighscoreTable::save_after_add() {
    try {
        if (file_is_not_text()) {
            throw std::runtime_error(local_file + " is not UTF-8 and is left as it is");
        }
        save_to_file();
    } catch (const std::exception& error) {
        std::cout << "Не удалось сохранить рекорды в файл: " << error.what() << "\n";
    }
}

void HighscoreTable::submit(const std::string& name, long long score, const std::string& replay) {
    try {
        const HttpResponse response =
            client_.post_json(api_url + "/scores", submission_body(name, score, replay), SUBMIT_TIMEOUT);
        if (response.status != 200 || !submission_accepted(response.body)) return;
        table_fill();
        std::cout << "Рекорд отправлен на сервер\n";
    } catch (const std::exception& error) {
        std::cout << "Не удалось отправить на сервер: " << error.what() << "\n";
    }
}

// A table that read nothing and was given nothing must not empty a file that another
// table, or another working directory, filled; a file that is not UTF-8 is kept too.
void HighscoreTable::save_at_exit() const {
    if (source_ == Source::Nothing && !took_score_) return;
    if (file_is_not_text()) return;
    save_to_file();
}

std::vector<ScoreEntry> HighscoreTable::get_scores() const {
    const auto count = std::min(table.size(), max_scores);
    return {table.begin(), table.begin() + static_cast<std::ptrdiff_t>(count)};
}

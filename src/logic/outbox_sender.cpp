/*
 * Keeps unsent scores in a file and posts them to the service one request at a time. add() saves
 * the replay, rereads the file, appends the row and writes it all back. A round started by send()
 * alternates between send_after(), which posts the next pending row, and take_reply(), which
 * updates the outbox by the verdict and moves on, until finish() reports the result. Rounds work
 * on the rows in memory, so read() has to come first for rows left in the file by an earlier run.
 */
#include "logic/outbox_sender.h"

#include <algorithm>
#include <iostream>

#include "config/file_limits.h"
#include "logic/highscore_formats.h"
#include "platform/files/files.h"

namespace {

std::string row_text(const ScoreEntry& row) { return row.name + " " + std::to_string(row.score); }

bool refused(long status) { return status == 400 || status == 413 || status == 422; }

}  // namespace

SubmitReply judge_submission(const HttpOutcome& outcome) {
    if (outcome.failed()) return {SubmitVerdict::Failed, outcome.error};
    const long status = outcome.response.status;
    if (refused(status)) return {SubmitVerdict::Refused, {}};
    if (status != 200) return {SubmitVerdict::Later, {}};
    // A 200 whose body cannot be parsed throws, and counts as Failed like a lost connection: the
    // round stops and the row stays pending.
    try {
        return {submission_accepted(outcome.response.body) ? SubmitVerdict::Accepted : SubmitVerdict::NotAccepted, {}};
    } catch (const std::exception& error) {
        return {SubmitVerdict::Failed, error.what()};
    }
}

OutboxSender::OutboxSender(HttpRequests& requests, Folder folder) : requests_(requests), folder_(std::move(folder)) {}

std::string OutboxSender::file() const { return (folder_() / OUTBOX_NAME).string(); }

std::filesystem::path OutboxSender::replay_folder() const { return folder_() / REPLAY_FOLDER; }

// --- the outbox file ---

const ScoreOutbox& OutboxSender::read() {
    try {
        // The assignment happens only once reading and parsing have succeeded, so an exception
        // leaves the held rows as they were.
        if (std::filesystem::exists(file())) outbox_ = ScoreOutbox::parse(read_file(file(), OUTBOX_MAX_BYTES));
    } catch (const std::exception& error) {
        std::cout << "Ошибка загрузки очереди рекордов: " << error.what() << "\n";
    }
    return outbox_;
}

void OutboxSender::write() {
    try {
        replace_file(file(), outbox_.text());
    } catch (const std::exception& error) {
        std::cout << "Не удалось сохранить очередь рекордов: " << error.what() << "\n";
    }
}

void OutboxSender::add(const ScoreEntry& row, const std::string& replay, const std::string& level, GameMode mode,
                       bool kept) {
    const std::string replay_name = replay.empty() ? "" : save_replay(replay);
    // The file is read before the row is added, so that write() puts back the rows already there
    // along with the new one.
    read();
    for (const auto& dropped : outbox_.add(row, replay_name, level, mode)) {
        std::cout << "Очередь рекордов полна, не будет отправлен: " << row_text(dropped.row) << "\n";
    }
    // Marked after outbox_.add() has trimmed the list: kept rows are dropped first there, and the
    // new row must not be taken for one of them. add() appends, so the new row is the last.
    if (kept) outbox_.keep(outbox_.entries().back().id);
    write();
}

void OutboxSender::forget_listed(const std::vector<ScoreEntry>& listed, const BoardTest& on_board) {
    // Matching goes by name and score alone, so it runs on a copy narrowed to the listed board.
    // The rows that vanish from the copy are then removed from the full outbox by id.
    const ScoreOutbox board = outbox_.only_levels(on_board);
    ScoreOutbox left = board;
    left.drop_listed(listed);
    if (left.entries().size() == board.entries().size()) return;
    for (const auto& entry : board.entries()) {
        const bool still_there = std::any_of(left.entries().begin(), left.entries().end(),
                                             [&](const OutboxEntry& kept) { return kept.id == entry.id; });
        if (!still_there) outbox_.remove(entry.id);
    }
    write();
}

// --- the replay files ---

// Returns the file's name, or an empty one when it could not be written: the score is then
// sent without its replay.
std::string OutboxSender::save_replay(const std::string& replay) const {
    // The name is a hash of the content, so saving the same replay again writes to the same file.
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

std::string OutboxSender::read_replay(const std::string& replay_name) const {
    if (replay_name.empty()) return "";
    try {
        return read_file(replay_folder() / replay_name, REPLAY_MAX_BYTES);
    } catch (const std::exception& error) {
        std::cout << "Ошибка загрузки записи игры: " << error.what() << "\n";
        return "";
    }
}

// --- a round of sending ---

void OutboxSender::send(std::string url, Finished finished) {
    // Assigning a whole new Round also clears the sent count and the failure of the round before.
    round_ = Round{std::move(url), {}, std::move(finished)};
    send_after(0);
}

// Ids mark the progress of a round: it starts at 0, below the first id add() gives, and each step
// looks only past the row just tried. With 3, 5 and 8 pending, a 503 for 3 leaves it in place and
// goes on to 5; the next round starts from 3 again.
void OutboxSender::send_after(std::uint64_t after_id) {
    const auto entry = outbox_.oldest_pending(after_id);
    if (!entry) {
        finish();
        return;
    }
    const std::string body = submission_body(entry->row.name, entry->row.score, read_replay(entry->replay));
    // The callback holds its own copy of the entry, as outbox_ may change while the request is on
    // its way.
    requests_.start(HttpRequest::post_json(round_.url, body, SUBMIT_TIMEOUT),
                    [this, entry = *entry](const HttpOutcome& outcome) { take_reply(entry, outcome); });
}

void OutboxSender::take_reply(const OutboxEntry& entry, const HttpOutcome& outcome) {
    const SubmitReply reply = judge_submission(outcome);
    switch (reply.verdict) {
        case SubmitVerdict::Failed:
            round_.result.failure = reply.error;
            finish();
            return;
        case SubmitVerdict::Accepted:
            ++round_.result.sent;
            // False when the row has already left the outbox in the meantime, and then there is
            // nothing to write.
            if (outbox_.remove(entry.id)) write();
            break;
        case SubmitVerdict::Refused:
            std::cout << "Сервер отказался принять рекорд: " << row_text(entry.row) << "\n";
            [[fallthrough]];
        case SubmitVerdict::NotAccepted:
            // It leaves the queue and stays in the backup file.
            if (outbox_.keep(entry.id)) write();
            break;
        case SubmitVerdict::Later: break;
    }
    send_after(entry.id);
}

// Takes the result and the callback out and resets round_ before calling, so the callback may
// start a new round without having it wiped afterwards.
void OutboxSender::finish() {
    const SendRound result = round_.result;
    Finished finished = std::move(round_.finished);
    round_ = {};
    finished(result);
}

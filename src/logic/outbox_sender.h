#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "logic/score_entry.h"
#include "logic/score_outbox.h"
#include "platform/net/http_client.h"

// What the service's answer to one submission means for its row.
enum class SubmitVerdict {
    Accepted,     // 200 with a true "success": the row leaves the outbox
    NotAccepted,  // 200 without it: kept, never sent again
    Refused,      // 400, 413, 422: the row itself was refused; kept, never sent again
    Later,        // any other status is the service's own trouble: the row waits a round
    Failed,       // no answer, or one out of form: the round stops
};

struct SubmitReply {
    SubmitVerdict verdict;
    std::string error;  // for Failed
};

SubmitReply judge_submission(const HttpOutcome& outcome);

// How a round of sending ended.
struct SendRound {
    int sent = 0;                         // rows the service took
    std::optional<std::string> failure;   // why the round stopped early
};

// The results the service has not taken yet: the outbox file beside the backup, the replay
// files its rows name, and the rounds that send them. The file is read once an operation
// (read()); everything else works on the rows held, and each change is written at once.
// A round tries each pending row once, oldest first.
class OutboxSender {
public:
    using Finished = std::function<void(const SendRound&)>;
    using Folder = std::function<std::filesystem::path()>;  // the backup's, at each use

    static constexpr const char* OUTBOX_NAME = "highscore_outbox.txt";
    static constexpr const char* REPLAY_FOLDER = "replays";
    static constexpr std::size_t REPLAY_MAX_BYTES = 64 << 10;  // as the service takes them
    static constexpr std::chrono::milliseconds SUBMIT_TIMEOUT{3000};

    OutboxSender(HttpRequests& requests, Folder folder);

    // The file decides when it can be read; a missing or unreadable one leaves the rows held,
    // so a folder that cannot be written still sends the run's own results.
    const ScoreOutbox& read();
    const ScoreOutbox& held() const { return outbox_; }
    // A new result, with the replay of its game when there is one; a kept row is never sent.
    void add(const ScoreEntry& row, const std::string& replay, const std::string& level, GameMode mode, bool kept);
    // A row the service lists has arrived, whatever became of its acknowledgement. Only the
    // rows of the board listed: an equal row on another board is another result.
    using BoardTest = std::function<bool(const std::string& level, GameMode mode)>;
    void forget_listed(const std::vector<ScoreEntry>& listed, const BoardTest& on_board);
    // Sends every pending row to the url, then calls back.
    void send(std::string url, Finished finished);

    std::string file() const;
    std::filesystem::path replay_folder() const;

private:
    void write();
    std::string save_replay(const std::string& replay) const;
    std::string read_replay(const std::string& replay_name) const;
    void send_after(std::uint64_t after_id);
    void take_reply(const OutboxEntry& entry, const HttpOutcome& outcome);
    void finish();

    HttpRequests& requests_;
    Folder folder_;
    ScoreOutbox outbox_;  // the file's rows as last read or written
    struct Round {
        std::string url;
        SendRound result;
        Finished finished;
    } round_;
};

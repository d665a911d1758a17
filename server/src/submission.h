#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// A replay of up to MAX_REPLAY_BYTES fits with room for the name, the score and its escapes.
constexpr std::size_t MAX_REPLAY_BYTES = 64 * 1024;
constexpr std::size_t MAX_BODY_BYTES = 2 * MAX_REPLAY_BYTES;
constexpr std::size_t MAX_NAME_CODE_POINTS = 64;

// A score as a player submits it: the body {"name": text, "score": integer}, with the game's
// replay as text in an optional "replay" member.
struct Submission {
    std::string name;
    std::int64_t score = 0;
    std::optional<std::string> replay;
};

// A body read as a submission: either the submission or why it was refused.
struct SubmissionParse {
    std::optional<Submission> submission;
    std::string error;
};

// Members other than "name", "score" and "replay" are ignored.
SubmissionParse parse_submission(std::string_view body);

#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

constexpr std::size_t MAX_BODY_BYTES = 4096;
constexpr std::size_t MAX_NAME_CODE_POINTS = 64;

// A score as a player submits it: the body {"name": text, "score": integer}.
struct Submission {
    std::string name;
    std::int64_t score = 0;
};

// A body read as a submission: either the submission or why it was refused.
struct SubmissionParse {
    std::optional<Submission> submission;
    std::string error;
};

// Members other than "name" and "score" are ignored.
SubmissionParse parse_submission(std::string_view body);

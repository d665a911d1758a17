/*
 * Checks how judge_submission turns the outcome of sending one score into a verdict and, for
 * Failed, an error text. The status is weighed before the body: a 500 is Later even if its body
 * claims success, while a 200 counts as Accepted only with "success": true. Outcomes are built by
 * hand, so no network is used.
 */
#include "logic/outbox_sender.h"

#include <gtest/gtest.h>

namespace {

HttpOutcome answer(long status, std::string body) {
    HttpOutcome outcome;
    outcome.response.status = status;
    outcome.response.body = std::move(body);
    return outcome;
}

// What becomes of a row after the service's answer to it.
TEST(OutboxSender, EachAnswerHasItsVerdict) {
    // A lost connection is an outcome with an error text and no response filled in.
    HttpOutcome no_answer;
    no_answer.error = "Connection refused";
    const struct {
        const char* what;
        HttpOutcome outcome;
        SubmitVerdict verdict;
    } cases[] = {
        {"taken", answer(200, R"({"success": true})"), SubmitVerdict::Accepted},
        {"not taken", answer(200, R"({"success": false})"), SubmitVerdict::NotAccepted},
        {"no success member", answer(200, "{}"), SubmitVerdict::NotAccepted},
        {"a bad name", answer(400, R"({"success": false})"), SubmitVerdict::Refused},
        {"too large", answer(413, ""), SubmitVerdict::Refused},
        {"a replay that does not earn it", answer(422, ""), SubmitVerdict::Refused},
        {"the service in trouble", answer(503, ""), SubmitVerdict::Later},
        {"another status, whatever it says", answer(500, R"({"success": true})"), SubmitVerdict::Later},
        {"no answer", no_answer, SubmitVerdict::Failed},
        {"an answer that is not JSON", answer(200, "not json"), SubmitVerdict::Failed},
        {"an answer that is not an object", answer(200, "[true]"), SubmitVerdict::Failed},
    };
    for (const auto& c : cases) {
        const SubmitReply reply = judge_submission(c.outcome);
        EXPECT_EQ(reply.verdict, c.verdict) << c.what;
        // Compares two truth values: the error is filled in for Failed and empty for each other
        // verdict.
        EXPECT_EQ(reply.error.empty(), c.verdict != SubmitVerdict::Failed) << c.what;
    }
    EXPECT_EQ(judge_submission(no_answer).error, "Connection refused");
}

}  // namespace

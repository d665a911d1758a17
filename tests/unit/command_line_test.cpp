/*
 * Runs a table of argument lists through the parser, checking the chosen action and that only a
 * refusal carries an error text, then checks that a replay's path comes back unchanged.
 */
#include "command_line.h"

#include <gtest/gtest.h>

TEST(CommandLine, ActionsAndRefusals) {
    using Action = CommandLine::Action;
    struct Case {
        std::vector<std::string> arguments;
        Action action;
    };
    // The first option decides, so --version before --help gives the version. --replay takes
    // exactly one file name, which may not be empty.
    const std::vector<Case> cases{
        {{}, Action::Play},
        {{"--help"}, Action::Help},
        {{"-h"}, Action::Help},
        {{"--version"}, Action::Version},
        {{"--version", "--help"}, Action::Version},
        {{"--verbose"}, Action::Refuse},
        {{"-"}, Action::Refuse},
        {{""}, Action::Refuse},
        {{"help"}, Action::Refuse},
        {{"--help=1"}, Action::Refuse},
        {{"--replay", "game.replay"}, Action::Replay},
        {{"--replay"}, Action::Refuse},
        {{"--replay", ""}, Action::Refuse},
        {{"--replay", "a.replay", "b.replay"}, Action::Refuse},
    };
    for (const Case& c : cases) {
        const auto line = CommandLine::parse(c.arguments);
        const std::string shown = c.arguments.empty() ? "(none)" : c.arguments.front();
        EXPECT_EQ(line.action, c.action) << shown;
        // A refusal says which argument, on one line.
        EXPECT_EQ(line.error.empty(), c.action != Action::Refuse) << shown;
        EXPECT_EQ(line.error.find('\n'), std::string::npos) << shown;
        // With --replay the trouble lies in what follows it, so the quoted first argument is
        // looked for only in the other refusals; for an empty argument that is a bare pair of
        // quotes.
        if (c.action == Action::Refuse && shown != "--replay") {
            EXPECT_NE(line.error.find("'" + shown + "'"), std::string::npos) << line.error;
        }
    }
}

TEST(CommandLine, AReplayNamesItsFile) {
    const auto line = CommandLine::parse({"--replay", "replays/0123456789abcdef.replay"});
    EXPECT_EQ(line.replay_file, "replays/0123456789abcdef.replay");
}

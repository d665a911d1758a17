#pragma once

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

// The host's commands beside serving: list rows with their ids, hide or unhide one, play every
// kept replay again, back the database up. Each opens the store itself, so it runs beside a serving instance.
struct AdminCommand {
    std::string name;  // list, hide, unhide, recheck or backup
    std::string db;
    std::size_t limit = 50;
    std::int64_t id = 0;
    std::string reason;
    std::string file;
    std::string game;  // hide and unhide: a game id instead of a row id
    bool hide = false;  // recheck: also hide the rows whose replay no longer earns their score

    bool operator==(const AdminCommand&) const = default;

    // True when the first argument names one of these commands rather than a serving flag.
    static bool names_command(const std::string& first_argument);
    // Reads the arguments after the command word; on a bad one sets `error` and returns nullopt.
    static std::optional<AdminCommand> parse(const std::string& name, const std::vector<std::string>& arguments,
                                             std::string& error);
    static std::string usage();
};

// Runs the command; returns the process's exit status (0 done, 1 failed or no such row).
int run_admin_command(const AdminCommand& command, std::ostream& out, std::ostream& err);

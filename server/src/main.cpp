// nomnik-scores: Nomnik's shared high-score table over HTTP, kept in a SQLite file or a
// PostgreSQL database.
#include <sys/resource.h>

#include <csignal>
#include <exception>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>

#include "replay_judge.h"
#include "rules/level_text.h"
#include "sanitizer_suppressions.h"
#include "score_http_server.h"
#include "server_options.h"
#include "shutdown_signals.h"
#include "store_factory.h"

namespace {

std::string address(const std::string& host, int port) {
    const bool ipv6 = host.find(':') != std::string::npos;
    return (ipv6 ? "[" + host + "]" : host) + ":" + std::to_string(port);
}

// Each --level file, read as the game reads a level; a file that cannot be read stops the start.
std::vector<FieldGrid> read_levels(const std::vector<std::string>& paths) {
    std::vector<FieldGrid> levels;
    for (const std::string& path : paths) {
        std::ifstream file(path, std::ios::binary);
        std::ostringstream text;
        text << file.rdbuf();
        if (!file) throw std::runtime_error("cannot read the level " + path);
        FieldGrid level;
        parse_field_text(text.str(), path, level);
        levels.push_back(std::move(level));
    }
    return levels;
}

int run(const ServerOptions& options) {
    const auto store = open_store(options.db, options.threads);
    std::optional<ReplayJudge> judge;
    if (options.verify_replays) judge.emplace(read_levels(options.levels));
    ScoreHttpServer server(*store, options.limit, options.threads, {}, judge ? &*judge : nullptr);
    const ShutdownSignals signals([&server] { server.stop(); });
    const auto port = server.bind(options.host, options.port);
    if (!port) {
        std::cerr << "nomnik-scores: cannot listen on " << address(options.host, options.port) << '\n';
        return 1;
    }
    // Tests and scripts read the bound port from this line (useful with --port 0).
    std::cout << "listening on " << address(options.host, *port) << std::endl;
    if (!server.serve()) {
        std::cerr << "nomnik-scores: the listener failed\n";
        return 1;
    }
    std::cout << "stopped" << std::endl;
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::string error;
    const auto options = ServerOptions::parse({argv + 1, argv + argc}, error);
    if (!options) {
        std::cerr << "nomnik-scores: " << error << "\n\n" << ServerOptions::usage();
        return 2;
    }
    if (options->help) {
        std::cout << ServerOptions::usage();
        return 0;
    }
    // A client that hangs up mid-reply must not end the process.
    std::signal(SIGPIPE, SIG_IGN);
    // Every connection is a descriptor: take all the system allows this process.
    rlimit files{};
    if (::getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
        files.rlim_cur = files.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &files);
    }
    try {
        return run(*options);
    } catch (const std::exception& e) {
        std::cerr << "nomnik-scores: " << e.what() << '\n';
        return 1;
    }
}

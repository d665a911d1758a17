// nomnik-scores: Nomnik's shared high-score table over HTTP, kept in a SQLite file or a
// PostgreSQL database.
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <exception>
#include <iostream>
#include <memory>

#include "admin_command.h"
#include "line_writer.h"
#include "log_line.h"
#include "replay_judge.h"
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

ServiceSettings settings_of(const ServerOptions& options, LineWriter* access_log, const ReplayJudge* judge) {
    ServiceSettings settings;
    settings.judge = judge;
    settings.game_deadline = std::chrono::seconds(options.game_deadline);
    settings.ticks_per_minute = options.tick_rate;
    for (const std::string& block : options.trusted_proxies) settings.trusted_proxies.push_back(*Cidr::parse(block));
    settings.post_rate = options.post_rate;
    if (access_log != nullptr) settings.access_log = [access_log](std::string line) { access_log->write(std::move(line)); };
    settings.version = NOMNIK_VERSION;
    return settings;
}

int run(const ServerOptions& options) {
    {
        const auto store = open_store(options.db, options.threads);
        // Standard output, so journald keeps it under systemd; written by a thread of its own.
        std::optional<LineWriter> access_log;
        if (!options.quiet) access_log.emplace(STDOUT_FILENO);
        const auto judge = options.accept_unverified ? nullptr : std::make_unique<ReplayJudge>(read_levels(options.levels));
        if (!judge) log_line("nomnik-scores: --accept-unverified: every score is kept and listed unchecked");
        ScoreHttpServer server(*store, options.limit, options.threads, {},
                               settings_of(options, access_log ? &*access_log : nullptr, judge.get()));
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
    }
    // After the access log's last line, with the database closed: what follows is only the exit.
    std::cout << "stopped" << std::endl;
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::string error;
    if (argc > 1 && AdminCommand::names_command(argv[1])) {
        const auto command = AdminCommand::parse(argv[1], {argv + 2, argv + argc}, error);
        if (!command) {
            std::cerr << "nomnik-scores: " << error << "\n\n" << AdminCommand::usage();
            return 2;
        }
        return run_admin_command(*command, std::cout, std::cerr);
    }
    const auto options = ServerOptions::parse({argv + 1, argv + argc}, error);
    if (!options) {
        std::cerr << "nomnik-scores: " << error << "\n\n" << ServerOptions::usage();
        return 2;
    }
    if (options->help) {
        std::cout << ServerOptions::usage() << '\n' << AdminCommand::usage();
        return 0;
    }
    if (options->version) {
        std::cout << "nomnik-scores " << NOMNIK_VERSION << '\n';
        return 0;
    }
    // A database the service creates holds the key its games are signed with: its own user's alone.
    ::umask(S_IRWXG | S_IRWXO);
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

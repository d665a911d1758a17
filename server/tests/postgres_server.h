#pragma once

#include <set>
#include <string>

#include "temp_dir.h"

// A PostgreSQL 15 server of its own on a free port of 127.0.0.1: initdb into a temporary folder,
// run as an unprivileged user (`nobody` when the tests run as root), its socket in that folder.
// Throws std::runtime_error saying why when it cannot start: tests that need it fail, loudly.
class PostgresServer {
public:
    // `settings`: more of the server's own, "-c name=value" each, after the tests' defaults.
    explicit PostgresServer(std::string settings = "");
    ~PostgresServer();
    PostgresServer(const PostgresServer&) = delete;
    PostgresServer& operator=(const PostgresServer&) = delete;

    // Stops (fast shutdown: sessions are ended) and starts again on the same port and data.
    void stop();
    void start();
    // Stops every process of the server with SIGSTOP (a stalled disk, a cut network: connections
    // stay open, nothing answers) and lets them go on with SIGCONT.
    void freeze();
    void thaw();

    int port() const { return port_; }
    // The URI of `database` for the superuser the server was made with.
    std::string uri(const std::string& database) const;
    // A new empty database on this server; returns its URI.
    std::string fresh_database();

private:
    void run_as_owner(const std::string& command) const;
    void watch_this_process() const;
    // What runs a command as the user that owns the server's folder.
    static std::string owner_prefix();
    void signal_all(int signal) const;

    TempDir dir_;
    std::string settings_;
    int port_ = 0;
    int databases_made_ = 0;
    bool running_ = false;
};

// One server for the whole test process, started on first use.
PostgresServer& shared_postgres();

// The players' names of every row in the database at `uri`, hidden ones included.
std::set<std::string> stored_names(const std::string& uri);

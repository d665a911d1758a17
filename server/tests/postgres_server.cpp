#include "postgres_server.h"

#include "free_port.h"
#include "sanitizer_suppressions.h"

#include <pwd.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <pqxx/pqxx>
#include <sstream>
#include <stdexcept>

namespace {

constexpr const char* BINARIES = "/usr/lib/postgresql/15/bin";
constexpr const char* UNPRIVILEGED_USER = "nobody";
constexpr const char* SUPERUSER = "nomnik";

}  // namespace

PostgresServer::PostgresServer(std::string settings) : settings_(std::move(settings)) {
    if (!std::filesystem::exists(std::filesystem::path(BINARIES) / "initdb")) {
        throw std::runtime_error(std::string("PostgreSQL 15 is not installed (no ") + BINARIES +
                                 "/initdb); make deps installs it");
    }
    // PostgreSQL refuses to run as root: the folder goes to an unprivileged user.
    if (::geteuid() == 0) {
        const passwd* user = ::getpwnam(UNPRIVILEGED_USER);
        if (user == nullptr) throw std::runtime_error(std::string("no user ") + UNPRIVILEGED_USER);
        if (::chown(dir_.path().c_str(), user->pw_uid, user->pw_gid) != 0) {
            throw std::runtime_error("cannot hand " + dir_.path().string() + " to " + UNPRIVILEGED_USER);
        }
    }
    port_ = free_port();
    run_as_owner(std::string(BINARIES) + "/initdb --no-sync --auth=trust --encoding=UTF8 --locale=C --username=" +
                 SUPERUSER + " -D '" + (dir_ / "data").string() + "'");
    watch_this_process();
    start();
}

// A test process killed outright runs no destructor, and pg_ctl's server is not its child: a
// watcher of its own session stops the server and removes the folder once the process is gone.
void PostgresServer::watch_this_process() const {
    const std::string data = (dir_ / "data").string(), folder = dir_.path().string();
    const std::string stop = owner_prefix() + BINARIES + "/pg_ctl -m immediate -D \"" + data + "\" stop";
    const std::string watcher = "while kill -0 " + std::to_string(::getpid()) + " 2>/dev/null; do sleep 1; done; " +
                                stop + "; rm -rf \"" + folder + "\"";
    const std::string line = "setsid sh -c '" + watcher + "' </dev/null >/dev/null 2>&1 &";
    if (std::system(line.c_str()) != 0) throw std::runtime_error("cannot start the watcher of " + folder);
}

std::string PostgresServer::owner_prefix() {
    std::string prefix;
    if (::geteuid() == 0) prefix.append("runuser -u ").append(UNPRIVILEGED_USER).append(" -- ");
    return prefix;
}

PostgresServer::~PostgresServer() {
    try {
        stop();
    } catch (const std::exception&) {
        // Nothing more to do: the folder goes with dir_.
    }
}

void PostgresServer::run_as_owner(const std::string& command) const {
    const std::string log = "'" + (dir_ / "commands.log").string() + "'";
    const std::string line = "cd / && " + owner_prefix() + command + " >>" + log + " 2>&1";
    if (std::system(line.c_str()) != 0) {
        throw std::runtime_error("failed: " + command + "\n" + dir_.read("commands.log") +
                                 (std::filesystem::exists(dir_ / "postgres.log") ? dir_.read("postgres.log") : ""));
    }
}

// fsync is off: the tests stop the service, never the machine, so durability on disk is not what
// they check, and it makes each CREATE DATABASE far quicker.
void PostgresServer::start() {
    const std::string options = "-p " + std::to_string(port_) + " -h 127.0.0.1 -k '" + dir_.path().string() +
                                "' -c max_connections=200 -c fsync=off " + settings_;
    run_as_owner(std::string(BINARIES) + "/pg_ctl -w -t 60 -D '" + (dir_ / "data").string() + "' -l '" +
                 (dir_ / "postgres.log").string() + "' -o \"" + options + "\" start");
    running_ = true;
}

void PostgresServer::stop() {
    if (!running_) return;
    running_ = false;
    run_as_owner(std::string(BINARIES) + "/pg_ctl -w -t 60 -m fast -D '" + (dir_ / "data").string() + "' stop");
}

void PostgresServer::freeze() { signal_all(SIGSTOP); }

void PostgresServer::thaw() { signal_all(SIGCONT); }

// The postmaster (first line of postmaster.pid) and every process it started.
void PostgresServer::signal_all(int signal) const {
    pid_t postmaster = 0;
    std::ifstream(dir_ / "data" / "postmaster.pid") >> postmaster;
    if (postmaster <= 0) throw std::runtime_error("PostgreSQL is not running");
    ::kill(postmaster, signal);
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        if (!std::getline(stat, line)) continue;
        // pid (comm) state ppid ...; comm may hold spaces, so read after its last ')'.
        const auto close = line.rfind(')');
        if (close == std::string::npos) continue;
        char state = 0;
        pid_t parent = 0;
        std::istringstream(line.substr(close + 1)) >> state >> parent;
        if (parent == postmaster) ::kill(std::stoi(entry.path().filename().string()), signal);
    }
}

std::string PostgresServer::uri(const std::string& database) const {
    return std::string("postgresql://") + SUPERUSER + "@127.0.0.1:" + std::to_string(port_) + "/" + database;
}

std::string PostgresServer::fresh_database() {
    const std::string name = "scores_" + std::to_string(++databases_made_);
    pqxx::connection admin(uri("postgres"));
    pqxx::nontransaction(admin).exec("CREATE DATABASE " + name);
    return uri(name);
}

PostgresServer& shared_postgres() {
    static PostgresServer server;
    return server;
}

std::set<std::string> stored_names(const std::string& uri) {
    pqxx::connection connection(uri);
    std::set<std::string> names;
    for (const auto& row : pqxx::nontransaction(connection).exec("SELECT player FROM submissions")) {
        names.insert(row[0].as<std::string>());
    }
    return names;
}

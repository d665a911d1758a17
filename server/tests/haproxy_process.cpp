/*
 * Runs a real HAProxy on the shipped configuration, changed only where a test machine needs it.
 * The constructor swaps addresses, certificate and socket paths in the text, writes the result to
 * a temporary directory and spawns haproxy on it. The destructor kills that process. A text to be
 * replaced that is absent from the shipped file raises an exception, so the two cannot drift apart
 * silently.
 */
#include "haproxy_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "build_paths.h"
#include "free_port.h"

namespace {

// The addresses in the shipped file that a test replaces.
constexpr const char* FRONT = "bind *:80";
constexpr const char* TLS_FRONT = "bind *:443 ssl crt /etc/haproxy/certs/nomnik-scores.pem";
constexpr const char* STATS = "bind 127.0.0.1:8404";
constexpr const char* STATS_SOCKET = "stats socket /run/haproxy/admin.sock";
// The trailing space belongs to the match: without it, a limit of 300 would match too.
constexpr const char* SUBMISSION_LIMIT = "sc_http_req_rate(0) gt 30 ";
// Debian's safeguards that only root can apply.
const std::vector<std::string> ROOT_ONLY{"\tchroot /var/lib/haproxy\n", "\tuser haproxy\n", "\tgroup haproxy\n"};
const std::vector<std::string> BACKENDS{"10.0.0.11:8080", "10.0.0.12:8080"};

// A certificate and its key in one PEM file, as HAProxy takes them.
std::string self_signed_certificate(const TempDir& dir) {
    const std::string key = (dir / "key.pem").string();
    const std::string certificate = (dir / "certificate.pem").string();
    // -nodes leaves the key unencrypted, so HAProxy can load it without a passphrase. The && makes
    // a failed openssl show in the status tested below.
    const std::string made = "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=127.0.0.1 -keyout " + key +
                             " -out " + certificate + " >/dev/null 2>&1 && cat " + certificate + " " + key + " > " +
                             (dir / "both.pem").string();
    if (std::system(made.c_str()) != 0) throw std::runtime_error("cannot make a certificate with openssl");
    return (dir / "both.pem").string();
}

// Changes the first occurrence only.
void replace_once(std::string& text, const std::string& from, const std::string& to) {
    const auto at = text.find(from);
    if (at == std::string::npos) throw std::runtime_error("haproxy.cfg no longer has '" + from + "'");
    text.replace(at, from.size(), to);
}

}  // namespace

// Returns once the process is spawned, which may be before it listens, so callers must poll the
// port before relying on it. backend_ports needs one entry per address in BACKENDS; the same port
// may be given twice.
HaproxyProcess::HaproxyProcess(const std::vector<int>& backend_ports, SubmissionLimit limit) {
    if (backend_ports.size() != BACKENDS.size()) throw std::runtime_error("the shipped file lists two instances");
    std::ifstream shipped(std::string(DEPLOY_DIR) + "/haproxy.cfg");
    std::stringstream config;
    config << shipped.rdbuf();
    std::string text = config.str();
    port_ = free_port();
    replace_once(text, FRONT, "bind 127.0.0.1:" + std::to_string(port_));
    tls_port_ = free_port();
    replace_once(text, TLS_FRONT,
                 "bind 127.0.0.1:" + std::to_string(tls_port_) + " ssl crt " + self_signed_certificate(dir_));
    replace_once(text, STATS, "bind 127.0.0.1:" + std::to_string(free_port()));
    replace_once(text, STATS_SOCKET, "stats socket " + (dir_ / "admin.sock").string());
    if (limit == SubmissionLimit::lifted) replace_once(text, SUBMISSION_LIMIT, "sc_http_req_rate(0) gt 1000000000 ");
    // Each pattern includes its leading tab and newline, so a blank line remains and the
    // neighbouring settings stay apart.
    if (::geteuid() != 0) {
        for (const std::string& line : ROOT_ONLY) replace_once(text, line, "\n");
    }
    for (std::size_t i = 0; i < BACKENDS.size(); ++i) {
        replace_once(text, BACKENDS[i], "127.0.0.1:" + std::to_string(backend_ports[i]));
    }
    dir_.write("haproxy.cfg", text);

    // -db keeps HAProxy in the foreground, so pid_ stays the process to kill.
    std::vector<std::string> words{"haproxy", "-db", "-f", (dir_ / "haproxy.cfg").string()};
    std::vector<char*> argv;
    // argv points into the strings of words, which must stay unchanged until the spawn.
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t output;
    posix_spawn_file_actions_init(&output);
    const std::string log = (dir_ / "haproxy.log").string();
    // Order matters: stdout is opened on the log first, then stderr is made a copy of it.
    posix_spawn_file_actions_addopen(&output, STDOUT_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    posix_spawn_file_actions_adddup2(&output, STDOUT_FILENO, STDERR_FILENO);
    const int spawned = posix_spawnp(&pid_, "haproxy", &output, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&output);
    if (spawned != 0) {
        pid_ = -1;
        throw std::runtime_error("cannot start haproxy (make deps installs it)");
    }
}

// Waiting after the kill reaps the child, and it ends before the members, dir_ with its files
// among them, are destroyed.
HaproxyProcess::~HaproxyProcess() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
}

// GET floor: the same httplib set-up as nomnik-scores, answering a constant top-ten body.
// usage: nomnik_bench_fixed_body [threads]; prints "listening on 127.0.0.1:PORT", stops on SIGTERM.
#include <httplib.h>

#include <iostream>
#include <string>

#include "connection_limits.h"
#include "score_http_server.h"
#include "shutdown_signals.h"
#include "submission.h"

namespace {

std::string top_ten_body() {
    std::string body = R"({"scores":[)";
    for (int i = 0; i < 10; ++i) {
        if (i > 0) body += ',';
        body += R"({"player":"bench-)" + std::to_string(1000 - i) + R"(","score":)" + std::to_string(1000 - i) + '}';
    }
    return body + "]}";
}

}  // namespace

int main(int argc, char** argv) {
    const std::size_t threads = argc > 1 ? std::stoul(argv[1]) : 8;
    httplib::Server server;
    apply_connection_limits(server, threads, MAX_BODY_BYTES);
    const std::string body = top_ten_body();
    server.Get(SCORES_PATH, [&body](const httplib::Request&, httplib::Response& response) {
        response.set_content(body, "application/json");
    });
    const ShutdownSignals signals([&server] { server.stop(); });
    const int port = server.bind_to_any_port("127.0.0.1");
    if (port <= 0) return 1;
    std::cout << "listening on 127.0.0.1:" << port << std::endl;
    return server.listen_after_bind() ? 0 : 1;
}

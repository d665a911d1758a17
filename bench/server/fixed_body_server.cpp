// GET floor: the service's own HTTP layer (same limits, same worker pool) answering a constant
// top-ten body without a store.
// usage: nomnik_bench_fixed_body [threads]; prints "listening on 127.0.0.1:PORT", stops on SIGTERM.
#include <iostream>
#include <string>

#include "http_server.h"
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
    const std::string body = top_ten_body();
    HttpRoutes routes([](int status, const std::string& error) {
        return HttpReply{status, R"({"success":false,"error":")" + error + "\"}", {}};
    });
    routes.add("GET", SCORES_PATH, [&body](const HttpRequest&) { return HttpReply{200, body, {}}; });
    HttpServer server(std::move(routes), threads, MAX_BODY_BYTES);
    const ShutdownSignals signals([&server] { server.stop(); });
    const auto port = server.bind("127.0.0.1", 0);
    if (!port) return 1;
    std::cout << "listening on 127.0.0.1:" << *port << std::endl;
    return server.serve() ? 0 : 1;
}

/*
 * HttpRequests is exercised against local servers: plain HTTP through ScoreService, and HTTPS
 * through a server with a certificate made on the spot. Requests are handed to start() with a
 * callback, and the caller then alternates wait() and poll() until busy() is false; the callback
 * receives the outcome. Most tests go through fetch(), which folds that cycle into one blocking
 * call and turns a failed outcome into an HttpError. The later tests drive the object directly, to
 * check threads, chained requests and dropped ones.
 */
#include "platform/net/http_client.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "score_service.h"
#include "temp_dir.h"

using namespace std::chrono_literals;
using testing::HasSubstr;

namespace {

std::string scores_url(const ScoreService& service) { return service.api_url() + "/scores"; }

// Has no limit of its own: it ends because each request finishes or reaches its time-out. If a
// callback starts another request, busy() stays true and the loop carries on with it.
void run_until_idle(HttpRequests& requests) {
    while (requests.busy()) {
        requests.wait(50ms);
        requests.poll();
    }
}

// One request run to its end, as the game's loop runs it; a failure throws its text.
HttpResponse fetch(HttpRequest request, std::string ca_file = {}) {
    HttpRequests requests(std::move(ca_file));
    HttpOutcome result;
    // The callback writes to a local by reference. That holds because the loop below runs until
    // nothing is pending, so no callback is left when this function returns.
    requests.start(std::move(request), [&result](const HttpOutcome& outcome) { result = outcome; });
    run_until_idle(requests);
    // Only a request that got no usable reply counts as failed. A 404 or 500 is returned as a
    // normal response.
    if (result.failed()) throw HttpError(result.error);
    return result.response;
}

TEST(HttpRequests, GetReturnsStatusAndBody) {
    ScoreService service;
    for (int status : {200, 404, 500}) {
        service.set_scores_reply(status, R"({"scores": [1]})");
        const HttpResponse response = fetch(HttpRequest::get(scores_url(service), 2s));
        EXPECT_EQ(response.status, status);
        EXPECT_EQ(response.body, R"({"scores": [1]})");
    }
}

TEST(HttpRequests, PostSendsTheBodyAsJson) {
    ScoreService service;
    service.set_submit_reply(200, R"({"success": true})");
    const HttpResponse response = fetch(HttpRequest::post_json(scores_url(service), R"({"name":"Ann","score":7})", 2s));
    EXPECT_EQ(response.status, 200);
    EXPECT_EQ(response.body, R"({"success": true})");
    EXPECT_THAT(service.submissions(), testing::ElementsAre(R"({"name":"Ann","score":7})"));
    EXPECT_THAT(service.content_types(), testing::ElementsAre("application/json"));
}

TEST(HttpRequests, NothingListeningIsAFailureNamingTheRequest) {
    // Kept in a variable because the error text must contain this very address after the method.
    const std::string url = dead_api_url() + "/scores";
    try {
        fetch(HttpRequest::get(url, 2s));
        FAIL() << "expected an HttpError";
    } catch (const HttpError& error) {
        EXPECT_THAT(error.what(), HasSubstr("GET " + url));
        EXPECT_THAT(error.what(), HasSubstr("127.0.0.1"));
    }
}

// The time-out covers waiting for the reply: a service that takes the request and never
// answers makes the request fail at the time-out, not later.
TEST(HttpRequests, AServiceThatNeverAnswersFailsAtTheTimeOut) {
    ScoreService service;
    service.hang();
    for (bool post : {false, true}) {
        // A steady clock is unaffected by changes to the system time, which could otherwise spoil
        // the measurement.
        const auto start = std::chrono::steady_clock::now();
        try {
            if (post) {
                fetch(HttpRequest::post_json(scores_url(service), "{}", 300ms));
            } else {
                fetch(HttpRequest::get(scores_url(service), 300ms));
            }
            FAIL() << "expected an HttpError";
        } catch (const HttpError& error) {
            EXPECT_THAT(error.what(), HasSubstr("timed out"));
        }
        // Five times the 300 ms time-out: room for a slow machine, yet tight enough to show that
        // the request did not go on waiting.
        EXPECT_LT(std::chrono::steady_clock::now() - start, 1500ms);
    }
}

TEST(HttpRequests, RepliesOverOneMebibyteFail) {
    ScoreService service;
    auto& server = service.server();
    const std::size_t limit = HttpRequests::MAX_REPLY_BYTES;
    server.Get("/exact", [&](const httplib::Request&, httplib::Response& response) {
        response.set_content(std::string(limit, 'x'), "text/plain");
    });
    server.Get("/over", [&](const httplib::Request&, httplib::Response& response) {
        response.set_content(std::string(limit + 1, 'x'), "text/plain");
    });
    // Without a Content-Length the size is known only while reading.
    server.Get("/over-chunked", [&](const httplib::Request&, httplib::Response& response) {
        // Sends 64 KiB blocks while the offset is at most 4 MiB. That makes 65 blocks, 4259840
        // bytes in all, about four times the limit, so the client has to stop by counting what it
        // reads.
        response.set_chunked_content_provider("text/plain", [](std::size_t offset, httplib::DataSink& sink) {
            const std::string block(64 * 1024, 'x');
            if (offset > 4 * 1024 * 1024) {
                sink.done();
            } else {
                sink.write(block.data(), block.size());
            }
            return true;
        });
    });

    // The limit is inclusive: a body of exactly 1048576 bytes arrives whole, and one byte more
    // fails.
    EXPECT_EQ(fetch(HttpRequest::get(service.url() + "/exact", 2s)).body.size(), limit);
    for (const char* path : {"/over", "/over-chunked"}) {
        try {
            fetch(HttpRequest::get(service.url() + path, 2s));
            ADD_FAILURE() << path << " was accepted";
        } catch (const HttpError& error) {
            EXPECT_THAT(error.what(), HasSubstr("reply larger than 1048576 bytes")) << path;
        }
    }
}

TEST(HttpRequests, OnlyHttpAndHttpsAreSpoken) {
    TempDir dir;
    // The file really exists, so a missing file cannot be the reason for the error.
    dir.write("secret", "x");
    EXPECT_THROW(fetch(HttpRequest::get("file://" + (dir / "secret").string(), 1s)), HttpError);
}

// An HTTPS service with a self-signed certificate made for the test.
class HttpsService {
public:
    // subject_alt_name as openssl writes it, e.g. "IP:127.0.0.1"
    explicit HttpsService(const std::string& subject_alt_name) {
        // The key is written without a passphrase, so the server can load it unattended. The
        // certificate lasts one day, and the subject alternative name is what a client compares
        // with the host it asked for.
        const std::string command = "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 1"
                                    " -subj /CN=nomnik-test -addext subjectAltName=" +
                                    subject_alt_name + " -keyout '" + key().string() + "' -out '" +
                                    certificate().string() + "' 2>/dev/null";
        if (std::system(command.c_str()) != 0) throw std::runtime_error("openssl could not make a certificate");
        // Needs both files on disk, so it has to come after the openssl run.
        server_ = std::make_unique<httplib::SSLServer>(certificate().c_str(), key().c_str());
        server_->Get("/nomnik/api/scores", [](const httplib::Request&, httplib::Response& response) {
            response.set_content(R"({"scores": []})", "application/json");
        });
        // Binding before the thread starts fixes the port that url() reports, and lets the system
        // pick a free one so that tests can run side by side.
        port_ = server_->bind_to_any_port("127.0.0.1");
        // listen_after_bind() blocks until stop() is called, hence a thread of its own. The
        // constructor then spins until the server runs, so a test can connect as soon as it has
        // the object.
        thread_ = std::thread([this] { server_->listen_after_bind(); });
        while (!server_->is_running()) std::this_thread::yield();
    }
    ~HttpsService() {
        // The order matters: stop() makes the listening call return, and only then can join()
        // finish. Destroying a thread that is still joinable would end the process.
        server_->stop();
        thread_.join();
    }

    std::filesystem::path certificate() const { return dir_ / "certificate.pem"; }
    std::filesystem::path key() const { return dir_ / "key.pem"; }
    std::string url() const { return "https://127.0.0.1:" + std::to_string(port_) + "/nomnik/api/scores"; }

private:
    // Declared first and so destroyed last, which keeps the key and certificate files in place for
    // as long as the server exists.
    TempDir dir_;
    std::unique_ptr<httplib::SSLServer> server_;
    std::thread thread_;
    int port_ = 0;
};

// A TLS handshake of the sanitizer build, beside the other tests on a busy machine, can take
// seconds: the checks here are of the certificate, not of the time.
constexpr auto HANDSHAKE_TIME = 10s;

TEST(HttpRequests, HttpsRefusesACertificateNoAuthoritySigned) {
    // The certificate names the very address that url() uses, so the host check has no reason to
    // refuse it.
    HttpsService service("IP:127.0.0.1");
    try {
        fetch(HttpRequest::get(service.url(), HANDSHAKE_TIME));
        FAIL() << "a self-signed certificate was accepted";
    } catch (const HttpError& error) {
        EXPECT_THAT(error.what(), HasSubstr("certificate"));
    }
}

// The same server is fine once its certificate is trusted, so the refusal above is the
// certificate check and nothing else.
TEST(HttpRequests, HttpsAcceptsATrustedCertificate) {
    HttpsService service("IP:127.0.0.1");
    const HttpResponse response = fetch(HttpRequest::get(service.url(), HANDSHAKE_TIME), service.certificate().string());
    EXPECT_EQ(response.status, 200);
    EXPECT_EQ(response.body, R"({"scores": []})");
}

TEST(HttpRequests, HttpsRefusesATrustedCertificateForAnotherHost) {
    HttpsService service("DNS:scores.nomnik.example");
    EXPECT_THROW(fetch(HttpRequest::get(service.url(), HANDSHAKE_TIME), service.certificate().string()), HttpError);
}

}  // namespace

namespace {

// start() returns at once; callbacks run only inside poll(), on the caller's thread.
TEST(HttpRequests, RunBesideTheCallerAndCallBackFromPoll) {
    ScoreService service;
    service.set_scores_reply(200, R"({"scores": []})");
    service.set_submit_reply(400, R"({"success": false})");
    HttpRequests requests;
    // Filled by both callbacks without a lock, which is sound because they run on this thread
    // inside poll().
    std::vector<std::string> seen;
    const auto caller = std::this_thread::get_id();
    requests.start(HttpRequest::get(scores_url(service), 2s), [&](const HttpOutcome& outcome) {
        EXPECT_EQ(std::this_thread::get_id(), caller);
        seen.push_back("GET " + std::to_string(outcome.response.status) + " " + outcome.response.body);
    });
    requests.start(HttpRequest::post_json(scores_url(service), R"({"name":"Ann","score":1})", 2s),
                   [&](const HttpOutcome& outcome) { seen.push_back("POST " + std::to_string(outcome.response.status)); });
    // Nothing has polled yet, so this holds even if a reply has already arrived.
    EXPECT_TRUE(seen.empty());
    run_until_idle(requests);
    // The two requests run side by side and may finish in either order.
    EXPECT_THAT(seen, testing::UnorderedElementsAre(R"(GET 200 {"scores": []})", "POST 400"));
    // A single entry, from the POST; the GET adds none.
    EXPECT_THAT(service.content_types(), testing::ElementsAre("application/json"));
}

// The flows of the high-score table are chains: each answer starts the next request.
TEST(HttpRequests, ACallbackMayStartTheNextRequest) {
    ScoreService service;
    HttpRequests requests;
    int answers = 0;
    // A named std::function, because the lambda has to refer to itself. It captures by reference,
    // so again, answers and requests must all outlive the last callback; running until idle
    // ensures that.
    std::function<void(const HttpOutcome&)> again = [&](const HttpOutcome& outcome) {
        EXPECT_FALSE(outcome.failed()) << outcome.error;
        // The first and second answers each start another request and the third does not, which
        // gives three in all.
        if (++answers < 3) requests.start(HttpRequest::get(scores_url(service), 2s), again);
    };
    requests.start(HttpRequest::get(scores_url(service), 2s), again);
    run_until_idle(requests);
    EXPECT_EQ(answers, 3);
}

TEST(HttpRequests, PostFailuresNameTheRequest) {
    HttpRequests requests;
    const std::string url = dead_api_url() + "/scores";
    HttpOutcome seen;
    requests.start(HttpRequest::post_json(url, "{}", 2s), [&](const HttpOutcome& outcome) { seen = outcome; });
    run_until_idle(requests);
    EXPECT_TRUE(seen.failed());
    // The method, the address and the colon come before the reason, so a log line tells which
    // request failed.
    EXPECT_THAT(seen.error, HasSubstr("POST " + url + ": "));
}

// Closing the game during a wait drops the requests: nothing calls back into what is gone.
TEST(HttpRequests, DroppedRequestsNeverCallBack) {
    ScoreService service;
    service.hang();
    bool called = false;
    {
        // The inner scope destroys the object while its request is still pending, and the flag
        // outside survives to be checked.
        HttpRequests requests;
        requests.start(HttpRequest::get(scores_url(service), 2s), [&](const HttpOutcome&) { called = true; });
        requests.wait(100ms);
        requests.poll();
        // Without this check the test could pass for the wrong reason, with no request left to
        // drop.
        EXPECT_TRUE(requests.busy());
    }
    EXPECT_FALSE(called);
}

}  // namespace

#include "score_http_server.h"

#include <chrono>
#include <iostream>
#include <nlohmann/json.hpp>
#include <thread>

#include "connection_limits.h"
#include "submission.h"

namespace {

using nlohmann::json;
using HandlerResponse = httplib::Server::HandlerResponse;

constexpr const char* JSON_TYPE = "application/json";

// Names are checked UTF-8 on the way in; replace anything else rather than fail the reply.
std::string to_text(const json& body) { return body.dump(-1, ' ', false, json::error_handler_t::replace); }

void reply(httplib::Response& response, int status, const json& body) {
    response.status = status;
    response.set_content(to_text(body), JSON_TYPE);
}

void refuse(httplib::Response& response, int status, const std::string& error) {
    reply(response, status, {{"success", false}, {"error", error}});
}

std::string describe_status(int status) {
    switch (status) {
        case 400: return "malformed request";
        case 404: return "not found";
        case 405: return "method not allowed";
        case 413: return "body is larger than " + std::to_string(MAX_BODY_BYTES) + " bytes";
        case 414: return "request line too long";
        default: return "request failed";
    }
}

// Turns httplib's own failures (bad request line, body too large, ...) into JSON replies.
HandlerResponse answer_error(const httplib::Request&, httplib::Response& response) {
    if (!response.body.empty()) return HandlerResponse::Unhandled;  // a reply of ours
    const std::string error = describe_status(response.status);
    // A body over the limit is a bad submission like any other.
    refuse(response, response.status == 413 ? 400 : response.status, error);
    return HandlerResponse::Handled;
}

void answer_exception(const httplib::Request&, httplib::Response& response, std::exception_ptr thrown) {
    try {
        std::rethrow_exception(thrown);
    } catch (const std::exception& e) {
        std::cerr << "request failed: " << e.what() << '\n';
    } catch (...) {
        std::cerr << "request failed\n";
    }
    refuse(response, 500, "internal error");
}

// Unknown paths and methods are refused before any body is read.
HandlerResponse route_check(const httplib::Request& request, httplib::Response& response) {
    if (request.path != SCORES_PATH) {
        refuse(response, 404, describe_status(404));
        return HandlerResponse::Handled;
    }
    if (request.method != "GET" && request.method != "HEAD" && request.method != "POST") {
        response.set_header("Allow", "GET, HEAD, POST");
        refuse(response, 405, describe_status(405));
        return HandlerResponse::Handled;
    }
    return HandlerResponse::Unhandled;
}

}  // namespace

ScoreHttpServer::ScoreHttpServer(ScoreStore& store, std::size_t limit, std::size_t threads)
    : store_(store), limit_(limit) {
    apply_connection_limits(server_, threads, MAX_BODY_BYTES);
    server_.set_pre_routing_handler(route_check);
    server_.set_error_handler(httplib::Server::HandlerWithResponse(answer_error));
    server_.set_exception_handler(answer_exception);
    server_.Get(SCORES_PATH, [this](const httplib::Request&, httplib::Response& response) {
        answer_scores(response);
    });
    server_.Post(SCORES_PATH, [this](const httplib::Request& request, httplib::Response& response) {
        answer_submission(request, response);
    });
}

std::optional<int> ScoreHttpServer::bind(const std::string& host, int port) {
    if (port == 0) {
        const int bound = server_.bind_to_any_port(host);
        return bound > 0 ? std::optional(bound) : std::nullopt;
    }
    return server_.bind_to_port(host, port) ? std::optional(port) : std::nullopt;
}

bool ScoreHttpServer::serve() {
    serving_ = true;
    const bool served = stop_requested_ || server_.listen_after_bind();
    serving_ = false;
    return served;
}

void ScoreHttpServer::stop() {
    stop_requested_ = true;
    // serve() may be just starting its listener, which only a running server can stop.
    while (serving_ && !server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (serving_ && !stopped_.exchange(true)) server_.stop();
}

void ScoreHttpServer::answer_scores(httplib::Response& response) {
    response.status = 200;
    response.set_content(scores_body(store_.best(limit_)), JSON_TYPE);
}

std::string ScoreHttpServer::scores_body(const std::vector<ScoreRow>& rows) {
    const std::lock_guard lock(last_scores_mutex_);
    if (last_scores_body_.empty() || rows != last_scores_) {
        json scores = json::array();
        for (const ScoreRow& row : rows) {
            json entry = json::object();
            entry["player"] = row.player;
            entry["score"] = row.score;
            scores.push_back(std::move(entry));
        }
        json body = json::object();
        body["scores"] = std::move(scores);
        last_scores_body_ = to_text(body);
        last_scores_ = rows;
    }
    return last_scores_body_;
}

void ScoreHttpServer::answer_submission(const httplib::Request& request, httplib::Response& response) {
    const SubmissionParse parse = parse_submission(request.body);
    if (!parse.submission) {
        refuse(response, 400, parse.error);
        return;
    }
    try {
        store_.add(parse.submission->name, parse.submission->score);
    } catch (const std::exception& e) {
        std::cerr << "cannot store a submission: " << e.what() << '\n';
        refuse(response, 500, "cannot store the score");
        return;
    }
    reply(response, 200, {{"success", true}});
}

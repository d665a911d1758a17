/*
 * Waits for PostgreSQL notifications on a connection it makes when needed. Without one, a wait is
 * spent on connecting and sending LISTEN; with one, it alternates between taking input and polling
 * the socket. The loss flag spans calls, so an outage is logged once, and so is its end.
 */
#include "postgres_change_listener.h"

#include <poll.h>

#include <algorithm>
#include <cstdint>

#include "log_line.h"

namespace {

// Waits until the connection has input, or until `latest`. False at `latest`.
bool readable(PGconn* connection, std::chrono::steady_clock::time_point latest) {
    // Rounded up so that 0.4 ms left polls for 1 ms instead of ending early. A negative timeout
    // would make poll wait forever, hence the clamp to 0.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(latest - std::chrono::steady_clock::now());
    pollfd watched{PQsocket(connection), POLLIN, 0};
    return ::poll(&watched, 1, static_cast<int>(std::max<std::int64_t>(left.count(), 0))) > 0;
}

}  // namespace

PostgresChangeListener::PostgresChangeListener(std::string uri, std::string redacted_uri)
    : uri_(std::move(uri)), redacted_uri_(std::move(redacted_uri)) {}

bool PostgresChangeListener::wait(Clock::time_point latest) {
    if (!connection_) return listen(latest);
    for (;;) {
        bool heard = false;
        // Input is taken before polling: a notification libpq has already read no longer makes the
        // socket readable, and polling first would sleep through it.
        if (!take_input(heard)) {
            connection_.reset();
            log_line("nomnik-scores: lost the notification connection to " + redacted_uri_ +
                     "; reading the table every second until it is back");
            reported_loss_ = true;
            return true;
        }
        if (heard) return true;
        if (!readable(connection_.get(), latest)) return false;
    }
}

bool PostgresChangeListener::take_input(bool& heard) {
    PGconn* connection = connection_.get();
    if (PQconsumeInput(connection) == 0 || PQstatus(connection) != CONNECTION_OK) return false;
    // Drains the queue, so a burst wakes the caller once.
    while (PGnotify* notification = PQnotifies(connection)) {
        heard = true;
        PQfreemem(notification);
    }
    return true;
}

// A new connection LISTENing, or false when the database cannot be reached now. Nothing here
// blocks past the URI's connect_timeout or `latest`.
bool PostgresChangeListener::listen(Clock::time_point latest) {
    const char* const keys[] = {"dbname", "application_name", nullptr};
    // The trailing 1 below lets dbname hold a whole URI; application_name comes after it and so
    // overrides the URI's own.
    const char* const values[] = {uri_.c_str(), APPLICATION_NAME, nullptr};
    Connection connection(PQconnectdbParams(keys, values, 1));
    PGconn* raw = connection.get();
    // Sent without waiting, so the loop below can bound the wait for the answer by `latest`.
    bool listening = raw != nullptr && PQstatus(raw) == CONNECTION_OK &&
                     PQsendQuery(raw, (std::string("LISTEN ") + CHANNEL).c_str()) != 0;
    while (listening && PQisBusy(raw) != 0) {
        listening = readable(raw, latest) && PQconsumeInput(raw) != 0;
    }
    while (listening) {
        PGresult* result = PQgetResult(raw);
        if (result == nullptr) break;
        listening = PQresultStatus(result) == PGRES_COMMAND_OK;
        PQclear(result);
    }
    if (!listening) {
        if (!reported_loss_) {
            std::string why = raw != nullptr ? PQerrorMessage(raw) : "out of memory";
            // A poll that times out sets no libpq error.
            if (why.empty()) why = "no answer in time";
            log_line("nomnik-scores: cannot listen for changes on " + redacted_uri_ + ": " +
                     why.substr(0, why.find_last_not_of("\n ") + 1) + "; reading the table every second");
            reported_loss_ = true;
        }
        return false;
    }
    if (reported_loss_) log_line("nomnik-scores: listening for changes on " + redacted_uri_ + " again");
    reported_loss_ = false;
    // Kept only once LISTEN has succeeded; on the failure path the local handle closes the
    // connection.
    connection_ = std::move(connection);
    return true;
}

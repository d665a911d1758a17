#pragma once

#include <chrono>
#include <memory>
#include <string>

#include <libpq-fe.h>

// Hears of changes to the submissions that other processes commit, through a connection of
// its own that LISTENs on the channel the table's trigger NOTIFYs (postgres_score_store.cpp).
// Used from one thread at a time. A lost connection is made again on the next wait; until
// then a wait says a change may have been missed, so the caller reads the table itself.
class PostgresChangeListener {
public:
    using Clock = std::chrono::steady_clock;

    static constexpr const char* CHANNEL = "nomnik_submissions";
    // How the connection shows in pg_stat_activity.
    static constexpr const char* APPLICATION_NAME = "nomnik-scores notifications";

    // `uri` carries the service's connection limits (with_service_defaults).
    PostgresChangeListener(std::string uri, std::string redacted_uri);

    // Blocks until a change is announced, or until `latest`. True when one was, or when the
    // connection was (re)made or lost, since changes may then have gone unheard.
    bool wait(Clock::time_point latest);

private:
    struct Finish {
        void operator()(PGconn* connection) const { PQfinish(connection); }
    };
    using Connection = std::unique_ptr<PGconn, Finish>;

    bool listen(Clock::time_point latest);
    // Reads what the connection has; false when it is lost. Sets `heard` on a notification.
    bool take_input(bool& heard);

    std::string uri_;
    std::string redacted_uri_;
    Connection connection_;
    bool reported_loss_ = false;
};

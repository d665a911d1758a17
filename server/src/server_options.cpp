/*
 * Turns the command line into a ServerOptions value or one error text. parse() handles the
 * switches without a value itself and looks the other flags up in a single table of setters, each
 * of which converts, checks and stores its value. The setters write to a local object that is
 * returned only when every argument was accepted, so a caller never sees half-read options. The
 * usage text is written by hand, so a changed flag, bound or default has to be changed there as
 * well.
 */
#include "server_options.h"

#include <charconv>
#include <functional>
#include <map>

#include "client_address.h"

namespace {

constexpr long long MAX_LIMIT = 1000;
constexpr long long MAX_THREADS = 256;
constexpr long long MAX_POST_RATE = 1'000'000;
// Thirty days in seconds, 2,592,000; the LL suffix makes the multiplication run in long long.
constexpr long long MAX_GAME_DEADLINE = 30LL * 24 * 60 * 60;
constexpr long long MAX_TICK_RATE = 1'000'000'000;

// from_chars skips no blanks, takes no plus sign and reports overflow as a failure. Comparing
// `end` with the end of the text refuses leftovers: "80x" parses 80, stops at the x and gives
// nullopt.
std::optional<long long> whole_number(const std::string& text, long long low, long long high) {
    long long value = 0;
    const auto [end, failure] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (failure != std::errc() || end != text.data() + text.size() || value < low || value > high) {
        return std::nullopt;
    }
    return value;
}

// Stores one flag's value; false when the value is not acceptable.
using Setter = std::function<bool(ServerOptions&, const std::string&)>;

// The field is overwritten before the check; a refusal makes parse() drop the whole object, so the
// refused text goes no further.
Setter text_setter(std::string ServerOptions::*field) {
    return [field](ServerOptions& options, const std::string& value) {
        options.*field = value;
        return !value.empty();
    };
}

Setter cidr_adder(std::vector<std::string> ServerOptions::*field) {
    return [field](ServerOptions& options, const std::string& value) {
        (options.*field).push_back(value);
        // The block is kept as text; parsing it here only decides whether the flag is accepted.
        return Cidr::parse(value).has_value();
    };
}

template <class Field>
Setter number_setter(Field ServerOptions::*field, long long low, long long high) {
    // The cast to Field is unchecked, so `low` and `high` must lie within Field's range, as 0 to
    // 65535 does for the int port.
    return [field, low, high](ServerOptions& options, const std::string& value) {
        const auto number = whole_number(value, low, high);
        if (number) options.*field = static_cast<Field>(*number);
        return number.has_value();
    };
}

const std::map<std::string, Setter>& setters() {
    // Built on the first call and shared from then on; a new flag that takes a value needs only an
    // entry here and its usage text.
    static const std::map<std::string, Setter> table{
        {"--host", text_setter(&ServerOptions::host)},
        {"--port", number_setter(&ServerOptions::port, 0, 65535)},
        {"--db", text_setter(&ServerOptions::db)},
        {"--limit", number_setter(&ServerOptions::limit, 1, MAX_LIMIT)},
        {"--threads", number_setter(&ServerOptions::threads, 1, MAX_THREADS)},
        {"--level",
         [](ServerOptions& options, const std::string& value) {
             // Appends, so each repeat of the flag adds a level. Only emptiness is refused here;
             // the file itself is not opened.
             options.levels.push_back(value);
             return !value.empty();
         }},
        {"--post-rate", number_setter(&ServerOptions::post_rate, 0, MAX_POST_RATE)},
        {"--game-deadline", number_setter(&ServerOptions::game_deadline, 1, MAX_GAME_DEADLINE)},
        {"--tick-rate", number_setter(&ServerOptions::tick_rate, 0, MAX_TICK_RATE)},
        {"--trusted-proxy", cidr_adder(&ServerOptions::trusted_proxies)},
    };
    return table;
}

}  // namespace

std::optional<ServerOptions> ServerOptions::parse(const std::vector<std::string>& arguments, std::string& error) {
    ServerOptions options;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        std::string flag = arguments[i];
        // Parsing goes on after this switch, so a bad flag later in the line still fails the call.
        if (flag == "--help" || flag == "-h") {
            options.help = true;
            continue;
        }
        if (flag == "--version") {
            options.version = true;
            continue;
        }
        // Checking is the default now; the old flag is still taken, and changes nothing.
        if (flag == "--verify-replays") continue;
        if (flag == "--accept-unverified") {
            options.accept_unverified = true;
            continue;
        }
        if (flag == "--quiet") {
            options.quiet = true;
            continue;
        }
        std::optional<std::string> value;
        // Splits at the first equals sign only, so "--db=a=b" becomes the flag --db with the value
        // "a=b". The switches above were compared whole, so "--quiet=1" gets past them and ends as
        // an unknown option.
        if (const auto equals = flag.find('='); equals != std::string::npos) {
            value = flag.substr(equals + 1);
            flag.resize(equals);
        }
        const auto setter = setters().find(flag);
        if (setter == setters().end()) {
            error = "unknown option " + flag;
            return std::nullopt;
        }
        if (!value) {
            if (i + 1 == arguments.size()) {
                error = flag + " needs a value";
                return std::nullopt;
            }
            // The next argument is taken whatever it looks like: "--port -1" reads -1 as the
            // value, and the range check then refuses it. The increment keeps the loop from
            // reading it again as a flag.
            value = arguments[++i];
        }
        // For a repeated flag the last value wins, except for the two list flags, which collect
        // them all.
        if (!setter->second(options, *value)) {
            error = "bad value for " + flag + ": '" + *value + "'";
            return std::nullopt;
        }
    }
    return options;
}

std::string ServerOptions::usage() {
    return "usage: nomnik-scores [options]\n"
           "Serves Nomnik's shared high-score table at /nomnik/api/scores, as a web page at\n"
           "/nomnik/ and its metrics at /nomnik/api/metrics.\n"
           "\n"
           "  --host ADDRESS  address to listen on (default 127.0.0.1; 0.0.0.0 for every interface)\n"
           "  --port PORT     TCP port, 0 for any free one (default 8080)\n"
           "  --db FILE|URI   SQLite database file, created on first start (default nomnik-scores.db),\n"
           "                  or a PostgreSQL URI: postgresql://USER@HOST:PORT/DBNAME (a password is\n"
           "                  best kept out of the command line: PGPASSWORD or PGPASSFILE)\n"
           "  --limit N       rows a GET returns, 1 to 1000 (default 10)\n"
           "  --threads N     worker threads calling the store, 1 to 256 (default 8)\n"
           "  --level FILE    also accept games on this level, on a board of its own (repeatable;\n"
           "                  the shipped level is always accepted)\n"
           "  --game-deadline SECONDS\n"
           "                  how long a game may take from its issue to its submission (default 86400)\n"
           "  --tick-rate N   simulated ticks of replays a minute one client may have checked, 0 for\n"
           "                  no limit (default 72000: twenty minutes of play)\n"
           "  --accept-unverified\n"
           "                  keep and list every score unchecked: for private tests only\n"
           "  --post-rate N   submissions a minute from one client, 0 for no limit (default 30);\n"
           "                  a client may send a tenth of them at once, then one as each comes back\n"
           "  --trusted-proxy CIDR\n"
           "                  a proxy (address or block, e.g. 127.0.0.1 or 10.0.0.0/8) whose\n"
           "                  X-Forwarded-For names the client; repeat for several\n"
           "  --quiet         no access log (by default one line per request on standard output:\n"
           "                  time, client, method, target, status, body bytes, microseconds)\n"
           "  --help          show this text\n"
           "  --version       show the version\n";
}

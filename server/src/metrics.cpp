/*
 * Keeps the service's counts in memory and renders them as Prometheus text. Recording a request
 * and rendering the per-route figures take the same mutex, so the buckets, sum and count of one
 * scrape agree with each other. The other counters are atomics read after that lock is released,
 * so they may reflect slightly later moments. Each latency is stored in one bucket at most and
 * added up across buckets only when rendered.
 */
#include "metrics.h"

#include <algorithm>
#include <charconv>
#include <sstream>

namespace {

// A label value in quotes: backslash, quote and newline escaped.
std::string label(const std::string& value) {
    std::string out = "\"";
    for (const char c : value) {
        // The backslash goes in first and the character itself follows below, so a"b becomes
        // "a\"b". A newline is replaced altogether, since a raw one would end the sample's line.
        if (c == '\\' || c == '"') out += '\\';
        if (c == '\n') {
            out += "\\n";
            continue;
        }
        out += c;
    }
    return out + '"';
}

// The shortest decimal that reads back as the same double.
std::string number(double value) {
    char text[64];
    // Fixed notation keeps exponents out of the text. to_chars writes no terminating null, so the
    // string must end at written.ptr.
    const auto written = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed);
    return std::string(text, written.ptr);
}

void describe(std::ostringstream& out, const char* name, const char* type, const char* help) {
    out << "# HELP " << name << ' ' << help << "\n# TYPE " << name << ' ' << type << '\n';
}

}  // namespace

void Metrics::request_answered(std::string_view route, std::string_view method, int status,
                               std::chrono::microseconds latency) {
    const double seconds = std::chrono::duration<double>(latency).count();
    // The first bound not below the latency, so one equal to a bound counts under it, as `le`
    // requires: 0.001 s lands in bucket 3, 0.0011 s in bucket 4 (0.0025). Found before the lock is
    // taken, to hold it for less time.
    const auto bucket = std::lower_bound(LATENCY_BUCKETS.begin(), LATENCY_BUCKETS.end(), seconds);
    const std::lock_guard lock(mutex_);
    auto path = routes_.find(route);
    if (path == routes_.end()) path = routes_.emplace(std::string(route), std::map<std::string, Route, std::less<>>{}).first;
    auto found = path->second.find(method);
    if (found == path->second.end()) found = path->second.emplace(std::string(method), Route{}).first;
    ++found->second.requests[status];
    Latency& histogram = found->second.latency;
    // Past the last bound (2.5 s) no bucket grows; the request still enters count, which render()
    // prints as +Inf.
    if (bucket != LATENCY_BUCKETS.end()) ++histogram.buckets[static_cast<std::size_t>(bucket - LATENCY_BUCKETS.begin())];
    ++histogram.count;
    // Whole microseconds add up without rounding error; render() turns the total into seconds.
    histogram.sum_micros += static_cast<std::uint64_t>(latency.count());
}

std::string Metrics::render() const {
    std::ostringstream out;
    describe(out, "nomnik_scores_build_info", "gauge", "The running program's version.");
    out << "nomnik_scores_build_info{version=" << label(version_) << "} 1\n";
    {
        const std::lock_guard lock(mutex_);
        describe(out, "nomnik_scores_requests_total", "counter", "Requests answered, by route, method and status.");
        for (const auto& [route, methods] : routes_) {
            for (const auto& [method, counted] : methods) {
                for (const auto& [status, count] : counted.requests) {
                    out << "nomnik_scores_requests_total{route=" << label(route) << ",method=" << label(method)
                        << ",status=\"" << status << "\"} " << count << '\n';
                }
            }
        }
        describe(out, "nomnik_scores_request_duration_seconds", "histogram",
                 "Time from a request's arrival to its answer, by route and method.");
        // A second walk over the same routes, because the text format wants the samples of one
        // metric kept together.
        for (const auto& [route, methods] : routes_) {
            for (const auto& [method, counted] : methods) {
                const Latency& histogram = counted.latency;
                // The brace stays open: bucket lines append their `le` label, while the sum and
                // count lines close it directly.
                const std::string labels = "{route=" + label(route) + ",method=" + label(method);
                std::uint64_t cumulative = 0;
                for (std::size_t i = 0; i < LATENCY_BUCKETS.size(); ++i) {
                    // Prometheus expects each bucket to include the smaller ones: stored counts 2,
                    // 0, 3 come out as 2, 2, 5.
                    cumulative += histogram.buckets[i];
                    out << "nomnik_scores_request_duration_seconds_bucket" << labels << ",le=\""
                        << number(LATENCY_BUCKETS[i]) << "\"} " << cumulative << '\n';
                }
                out << "nomnik_scores_request_duration_seconds_bucket" << labels << ",le=\"+Inf\"} " << histogram.count
                    << '\n';
                out << "nomnik_scores_request_duration_seconds_sum" << labels << "} " << number(static_cast<double>(histogram.sum_micros) / 1e6)
                    << '\n';
                out << "nomnik_scores_request_duration_seconds_count" << labels << "} " << histogram.count << '\n';
            }
        }
    }
    describe(out, "nomnik_scores_store_errors_total", "counter", "Store calls that failed.");
    out << "nomnik_scores_store_errors_total " << store_errors_ << '\n';
    describe(out, "nomnik_scores_submissions_stored_total", "counter", "Submissions stored, by whether a replay proved them.");
    out << "nomnik_scores_submissions_stored_total{verified=\"false\"} " << stored_unverified_ << '\n';
    out << "nomnik_scores_submissions_stored_total{verified=\"true\"} " << stored_verified_ << '\n';
    describe(out, "nomnik_scores_board_rows_stored_total", "counter", "Verified submissions stored, by the mode of their board.");
    out << "nomnik_scores_board_rows_stored_total{mode=\"classic\"} " << stored_classic_ << '\n';
    out << "nomnik_scores_board_rows_stored_total{mode=\"hunt\"} " << stored_hunt_ << '\n';
    describe(out, "nomnik_scores_open_connections", "gauge", "Client connections open now.");
    out << "nomnik_scores_open_connections " << open_connections_ << '\n';
    return out.str();
}

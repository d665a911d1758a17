/*
 * Gathers timing records in memory and writes them as lines of text on destruction, so that no
 * file access falls inside the frames being measured.
 */
#include "platform/window/frame_stats.h"

#include <time.h>

#include <cstdlib>
#include <fstream>
#include <iomanip>

std::unique_ptr<FrameStats> FrameStats::from_environment() {
    const char* path = std::getenv("NOMNIK_FRAME_STATS");
    if (!path || !*path) return nullptr;
    auto stats = std::make_unique<FrameStats>(path);
    // Room for 65536 frames and 262144 timer calls up front keeps reallocation out of the measured
    // frames until those counts are passed.
    stats->frames_.reserve(1 << 16);
    stats->timer_calls_.reserve(1 << 18);
    return stats;
}

double FrameStats::thread_cpu_now() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

FrameStats::~FrameStats() {
    std::ofstream out(path_);
    out << std::fixed << std::setprecision(6);
    for (const auto& frame : frames_) {
        out << "frame " << frame.started << " " << frame.seconds << " " << frame.cpu_seconds << "\n";
    }
    for (const auto& call : timer_calls_) out << "timer " << call.at << " " << call.timer << "\n";
}

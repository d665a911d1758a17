#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Timing records for the benchmarks: when each frame started and how long it took, and
// when each timer ran. Only made when NOMNIK_FRAME_STATS names a file, which gets the
// records when the window closes. Times are steady-clock seconds; a frame also records the CPU
// time its thread spent on it, which a busy machine does not stretch.
class FrameStats {
public:
    static std::unique_ptr<FrameStats> from_environment();

    explicit FrameStats(std::string path) : path_(std::move(path)) {}
    ~FrameStats();
    FrameStats(const FrameStats&) = delete;
    FrameStats& operator=(const FrameStats&) = delete;

    void frame(double started, double seconds, double cpu_seconds) {
        frames_.push_back({started, seconds, cpu_seconds});
    }
    // The CPU time of the calling thread so far.
    static double thread_cpu_now();
    void timer_call(std::uint64_t timer, double at) { timer_calls_.push_back({at, timer}); }

private:
    struct Frame {
        double started;
        double seconds;
        double cpu_seconds;
    };
    struct TimerCall {
        double at;
        std::uint64_t timer;
    };
    std::string path_;
    std::vector<Frame> frames_;
    std::vector<TimerCall> timer_calls_;
};

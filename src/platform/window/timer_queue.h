#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class Clock;

// Interval timers run on the event loop's thread. A callback gets the seconds since
// its previous call. Dropping the handle unschedules the timer, also from inside a
// callback of the same queue.
class TimerHandle {
public:
    TimerHandle() = default;
    TimerHandle(TimerHandle&& other) noexcept;
    TimerHandle& operator=(TimerHandle&& other) noexcept;
    TimerHandle(const TimerHandle&) = delete;
    TimerHandle& operator=(const TimerHandle&) = delete;
    ~TimerHandle();

    void cancel();
    bool active() const;

private:
    friend class TimerQueue;
    struct State;
    TimerHandle(std::weak_ptr<State> state, std::uint64_t id);

    std::weak_ptr<State> state_;
    std::uint64_t id_ = 0;
};

class TimerQueue {
public:
    using Callback = std::function<void(double elapsed_seconds)>;

    explicit TimerQueue(const Clock& clock);
    ~TimerQueue();
    TimerQueue(const TimerQueue&) = delete;
    TimerQueue& operator=(const TimerQueue&) = delete;

    [[nodiscard]] TimerHandle schedule_interval(double interval_seconds, Callback callback);

    // Runs every timer whose deadline has come, each at most once, earliest deadline
    // first; after_each runs after every callback. Returns how many callbacks ran.
    int run_due(const std::function<void()>& after_each = {});

    // The earliest deadline of all scheduled timers, if any.
    std::optional<double> next_deadline() const;
    std::size_t size() const;

    // Told of every timer call (benchmarks count them per timer).
    using Observer = std::function<void(std::uint64_t timer, double now)>;
    void set_observer(Observer observer) { observer_ = std::move(observer); }

private:
    const Clock& clock_;
    std::shared_ptr<TimerHandle::State> state_;
    Observer observer_;
};

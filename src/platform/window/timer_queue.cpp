/*
 * Runs interval callbacks when the owner's loop calls run_due(), timing them by the given Clock.
 * The timers live in a State owned by the queue, while each handle holds a weak reference and an
 * id, so a handle may outlive its queue. Callbacks may cancel or schedule timers while run_due()
 * is working, so it goes by ids and looks each timer up again.
 */
#include "platform/window/timer_queue.h"

#include <algorithm>
#include <map>
#include <utility>
#include <vector>

#include "platform/window/clock.h"

struct TimerHandle::State {
    struct Timer {
        double interval;
        double deadline;
        double last_call;
        TimerQueue::Callback callback;
    };
    std::map<std::uint64_t, Timer> timers;
    // Ids start at 1 because 0 marks a handle without a timer.
    std::uint64_t next_id = 1;
};

TimerHandle::TimerHandle(std::weak_ptr<State> state, std::uint64_t id) : state_(std::move(state)), id_(id) {}

TimerHandle::TimerHandle(TimerHandle&& other) noexcept
    : state_(std::move(other.state_)), id_(std::exchange(other.id_, 0)) {}

TimerHandle& TimerHandle::operator=(TimerHandle&& other) noexcept {
    if (this != &other) {
        // The timer held until now would otherwise keep running with no handle to stop it.
        cancel();
        state_ = std::move(other.state_);
        id_ = std::exchange(other.id_, 0);
    }
    return *this;
}

TimerHandle::~TimerHandle() { cancel(); }

void TimerHandle::cancel() {
    // Does nothing when the queue is gone or the timer was already cancelled.
    if (auto state = state_.lock()) state->timers.erase(id_);
    state_.reset();
    id_ = 0;
}

bool TimerHandle::active() const {
    auto state = state_.lock();
    return state && state->timers.contains(id_);
}

TimerQueue::TimerQueue(const Clock& clock) : clock_(clock), state_(std::make_shared<TimerHandle::State>()) {}

TimerQueue::~TimerQueue() = default;

TimerHandle TimerQueue::schedule_interval(double interval_seconds, Callback callback) {
    const double now = clock_.now();
    const std::uint64_t id = state_->next_id++;
    state_->timers.emplace(id, TimerHandle::State::Timer{interval_seconds, now + interval_seconds, now,
                                                         std::move(callback)});
    return TimerHandle(state_, id);
}

int TimerQueue::run_due(const std::function<void()>& after_each) {
    const double now = clock_.now();
    // Collected before any callback runs, so a timer scheduled by a callback waits for the next
    // run_due(). Equal deadlines run in order of id, the earlier scheduled first.
    std::vector<std::pair<double, std::uint64_t>> due;
    for (const auto& [id, timer] : state_->timers) {
        if (timer.deadline <= now) due.emplace_back(timer.deadline, id);
    }
    std::sort(due.begin(), due.end());

    int calls = 0;
    for (const auto& [deadline, id] : due) {
        // An earlier callback may have dropped this timer.
        auto found = state_->timers.find(id);
        if (found == state_->timers.end()) continue;
        auto& timer = found->second;
        // For the first call this counts from the moment of scheduling.
        const double elapsed = now - timer.last_call;
        timer.last_call = now;
        // Keep the phase; after a stall of more than one interval, skip what was missed.
        timer.deadline += timer.interval;
        // With an interval of 0.1 and a deadline of 1.0, a run at 1.03 sets 1.1 and keeps the
        // beat. A run at 1.25 finds 1.1 already past and sets 1.35, starting a new phase.
        if (timer.deadline <= now) timer.deadline = now + timer.interval;
        auto callback = timer.callback;  // the timer may be dropped while it runs
        if (observer_) observer_(id, now);
        // The reference to the timer may dangle after this call, so nothing below may use it.
        callback(elapsed);
        ++calls;
        if (after_each) after_each();
    }
    return calls;
}

std::optional<double> TimerQueue::next_deadline() const {
    std::optional<double> earliest;
    // The map is ordered by id, not by deadline, so every timer is looked at.
    for (const auto& [id, timer] : state_->timers) {
        if (!earliest || timer.deadline < *earliest) earliest = timer.deadline;
    }
    return earliest;
}

std::size_t TimerQueue::size() const { return state_->timers.size(); }

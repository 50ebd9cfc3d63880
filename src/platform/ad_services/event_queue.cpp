#include "platform/ad_services/event_queue.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/engine/log.h"

namespace ads::detail {
namespace {

// Summed frame times drift by rounding (ten steps of 0.1 are not exactly 1.0); an event this close
// to the network time counts as due, so stepping by the delay in parts behaves as expected.
constexpr double kDueSlack = 1e-9;

}  // namespace

double CheckedDelay(double seconds, const std::string& what) {
    if (std::isnan(seconds) || seconds < 0) {
        engine::Log::Error("ad test network: bad " + what + " " + std::to_string(seconds) +
                           ", using 0");
        return 0;
    }
    return seconds;
}

void EventQueue::Schedule(double delay, std::function<void()> event) {
    events_.push_back({base_ + delay, nextOrder_++, std::move(event)});
}

void EventQueue::Advance(double seconds, const bool& alive) {
    if (!std::isfinite(seconds) || seconds < 0) {
        engine::Log::Error("ad network: bad frame time " + std::to_string(seconds) +
                           ", treated as 0");
        seconds = 0;
    }
    now_ += seconds;
    base_ = now_;

    // Take the due events out first: whatever they schedule lands in events_ for a later Advance.
    const double dueBy = now_ + kDueSlack;
    auto notDue = [&](const Event& e) { return e.due > dueBy; };
    auto split = std::stable_partition(events_.begin(), events_.end(), notDue);
    std::vector<Event> due(std::make_move_iterator(split), std::make_move_iterator(events_.end()));
    events_.erase(split, events_.end());
    std::sort(due.begin(), due.end(), [](const Event& a, const Event& b) {
        return a.due != b.due ? a.due < b.due : a.order < b.order;
    });

    for (Event& e : due) {
        if (!alive) return;
        base_ = std::min(e.due, now_);
        e.run();
    }
    base_ = now_;
}

}  // namespace ads::detail

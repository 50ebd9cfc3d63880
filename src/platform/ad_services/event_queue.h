#pragma once
// The queue behind both test networks: events are scheduled some real seconds ahead and run from
// Advance, in time order (ties in the order they were scheduled). Used only by the test networks.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace ads::detail {

// Returns `seconds` when it is a usable delay, else 0 with an error line naming `what`.
// Infinity is usable: such an event never comes due.
double CheckedDelay(double seconds, const std::string& what);

class EventQueue {
public:
    // Schedules `event` `delay` seconds from now, where "now" inside a running event is the time
    // that event was due: a chain of steps (initialised, then loaded) then keeps its scripted
    // timing whatever the frame length.
    void Schedule(double delay, std::function<void()> event);

    // Adds `seconds` to the network time and runs every event that is due by then and was
    // scheduled before this call; events scheduled while running wait for the next Advance, so a
    // callback that reloads at once cannot spin. Stops early once `alive` turns false.
    void Advance(double seconds, const bool& alive);

    double now() const { return now_; }
    std::size_t size() const { return events_.size(); }

private:
    struct Event {
        double due;
        std::uint64_t order;
        std::function<void()> run;
    };
    std::vector<Event> events_;
    std::uint64_t nextOrder_ = 0;
    double now_ = 0;
    double base_ = 0;  // what Schedule counts from: now_, or the due time of the running event
};

}  // namespace ads::detail

// The routines' waits and the delayed calls: woken and run in phase 5 of the frame.
#include "platform/engine/engine.h"
#include "platform/engine/engine_access.h"

namespace engine {

using detail::EngineState;
using detail::W;

// Serves game-time waits, then real-time waits, then the frame and condition waits, each clock
// read once at the top so that resumed routines cannot shift it.
void detail::ResumeRoutines() {
    EngineState& w = W();
    const double now = Time::time();
    const double real = Time::realtimeSinceStartup();
    const auto frame = Time::frameCount();
    constexpr double kEps = 1e-5;  // float frame steps add up with rounding

    auto drain = [frame](detail::MinHeap<detail::TimedWait>& heap, double clock) {
        std::vector<detail::TimedWait> notYet;
        while (!heap.empty() && heap.top().due <= clock + kEps) {
            detail::TimedWait entry = heap.top();
            heap.pop();
            // A zero-second wait asked for in frame 7 is due at once but wakes in frame 8; without
            // this, a routine that keeps waiting zero seconds would hold the loop forever.
            if (entry.frame >= frame) {  // asked for this frame: wakes on a later one
                notYet.push_back(std::move(entry));
                continue;
            }
            // The heap holds weak slots, so a wait whose routine is gone, or has moved on to
            // another waitId, is simply dropped.
            if (auto slot = entry.slot.lock(); slot && slot->waitId == entry.waitId) slot->Resume();
        }
        for (auto& e : notYet) heap.push(std::move(e));
    };
    drain(w.scaledWaits, now);
    drain(w.realWaits, real);

    if (!w.frameWaits.empty()) {
        // Taken out first, because a resumed routine may add to w.frameWaits while this loop runs.
        auto list = std::move(w.frameWaits);
        w.frameWaits.clear();
        std::vector<detail::FrameWait> still;
        for (auto& entry : list) {
            auto slot = entry.slot.lock();
            if (!slot || slot->cancelled || slot->waitId != entry.waitId) continue;
            // The frame is tested first, so a condition is not called in the frame that asked for
            // it.
            if (entry.frame >= frame || (entry.condition && !entry.condition())) {
                still.push_back(std::move(entry));
                continue;
            }
            slot->Resume();
        }
        // Waits added during the loop go behind the older ones kept, which preserves their order.
        still.insert(still.end(), std::make_move_iterator(w.frameWaits.begin()),
                     std::make_move_iterator(w.frameWaits.end()));
        w.frameWaits = std::move(still);
    }
}

void detail::RunDelayedCalls() {
    EngineState& w = W();
    std::vector<detail::TimedCall> notYet;
    while (!w.delayedCalls.empty() && w.delayedCalls.top().due <= Time::time() + 1e-5) {
        detail::TimedCall entry = w.delayedCalls.top();
        w.delayedCalls.pop();
        if (entry.call->cancelled) continue;
        if (entry.frame >= Time::frameCount()) {
            notYet.push_back(std::move(entry));
            continue;
        }
        // Forgotten and marked before it runs, so fn already finds this call spent; the local
        // entry keeps it alive meanwhile.
        EngineAccess::ForgetCall(entry.call.get());
        entry.call->cancelled = true;
        entry.call->fn();
    }
    for (auto& e : notYet) w.delayedCalls.push(std::move(e));
}

std::size_t Engine::PendingRoutineWaits() {
    EngineState& w = W();
    return w.scaledWaits.size() + w.realWaits.size() + w.frameWaits.size();
}

// Unlike PendingRoutineWaits, leaves out entries whose routine is gone, cancelled or on a newer
// wait.
std::size_t Engine::LiveRoutineWaits() {
    const EngineState& w = W();
    const auto live = [](const std::weak_ptr<detail::RoutineSlot>& slot, std::uint64_t waitId) {
        const auto s = slot.lock();
        return s && !s->cancelled && s->waitId == waitId;
    };
    std::size_t count = 0;
    // Works on copies of the heaps, since only the top can be read and popping must not disturb
    // the real waits.
    for (auto heap : {w.scaledWaits, w.realWaits})
        for (; !heap.empty(); heap.pop()) count += live(heap.top().slot, heap.top().waitId);
    for (const detail::FrameWait& f : w.frameWaits) count += live(f.slot, f.waitId);
    return count;
}

}  // namespace engine

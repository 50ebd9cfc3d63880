/*
 * Links a coroutine frame to the scheduler through a shared slot. Each co_await queues an entry
 * holding the slot, and a later Resume() runs the coroutine to its next wait or its end. Stopping,
 * finishing and failing all lead to Cancel(), which destroys the frame.
 */
#include "platform/engine/routine.h"

#include <exception>

#include "platform/engine/engine_state.h"
#include "platform/engine/log.h"

namespace engine {

namespace detail {

// While `running` is set, Cancel() only marks the slot, because a frame must not be destroyed
// while it executes; the check after the resume completes the job.
void RoutineSlot::Resume() {
    if (cancelled || !handle) return;
    running = true;
    handle.resume();
    running = false;
    if (cancelled || handle.done()) {
        Cancel();
    }
}

void RoutineSlot::Cancel() {
    cancelled = true;
    if (running) return;  // the routine stopped itself: finish once it reaches its next wait
    // The handle and owner are cleared before anything else is called, so a nested or repeated
    // Cancel() finds nothing left to do.
    auto h = handle;
    handle = nullptr;
    if (Component* o = owner) {
        owner = nullptr;
        o->DropRoutine(this);
    }
    // Destroying the frame releases the promise's reference to this slot; callers hold one.
    if (h) h.destroy();
}

RoutineSlot::~RoutineSlot() = default;

void WaitScaled(const std::shared_ptr<RoutineSlot>& slot, double seconds) {
    EngineState& w = W();
    // At time 10 a wait of 2.5 seconds is due at 12.5. Raising waitId gives each wait its own
    // number, so an entry of an earlier wait no longer matches the slot.
    w.scaledWaits.push({Time::time() + seconds, ++w.seq, Time::frameCount(), slot, ++slot->waitId});
}

void WaitReal(const std::shared_ptr<RoutineSlot>& slot, double seconds) {
    EngineState& w = W();
    w.realWaits.push({Time::realtimeSinceStartup() + seconds, ++w.seq, Time::frameCount(), slot,
                      ++slot->waitId});
}

void WaitFrame(const std::shared_ptr<RoutineSlot>& slot, std::function<bool()> condition) {
    W().frameWaits.push_back({Time::frameCount(), slot, ++slot->waitId, std::move(condition)});
}

}  // namespace detail

Routine Routine::promise_type::get_return_object() {
    // The promise shares ownership of the slot while the slot holds a bare handle to the frame, so
    // dropping references alone never frees either; Cancel() has to.
    slot->handle = std::coroutine_handle<promise_type>::from_promise(*this);
    return Routine(slot);
}

void Routine::promise_type::unhandled_exception() {
    try {
        throw;
    } catch (const std::exception& e) {
        Log::Error(std::string("routine failed: ") + e.what());
    } catch (...) {
        Log::Error("routine failed with an unknown exception");
    }
    // Stop it as if it had ended; the engine drops the frame after the resume returns.
    slot->cancelled = true;
}

Routine& Routine::operator=(Routine&& o) noexcept {
    if (this != &o) {
        if (slot_) {
            auto keep = slot_;
            keep->Cancel();
        }
        slot_ = std::move(o.slot_);
    }
    return *this;
}

// Does nothing once Release() or a move has emptied slot_, so a routine handed over outlives this
// object.
Routine::~Routine() {
    // A routine that nobody started is not left waiting.
    if (slot_) {
        auto keep = std::move(slot_);
        keep->Cancel();
    }
}

bool Routine::done() const { return !slot_ || slot_->cancelled || !slot_->handle; }

void WaitForSeconds::await_suspend(std::coroutine_handle<Routine::promise_type> h) {
    detail::WaitScaled(h.promise().slot, seconds);
}

void WaitForSecondsRealtime::await_suspend(std::coroutine_handle<Routine::promise_type> h) {
    detail::WaitReal(h.promise().slot, seconds);
}

void NextFrame::await_suspend(std::coroutine_handle<Routine::promise_type> h) {
    detail::WaitFrame(h.promise().slot, {});
}

void WaitUntil::await_suspend(std::coroutine_handle<Routine::promise_type> h) {
    detail::WaitFrame(h.promise().slot, std::move(condition));
}

}  // namespace engine

#pragma once
// Timed routines: C++20 coroutines owned by a component and resumed by the engine on game time.
//
//   Routine Spawner::SpawnLoop() {
//       while (left > 0) { Spawn(); co_await WaitForSeconds(Random::Range(2.0f, 5.0f)); }
//   }
//
// Starting a routine (Component::StartCoroutine) runs it to its first wait at once. A wait ends on
// the first frame on which its time has passed, in the routine phase of the frame (after every
// Update). Waits on scaled game time hold while the time scale is 0.
#include <coroutine>
#include <cstdint>
#include <functional>
#include <memory>

namespace engine {

class Component;

namespace detail {
// One running routine. The scheduler keeps shared pointers to it; `cancelled` tells it to drop
// the entry instead of resuming.
struct RoutineSlot {
    std::coroutine_handle<> handle;
    Component* owner = nullptr;
    bool cancelled = false;
    bool running = false;
    std::uint64_t waitId = 0;  // which wait the pending scheduler entry belongs to

    void Resume();
    void Cancel();
    ~RoutineSlot();
};
}  // namespace detail

class Routine {
public:
    struct promise_type {
        std::shared_ptr<detail::RoutineSlot> slot = std::make_shared<detail::RoutineSlot>();
        Routine get_return_object();
        std::suspend_never initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
    };

    Routine() = default;
    Routine(Routine&& o) noexcept : slot_(std::move(o.slot_)) {}
    Routine& operator=(Routine&& o) noexcept;
    Routine(const Routine&) = delete;
    ~Routine();

    // True once the routine ran to its end (or was stopped).
    bool done() const;
    std::shared_ptr<detail::RoutineSlot> Release() { return std::move(slot_); }

private:
    explicit Routine(std::shared_ptr<detail::RoutineSlot> slot) : slot_(std::move(slot)) {}
    std::shared_ptr<detail::RoutineSlot> slot_;
};

// Waits `seconds` of scaled game time.
struct WaitForSeconds {
    explicit WaitForSeconds(float s) : seconds(s) {}
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<Routine::promise_type> h);
    void await_resume() const noexcept {}
};

// Waits `seconds` of real time, whatever the time scale.
struct WaitForSecondsRealtime {
    explicit WaitForSecondsRealtime(float s) : seconds(s) {}
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<Routine::promise_type> h);
    void await_resume() const noexcept {}
};

// Waits one frame.
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<Routine::promise_type> h);
    void await_resume() const noexcept {}
};

// Waits until `condition` holds; checked once a frame in the routine phase, from the next frame
// on. Use it for a web request: `co_await WaitUntil([&] { return request->done(); });`
struct WaitUntil {
    explicit WaitUntil(std::function<bool()> c) : condition(std::move(c)) {}
    std::function<bool()> condition;
    bool await_ready() const { return false; }
    void await_suspend(std::coroutine_handle<Routine::promise_type> h);
    void await_resume() const noexcept {}
};

}  // namespace engine

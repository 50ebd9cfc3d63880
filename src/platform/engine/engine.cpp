/*
 * Runs a frame as a fixed sequence over the current world's state, and stores the input, hooks and
 * time holds which that sequence reads. The clocks are set first, so the later phases share one
 * time step. Destruction comes after the updates, routines and services that may ask for it, and
 * before scene loads. What the setters store takes effect when Step next reaches the phase that
 * reads it.
 */
#include "platform/engine/engine.h"

#include <algorithm>

#include "platform/engine/engine_access.h"

namespace engine {

using detail::EngineState;
using detail::W;

void Engine::Step(float realDt) {
    World& world = World::Current();
    EngineState& w = world.engine();
    detail::Clock& clock = world.clock_;
    if (realDt < 0) realDt = 0;
    // 0. Time: the scale in force for this whole frame.
    float scale = clock.timeScale < 0 || !w.timeHolders.empty() ? 0 : clock.timeScale;
    clock.unscaledDeltaTime = realDt;
    clock.deltaTime = realDt * scale;
    clock.time += clock.deltaTime;
    clock.realtimeSinceStartup += realDt;
    ++clock.frameCount;

    // 1. Input and UI events.
    auto input = std::move(w.input);
    // Emptied before the events run, so input posted by an event waits for the next frame.
    w.input.clear();
    for (auto& e : input) e();

    // 2. Creation steps still due, then first-frame steps.
    FlushAwake();
    EngineAccess::RunStarts();

    // 3. Physics.
    if (w.physics) w.physics(Time::deltaTime());

    // 4. Per-frame steps.
    EngineAccess::RunUpdates();

    // 5. Routines, delayed calls, frame services.
    detail::ResumeRoutines();
    detail::RunDelayedCalls();
    detail::QueueDueDestroys();
    for (auto& [name, service] : w.services) service(realDt);

    // 6. End of frame.
    detail::RunDestroys();
    EngineAccess::Compact();
    detail::RunSceneLoads();
    // A copy: the hook may replace or remove itself.
    if (auto hook = w.frameEnd) hook();
}

// Holds are kept by name, not counted: with two names held, releasing one still leaves time
// stopped, and repeating a call changes and logs nothing.
void Engine::HoldGameTime(std::string_view holder, bool held) {
    auto& holders = W().timeHolders;
    const auto at = std::find(holders.begin(), holders.end(), holder);
    if (held && at == holders.end()) {
        holders.emplace_back(holder);
        Log::Debug("game time held: " + std::string(holder));
    } else if (!held && at != holders.end()) {
        holders.erase(at);
        Log::Debug("game time released: " + std::string(holder));
    }
}

bool Engine::GameTimeHeld() { return !W().timeHolders.empty(); }

void Engine::PostInput(std::function<void()> event) { W().input.push_back(std::move(event)); }

void Engine::SetFrameEndHook(std::function<void()> hook) { W().frameEnd = std::move(hook); }

void Engine::SetPhysicsStep(std::function<void(float)> step) { W().physics = std::move(step); }

void Engine::AddFrameService(std::string name, std::function<void(float)> service) {
    auto& s = W().services;
    // Registering a name again replaces its service and moves it to the end of the running order.
    std::erase_if(s, [&](const auto& p) { return p.first == name; });
    s.emplace_back(std::move(name), std::move(service));
}

}  // namespace engine

#pragma once
// The engine: owns every scene object and steps the game one frame at a time.
//
// Frame order of Engine::Step(realDt):
//   0. time: read the time scale; deltaTime = realDt x timeScale (0 while game time is held);
//      advance the clocks;
//   1. deliver queued input and UI events (button presses, slider changes, touches);
//   2. creation step of components created since the last frame, then the first-frame step
//      (Start) of every shown, enabled component that has not had it;
//   3. physics: move colliders, raise trigger-exit/enter and contact events;
//   4. per-frame step (Update) of every shown, enabled, started component, in creation order;
//   5. resume routines whose wait is over, then run delayed calls that are due; then the
//      frame services in the order they were first registered (the web requests of
//      platform/web, the advert networks, the tweens of platform/tween, which step on the
//      scaled time of this frame);
//   6. end of frame: destroy what was asked, then switch scenes when a load is due.
// A time-scale change made during a frame therefore takes effect on the next frame.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/game_object.h"
#include "platform/engine/log.h"
#include "platform/engine/random.h"
#include "platform/engine/ref.h"
#include "platform/engine/routine.h"
#include "platform/engine/scene_manager.h"
#include "platform/engine/time.h"
#include "platform/engine/world.h"

namespace engine {

// A named builder that creates an object tree; Instantiate places a copy in the scene.
struct Template {
    std::string name;
    std::function<GameObject*()> build;  // returns the root it created
    bool valid() const { return static_cast<bool>(build); }
};

class Engine {
public:
    // Steps one frame of `realDt` seconds (see the frame order above).
    static void Step(float realDt);
    // Destroys every object of the current world, kept ones too, and resets its time (holds of
    // game time included), queues, random seed, record of played sounds, sound mix and quit
    // request; the build list, the registered hooks and the world's other values are kept. A new
    // world needs none of this (see world.h): the scenario runner uses it so that every run
    // starts from nothing in the world it is given, and the game's shut-down so that every object
    // ends before the store closes.
    static void Reset();

    // Queues an event for phase 1 of the next frame.
    static void PostInput(std::function<void()> event);
    // Physics runs in phase 3 with the scaled step; registered by the physics module.
    static void SetPhysicsStep(std::function<void(float scaledDt)> step);
    // Called once a frame in phase 5 with the real step (web polling, advert networks).
    static void AddFrameService(std::string name, std::function<void(float realDt)> service);
    // Called once at the very end of every Step, after destroys and scene switches, when the
    // frame's state is final (the desktop front end takes screenshots there). An empty function
    // removes it; it survives Reset.
    static void SetFrameEndHook(std::function<void()> hook);

    // Game time stands still while anything holds it, whatever the time scale: frames go on
    // with a scaled step of 0, so the scaled clock, routines and delayed calls on game time,
    // physics and tweens wait, while Update, input and real-time waits carry on. The time scale
    // keeps the value the game gave it, so nothing has to be restored when the hold ends. Read
    // at the start of a frame, like the time scale. A full-screen advert holds it. Each
    // `holder` names one reason; holding twice under one name counts once.
    static void HoldGameTime(std::string_view holder, bool held);
    static bool GameTimeHeld();

    // Runs the creation step of components created since the last call (scene builders and
    // Instantiate call it when they finish).
    static void FlushAwake();
    // Carries out a pending scene load now, between frames (scenario runner, tests).
    static void ApplySceneLoadNow();

    // Every live object, in creation order (kept ones included).
    static std::vector<GameObject*> Objects();
    // Root objects of the loaded scenes and the kept objects.
    static std::vector<GameObject*> Roots();
    // Objects and components alive now (for benchmarks and leak checks).
    static std::size_t ObjectCount();
    static std::size_t ComponentCount();
    static std::size_t PendingRoutineWaits();
    // The pending waits whose routine still runs: a stopped routine's wait stays queued (and in
    // PendingRoutineWaits) until its time comes, but is not counted here. For leak checks.
    static std::size_t LiveRoutineWaits();
};

// Destroys at the end of this frame, or after `delaySeconds` of scaled game time.
void Destroy(GameObject* object, float delaySeconds = 0);
void Destroy(Component* component);
// Keeps a root object (and its subtree) across scene changes.
void DontDestroyOnLoad(GameObject* object);

GameObject* Instantiate(const Template& t, Vec3 position, Quat rotation,
                        GameObject* parent = nullptr);
GameObject* Instantiate(const Template& t, Vec3 position = {}, Vec3 eulerDegrees = {},
                        GameObject* parent = nullptr);

// Active objects of loaded scenes (kept ones included) carrying `tag`.
std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag);
GameObject* FindWithTag(std::string_view tag);
// The first active object with that name.
GameObject* FindObjectNamed(std::string_view name);

namespace detail {
// Every component in creation order; destroyed ones read as null until the end of the frame.
const std::vector<Component*>& AllComponents();
// Alive, on a shown object that is not being destroyed.
bool Findable(const Component* c);
}  // namespace detail
// The first component of kind T on an active object, in creation order.
template <class T>
T* FindObjectOfType() {
    for (Component* c : detail::AllComponents())
        if (detail::Findable(c))
            if (auto* t = dynamic_cast<T*>(c)) return t;
    return nullptr;
}
template <class T>
std::vector<T*> FindObjectsOfType() {
    std::vector<T*> out;
    for (Component* c : detail::AllComponents())
        if (detail::Findable(c))
            if (auto* t = dynamic_cast<T*>(c)) out.push_back(t);
    return out;
}

}  // namespace engine

#pragma once
// Internal state shared by the engine's source files. Not for game code.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <queue>
#include <string>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/engine/world.h"

namespace engine {
class NavMeshSurface;
class NavMeshObstacle;
}  // namespace engine

namespace engine::detail {

struct DelayedCall {
    std::string name;
    std::function<void()> fn;
    Component* owner = nullptr;
    bool cancelled = false;
};

// A pending wait: resumes `slot` once `due` has passed, from the frame after `frame` on.
struct TimedWait {
    double due;
    std::uint64_t seq;
    std::int64_t frame;
    std::weak_ptr<RoutineSlot> slot;
    std::uint64_t waitId;
    bool operator>(const TimedWait& o) const { return due != o.due ? due > o.due : seq > o.seq; }
};

struct FrameWait {
    std::int64_t frame;
    std::weak_ptr<RoutineSlot> slot;
    std::uint64_t waitId;
    std::function<bool()> condition;  // empty: resume on the next frame
};

struct TimedCall {
    double due;
    std::uint64_t seq;
    std::int64_t frame;
    std::shared_ptr<DelayedCall> call;
    bool operator>(const TimedCall& o) const { return due != o.due ? due > o.due : seq > o.seq; }
};

struct TimedDestroy {
    double due;
    std::uint64_t seq;
    Ref<GameObject> object;
    bool operator>(const TimedDestroy& o) const { return due != o.due ? due > o.due : seq > o.seq; }
};

template <class T>
using MinHeap = std::priority_queue<T, std::vector<T>, std::greater<T>>;

// The engine's share of a world.
struct EngineState {
    // Objects in creation order; destroyed ones leave a null until the end of the frame.
    std::vector<std::unique_ptr<GameObject>> objects;
    // Components in creation order, for the per-frame step; null once destroyed.
    std::vector<Component*> components;
    bool needsCompaction = false;

    std::vector<Ref<Component>> pendingAwake;
    std::vector<Ref<Component>> unstarted;
    std::vector<Ref<GameObject>> destroyObjects;
    std::vector<Ref<Component>> destroyComponents;
    MinHeap<TimedDestroy> delayedDestroys;

    MinHeap<TimedWait> scaledWaits;
    MinHeap<TimedWait> realWaits;
    std::vector<FrameWait> frameWaits;
    MinHeap<TimedCall> delayedCalls;
    std::uint64_t seq = 0;

    std::vector<std::function<void()>> input;
    std::function<void(float)> physics;
    std::vector<std::pair<std::string, std::function<void(float)>>> services;
    std::function<void()> frameEnd;        // Engine::SetFrameEndHook
    std::vector<std::string> timeHolders;  // Engine::HoldGameTime, in the order they came

    // Scenes.
    std::vector<SceneEntry> buildList;
    Scene active;
    int activeHandle = 1;
    int nextHandle = 2;
    int buildDepth = 0;
    std::optional<int> pendingLoad;
    std::vector<std::shared_ptr<AsyncOperation>> asyncLoads;

    // Navigation (nav_mesh.cpp): the surfaces and obstacles alive, in creation order. Each
    // takes itself out when it is destroyed.
    std::vector<NavMeshSurface*> navSurfaces;
    std::vector<NavMeshObstacle*> navObstacles;
};

// The engine state of the current world.
inline EngineState& W() { return World::Current().engine(); }

// Destroys every object of the current world, kept ones too (their destruction steps run).
void DestroyEveryObject();

// Awaitables register here.
void WaitScaled(const std::shared_ptr<RoutineSlot>& slot, double seconds);
void WaitReal(const std::shared_ptr<RoutineSlot>& slot, double seconds);
void WaitFrame(const std::shared_ptr<RoutineSlot>& slot, std::function<bool()> condition);

// Runs the creation step for one component whose object is shown.
void AwakeComponent(Component* c);

}  // namespace engine::detail

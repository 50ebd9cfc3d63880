#pragma once
// The world: every piece of state that the engine and the game change while they run lives in
// one World value: the objects and scenes, the clocks, the random numbers, the log, the sounds,
// physics, the frame services, the registries and the game's shared lookups. The program, a test
// or a benchmark makes one and owns it:
//
//     engine::World world;  // becomes the current world
//     ...                   // load scenes, step frames
//                           // leaving the scope destroys every object and service
//
// The engine's lookups (Time, Random, Log, finding objects, the registries, Prefs, ...) reach
// the current world, so two worlds made one after the other share nothing.
//
// A module keeps what would otherwise be a process-wide static in a struct of its own, reached
// through World::Current().Get<ThatStruct>(): made on first use in each world and destroyed with
// it.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

namespace engine {

struct Time;
class Random;
class Engine;

namespace detail {

struct EngineState;

// The state behind engine::Time.
struct Clock {
    float deltaTime = 0;
    float unscaledDeltaTime = 0;
    float timeScale = 1;
    double time = 0;
    double realtimeSinceStartup = 0;
    std::int64_t frameCount = 0;
};

// The state behind engine::Random.
struct RandomState {
    static constexpr std::uint32_t kDefaultSeed = 12345u;
    std::mt19937 generator{kDefaultSeed};
    std::uint32_t seed = kDefaultSeed;
};

// A number of its own for each type kept in worlds (from 1), the same in every world: handed out
// on the type's first use and kept for the life of the process, since it names a type and holds
// no state of a world. It is 0 until then, set before any code runs, so reading it is one load.
std::size_t NewSlotId();
template <class T>
inline std::size_t slotIdOf = 0;
template <class T>
std::size_t SlotId() {
    std::size_t id = slotIdOf<T>;
    if (id == 0) [[unlikely]]
        id = slotIdOf<T> = NewSlotId();
    return id;
}

// A per-type registry: the components of kind T alive in a world, in the order they were made
// (reached as World::Current().Get<Registry<T>>().all).
template <class T>
struct Registry {
    std::vector<T*> all;
};

}  // namespace detail

class World {
public:
    // Makes an empty world and makes it current. The world that was current before (if any)
    // is current again once this one is destroyed.
    World();
    // Destroys every object (their destruction steps run in this world), then every value the
    // world holds, newest first, and stops being current.
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // The current world. Every engine call needs one: without a world the program stops with a
    // message saying so.
    static World& Current() {
        if (!current_) NoWorld();
        return *current_;
    }
    // The current world, or nullptr when there is none (for code that may run once the last
    // world has gone, such as a hook at the process's exit).
    static World* CurrentOrNull() { return current_; }

    // This world's value of type T, made (value-initialised) on first use and destroyed with the
    // world, newest first.
    template <class T>
    T& Get() {
        const std::size_t id = detail::SlotId<T>();
        if (id < values_.size()) [[likely]]
            if (void* value = values_[id]) [[likely]]
                return *static_cast<T*>(value);
        return Make<T>(id);
    }
    // This world's value of type T when one has been made, else nullptr (makes none).
    template <class T>
    T* Find() const {
        const std::size_t id = detail::SlotId<T>();
        return id < values_.size() ? static_cast<T*>(values_[id]) : nullptr;
    }

    // The engine's object table, queues and scenes (for the engine's own source files).
    detail::EngineState& engine() { return *engine_; }

private:
    friend struct Time;
    friend class Random;
    friend class Engine;

    [[noreturn]] static void NoWorld();
    // Get's first use in this world, kept out of line so that the lookup itself stays small.
    template <class T>
    [[gnu::noinline]] T& Make(std::size_t id) {
        return *static_cast<T*>(Keep(id, new T(), [](void* v) { delete static_cast<T*>(v); }));
    }
    void* Keep(std::size_t id, void* value, void (*destroy)(void*));
    void DestroyValues();

    // The only process-wide pointer of the engine: which world the lookups reach.
    static inline World* current_ = nullptr;
    World* previous_ = nullptr;  // current before this one was made

    // By slot id (0 is never used): the values, and how each is destroyed.
    std::vector<void*> values_;
    std::vector<void (*)(void*)> destroyers_;
    detail::Clock clock_;
    std::unique_ptr<detail::EngineState> engine_;
    std::vector<std::size_t> made_;  // slot ids in the order their values were made
    detail::RandomState random_;
};

}  // namespace engine

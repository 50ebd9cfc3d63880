#include "platform/engine/world.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "platform/engine/engine_state.h"

namespace engine {

namespace detail {

std::size_t NewSlotId() {
    static std::atomic<std::size_t> last{0};
    return ++last;
}

}  // namespace detail

World::World() : previous_(current_), engine_(std::make_unique<detail::EngineState>()) {
    current_ = this;
}

World::~World() {
    World* const before = current_;
    // Destruction steps and destructors reach this world, whichever one is current.
    current_ = this;
    detail::DestroyEveryObject();
    DestroyValues();
    // The object table goes last, with whatever callbacks its queues still held; values made
    // by those go too.
    auto engine = std::move(engine_);
    engine.reset();
    DestroyValues();

    if (before == this) {
        current_ = previous_;
        return;
    }
    // Destroyed out of turn: the worlds made after this one skip it.
    current_ = before;
    for (World* w = current_; w; w = w->previous_)
        if (w->previous_ == this) {
            w->previous_ = previous_;
            break;
        }
}

void World::NoWorld() {
    std::fputs("engine: no world; make an engine::World before using the engine\n", stderr);
    std::abort();
}

void* World::Keep(std::size_t id, void* value, void (*destroy)(void*)) {
    if (id >= values_.size()) {
        values_.resize(id + 1);
        destroyers_.resize(id + 1);
    }
    values_[id] = value;
    destroyers_[id] = destroy;
    made_.push_back(id);
    return value;
}

void World::DestroyValues() {
    // A destructor may reach for another value (even one already gone, which is then made
    // afresh): those go in the same loop.
    while (!made_.empty()) {
        const std::size_t id = made_.back();
        made_.pop_back();
        void* const value = std::exchange(values_[id], nullptr);
        std::exchange(destroyers_[id], nullptr)(value);
    }
}

}  // namespace engine

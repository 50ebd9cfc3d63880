/*
 * Forwards every call to the store held by the current world. Slot looks that world up each time,
 * so switching worlds switches stores without any call here. A world must exist before the first
 * call.
 */
#include "platform/progress_store/prefs.h"

#include "platform/engine/world.h"
#include "platform/progress_store/memory_store.h"

namespace progress {
namespace {

// The store of a world.
struct PrefsWorld {
    std::unique_ptr<ProgressStore> store = std::make_unique<MemoryStore>();
};

std::unique_ptr<ProgressStore>& Slot() { return engine::World::Current().Get<PrefsWorld>().store; }

}  // namespace

int32_t Prefs::GetInt(std::string_view key, int32_t def) { return Slot()->GetInt(key, def); }
void Prefs::SetInt(std::string_view key, int32_t value) { Slot()->SetInt(key, value); }

int32_t Prefs::AddInt(std::string_view key, int64_t delta, int32_t def) {
    // With 2147483640 stored, adding 100 writes and returns 2147483647.
    const int32_t sum = SaturatingAdd(Slot()->GetInt(key, def), delta);
    Slot()->SetInt(key, sum);
    return sum;
}

std::string Prefs::GetString(std::string_view key, std::string_view def) {
    return Slot()->GetString(key, def);
}

void Prefs::SetString(std::string_view key, std::string_view value) {
    Slot()->SetString(key, value);
}

void Prefs::Use(std::unique_ptr<ProgressStore> store) {
    // The old store is destroyed here, so a reference obtained earlier from Store() must not be
    // used afterwards.
    Slot() = store ? std::move(store) : std::make_unique<MemoryStore>();
}

ProgressStore& Prefs::Store() { return *Slot(); }

}  // namespace progress

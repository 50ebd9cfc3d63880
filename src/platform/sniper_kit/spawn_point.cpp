/*
 * Creates objects from a point's templates at random spots around it and announces each through a
 * signal shared by the whole world. Awake takes the first index from the saved flags, so the kit
 * settings must be filled in by then; each successful Spawn draws the index for the next.
 */
#include "platform/sniper_kit/spawn_point.h"

#include <cmath>
#include <string>

#include "platform/engine/log.h"
#include "platform/engine/physics.h"
#include "platform/engine/random.h"
#include "platform/engine/world.h"
#include "platform/sniper_kit/kit_settings.h"

namespace sniper {

namespace {

struct SpawnSignals {
    engine::Signal<engine::GameObject*> onSpawned;
};

}  // namespace

engine::Signal<engine::GameObject*>& SpawnPoint::onSpawned() {
    return engine::World::Current().Get<SpawnSignals>().onSpawned;
}

int SpawnPoint::StartIndexFromFlags() {
    const KitSettings& kit = KitSettings::Current();
    int index = 0;
    for (const KitSettings::Slot& slot : kit.slots)
        if (kit.IsSet(slot.selectKey)) index = slot.firstTemplate;
    return index;
}

// Overwrites any `currentIndex` set before Awake runs.
void SpawnPoint::Awake() { currentIndex = StartIndexFromFlags(); }

int SpawnPoint::HalfExtent(float scale) {
    // Bad scales (not finite, absurdly large) give a footprint of one spot rather than undefined
    // conversions.
    if (!std::isfinite(scale)) return 0;
    float half = std::fabs(scale) / 2;
    // The cap keeps the cast below within int range. A scale of 5 or -5 gives 2.
    if (half >= 1e6f) return 1000000;
    return static_cast<int>(half);
}

engine::GameObject* SpawnPoint::Spawn() {
    if (!switchedOn || !allowSpawning) return nullptr;
    const int count = static_cast<int>(templates.size());
    // An empty template list also ends here, since no index is below a count of 0.
    if (currentIndex < 0 || currentIndex >= count) {
        engine::Log::Error("spawn point " + gameObject().Path() + ": no template at index " +
                           std::to_string(currentIndex));
        return nullptr;
    }
    const engine::Template& deer = templates[static_cast<std::size_t>(currentIndex)];
    if (!deer.valid()) {
        engine::Log::Error("spawn point " + gameObject().Path() + ": template at index " +
                           std::to_string(currentIndex) + " is empty");
        return nullptr;
    }

    const engine::Vec3 scale = transform().lossyScale();
    const int hx = HalfExtent(scale.x);
    const int hz = HalfExtent(scale.z);
    const int dx = hx > 0 ? engine::Random::Range(-hx, hx) : 0;
    const int dz = hz > 0 ? engine::Random::Range(-hz, hz) : 0;
    engine::Vec3 point =
        transform().position() + engine::Vec3{static_cast<float>(dx), 0, static_cast<float>(dz)};
    engine::RaycastHit ground;
    // The ray starts at the spawn point's own height; when it hits nothing within `kGroundProbe`,
    // the deer stays at that height.
    if (engine::Physics::Raycast(point, engine::Vec3::down(), ground, kGroundProbe))
        point = ground.point;

    engine::GameObject* created = engine::Instantiate(deer, point, engine::Vec3{0, kHeading, 0});
    if (!created) return nullptr;  // Instantiate logged why
    // Listeners run before the next index is drawn, so they still see the index just used, and a
    // value they write to it is lost. A failed spawn returns earlier and keeps its index.
    onSpawned().Emit(created);
    currentIndex = engine::Random::Range(0, count);
    return created;
}

}  // namespace sniper

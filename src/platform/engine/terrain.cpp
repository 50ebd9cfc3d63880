#include "platform/engine/terrain.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/engine/world.h"

namespace engine {
namespace {

// Clamps into [0, extent]; NaN (a broken position) goes to 0.
float Within(float v, float extent) {
    if (std::isnan(v)) return 0;
    return std::clamp(v, 0.0f, std::max(extent, 0.0f));
}

}  // namespace

std::vector<Terrain*>& Terrain::all_() {
    return World::Current().Get<detail::Registry<Terrain>>().all;
}

Terrain::Terrain() { all_().push_back(this); }

Terrain::~Terrain() { std::erase(all_(), this); }

Vec3 Terrain::position() const { return transform().position(); }

bool Terrain::shown() const {
    return alive() && enabled && gameObject().activeInHierarchy() && !gameObject().destroying();
}

float Terrain::SampleHeight(Vec3 worldPos) const {
    if (!heightAt) return 0;
    Vec3 local = worldPos - position();
    float h = heightAt(Within(local.x, size.x), Within(local.z, size.z));
    if (!std::isfinite(h)) {
        if (!reportedBadHeight_) {
            reportedBadHeight_ = true;
            Log::Error("terrain " + gameObject().Path() + ": height is not a number, using 0");
        }
        return 0;
    }
    return std::clamp(h, 0.0f, std::max(size.y, 0.0f));
}

std::vector<Terrain*> Terrain::activeTerrains() {
    std::vector<Terrain*> out;
    for (Terrain* t : all_())
        if (t->shown()) out.push_back(t);
    return out;
}

Terrain* Terrain::activeTerrain() {
    auto all = activeTerrains();
    return all.empty() ? nullptr : all.front();
}

}  // namespace engine

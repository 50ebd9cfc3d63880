/*
 * Answers ground height queries, either straight from heightAt or from a grid of corner heights
 * sampled on first use and blended between corners. SampleHeight is the one place that calls
 * heightAt and makes its result usable, and filling the grid goes through it, so both paths share
 * the same limits. The grid is refilled when it is empty or the size has changed. Each terrain
 * also enters itself in a list of the current world, which the active terrain lookups filter.
 */
#include "platform/engine/terrain.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/engine/world.h"

namespace engine {
namespace {

// Clamps into [0, extent]; NaN (a broken position) goes to 0.
float Within(float v, float extent) {
    // std::clamp would let NaN through, and FromCache later casts the result to an int index.
    if (std::isnan(v)) return 0;
    // A negative extent is raised to 0, since std::clamp needs its bounds in order.
    return std::clamp(v, 0.0f, std::max(extent, 0.0f));
}

}  // namespace

std::vector<Terrain*>& Terrain::all_() {
    return World::Current().Get<detail::Registry<Terrain>>().all;
}

Terrain::Terrain() { all_().push_back(this); }

// Looks in the current world's list, so the terrain has to go while its own world is current.
Terrain::~Terrain() { std::erase(all_(), this); }

Vec3 Terrain::position() const { return transform().position(); }

bool Terrain::shown() const {
    return alive() && enabled && gameObject().activeInHierarchy() && !gameObject().destroying();
}

float Terrain::SampleHeight(Vec3 worldPos) const {
    if (!heightAt) return 0;
    Vec3 local = worldPos - position();
    float h = heightAt(Within(local.x, size.x), Within(local.z, size.z));
    // Infinity also counts as bad here, and reads as 0 rather than being clamped to the top.
    if (!std::isfinite(h)) {
        if (!reportedBadHeight_) {
            reportedBadHeight_ = true;
            Log::Error("terrain " + gameObject().Path() + ": height is not a number, using 0");
        }
        return 0;
    }
    return std::clamp(h, 0.0f, std::max(size.y, 0.0f));
}

void Terrain::HeightsChanged() { heights_.clear(); }

void Terrain::FillHeightCache() const {
    auto cells = [](float extent) {
        // Written as a negation so that NaN also ends up as one cell.
        if (!(extent > 0) || !std::isfinite(extent)) return 1;
        const float wanted = std::ceil(extent / kHeightCell);
        // Clamped before the cast to keep it in int range: 250.5 metres gives 251 cells, 5000
        // metres gives 1024 cells of about 4.9 metres.
        return static_cast<int>(std::clamp(wanted, 1.0f, static_cast<float>(kMaxHeightCells)));
    };
    cachedSize_ = size;
    cellsX_ = cells(size.x);
    cellsZ_ = cells(size.z);
    const float extentX = std::isfinite(size.x) ? std::max(size.x, 0.0f) : 0.0f;
    const float extentZ = std::isfinite(size.z) ? std::max(size.z, 0.0f) : 0.0f;
    // An extent of 0 gets scale 0, which avoids a division by zero and sends every point to the
    // first cell.
    perCellX_ = extentX > 0 ? static_cast<float>(cellsX_) / extentX : 0;
    perCellZ_ = extentZ > 0 ? static_cast<float>(cellsZ_) / extentZ : 0;
    // One more corner than cells each way: 1000 by 1000 cells need 1001 * 1001 = 1002001 heights.
    heights_.resize(static_cast<std::size_t>(cellsX_ + 1) * static_cast<std::size_t>(cellsZ_ + 1));
    const Vec3 corner = position();
    std::size_t i = 0;
    for (int z = 0; z <= cellsZ_; ++z) {
        const float lz = extentZ * static_cast<float>(z) / static_cast<float>(cellsZ_);
        for (int x = 0; x <= cellsX_; ++x) {
            const float lx = extentX * static_cast<float>(x) / static_cast<float>(cellsX_);
            // The corner is added because SampleHeight takes a world position and subtracts it
            // again.
            heights_[i++] = SampleHeight(corner + Vec3{lx, 0, lz});
        }
    }
}

bool Terrain::CacheFits() const {
    // Compared bit for bit, so that a broken (NaN) size does not resample on every call.
    return !heights_.empty() && std::memcmp(&cachedSize_, &size, sizeof size) == 0;
}

Terrain::HeightGrid Terrain::CachedGrid() const {
    // Four zeros serve the default grid of one cell, whose lookup reads two corners in each of two
    // rows; static, so the pointer outlives the call.
    static const float kFlat[4] = {0, 0, 0, 0};
    HeightGrid g;
    g.corner = position();
    g.size = size;
    if (!heightAt) {
        g.heights = kFlat;
        return g;
    }
    if (!CacheFits()) FillHeightCache();
    g.heights = heights_.data();
    g.cellsX = cellsX_;
    g.cellsZ = cellsZ_;
    g.perCellX = perCellX_;
    g.perCellZ = perCellZ_;
    return g;
}

float Terrain::FromCache(Vec3 worldPos) const {
    const Vec3 corner = position();
    // Cell coordinates, kept on the terrain like SampleHeight keeps points on it.
    const float u = Within(worldPos.x - corner.x, size.x) * perCellX_;
    const float v = Within(worldPos.z - corner.z, size.z) * perCellZ_;
    // On the far edge u equals cellsX_, so the last cell is used with fx = 1 and no read runs past
    // the row.
    const int i = std::min(static_cast<int>(u), cellsX_ - 1);
    const int j = std::min(static_cast<int>(v), cellsZ_ - 1);
    const float fx = u - static_cast<float>(i);
    const float fz = v - static_cast<float>(j);
    const std::size_t row = static_cast<std::size_t>(cellsX_ + 1);
    const float* at = heights_.data() + static_cast<std::size_t>(j) * row + i;
    // Blends along x on both rows, then along z: corners 2, 4 and 6, 8 with fx 0.5 and fz 0.25
    // give 3 and 7, then 4.
    const float near = at[0] + (at[1] - at[0]) * fx;
    const float far = at[row] + (at[row + 1] - at[row]) * fx;
    return near + (far - near) * fz;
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

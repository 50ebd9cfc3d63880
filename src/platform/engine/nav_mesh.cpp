#include "platform/engine/nav_mesh.h"

#include <DetourNavMeshBuilder.h>
#include <Recast.h>
#include <RecastAlloc.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>

#include "platform/engine/engine_state.h"
#include "platform/engine/log.h"
#include "platform/engine/nav_agent.h"
#include "platform/engine/nav_mesh_impl.h"
#include "platform/engine/terrain.h"
#include "platform/engine/time.h"

namespace engine {

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr unsigned short kWalkFlag = 1;
// Vertices of one polygon at most (Detour's limit).
constexpr int kVertsPerPoly = 6;
// How far from a start point the mesh is searched first, and the wider search after a miss.
constexpr float kStartReach = 2;

bool Finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

bool Usable(float v) { return std::isfinite(v) && v > 0; }

std::string Metres(float v) {
    std::ostringstream out;
    out << v;
    return out.str();
}

// Recast's own objects, freed by their own functions.
struct FreeCompact {
    void operator()(rcCompactHeightfield* p) const { rcFreeCompactHeightfield(p); }
};
struct FreeContours {
    void operator()(rcContourSet* p) const { rcFreeContourSet(p); }
};
struct FreePolyMesh {
    void operator()(rcPolyMesh* p) const { rcFreePolyMesh(p); }
};

// Counter-clockwise seen from above (+y), as Recast wants polygons.
void OutlineBox(const Transform& t, Vec3 center, Vec3 size, std::vector<Vec3>& out) {
    const Vec3 scale = t.lossyScale();
    const Vec3 half{std::fabs(size.x * scale.x) / 2, 0, std::fabs(size.z * scale.z) / 2};
    const Vec3 mid = t.TransformPoint(center);
    // The heading: the forward axis on the ground.
    Vec3 f = t.rotation() * Vec3::forward();
    float len = std::sqrt(f.x * f.x + f.z * f.z);
    float fx = len > 1e-4f ? f.x / len : 0;
    float fz = len > 1e-4f ? f.z / len : 1;
    // Right of forward on the ground is (fz, -fx).
    const float rx = fz, rz = -fx;
    const float corners[4][2] = {{-1, -1}, {-1, 1}, {1, 1}, {1, -1}};
    for (const auto& c : corners)
        out.push_back({mid.x + rx * half.x * c[0] + fx * half.z * c[1], mid.y,
                       mid.z + rz * half.x * c[0] + fz * half.z * c[1]});
}

}  // namespace

// ---- NavMeshPath ----

float NavMeshPath::length() const {
    float sum = 0;
    for (std::size_t i = 1; i < corners.size(); ++i) {
        const float dx = corners[i].x - corners[i - 1].x;
        const float dz = corners[i].z - corners[i - 1].z;
        sum += std::sqrt(dx * dx + dz * dz);
    }
    return sum;
}

// ---- NavMeshObstacle ----

NavMeshObstacle::NavMeshObstacle() { detail::W().navObstacles.push_back(this); }

NavMeshObstacle::~NavMeshObstacle() { std::erase(detail::W().navObstacles, this); }

bool NavMeshObstacle::blocking() const {
    const GameObject& g = gameObject();
    return alive() && enabled && g.activeInHierarchy() && !g.destroying() &&
           !g.CompareTag("Foliage");
}

NavMeshObstacle::Footprint NavMeshObstacle::footprint() const {
    Footprint f;
    const Transform& t = transform();
    const Vec3 scale = t.lossyScale();
    const Vec3 mid = t.TransformPoint(center);
    if (shape == Shape::Box) {
        OutlineBox(t, center, size, f.outline);
        const float half = std::fabs(size.y * scale.y) / 2;
        f.bottom = mid.y - half;
        f.top = mid.y + half;
    } else {
        const float r = std::fabs(radius) * std::max(std::fabs(scale.x), std::fabs(scale.z));
        // An octagon round the circle, so that the cylinder is never cut short.
        const float reach = r / std::cos(kPi / 8);
        for (int i = 0; i < 8; ++i) {
            const float a = -static_cast<float>(i) * kPi / 4 + kPi / 8;
            f.outline.push_back({mid.x + reach * std::cos(a), mid.y, mid.z + reach * std::sin(a)});
        }
        const float half = std::fabs(height * scale.y) / 2;
        f.bottom = mid.y - half;
        f.top = mid.y + half;
    }
    // Recast wants them counter-clockwise seen from above; the box corners above may run the
    // other way when the object is mirrored.
    float area = 0;
    for (std::size_t i = 0; i < f.outline.size(); ++i) {
        const Vec3& a = f.outline[i];
        const Vec3& b = f.outline[(i + 1) % f.outline.size()];
        area += a.x * b.z - b.x * a.z;
    }
    if (area > 0) std::reverse(f.outline.begin(), f.outline.end());
    f.min = f.max = f.outline.front();
    for (const Vec3& p : f.outline) {
        f.min = {std::min(f.min.x, p.x), f.bottom, std::min(f.min.z, p.z)};
        f.max = {std::max(f.max.x, p.x), f.top, std::max(f.max.z, p.z)};
    }
    return f;
}

void NavMeshObstacle::OnEnable() { Changed(); }

void NavMeshObstacle::OnDisable() { Changed(); }

void NavMeshObstacle::Changed() {
    // Where it was built in, and where it stands now (if it counts now): both need new tiles.
    std::vector<std::pair<Vec3, Vec3>> areas;
    if (built_) areas.emplace_back(builtMin_, builtMax_);
    if (blocking()) {
        Footprint f = footprint();
        if (Finite(f.min) && Finite(f.max)) areas.emplace_back(f.min, f.max);
    }
    for (NavMeshSurface* s : detail::W().navSurfaces)
        for (const auto& [lo, hi] : areas) s->ObstacleChanged(lo, hi);
}

// ---- NavMeshSurface: lifetime ----

NavMeshSurface::Impl::Impl()
    : mesh(dtAllocNavMesh()),
      query(dtAllocNavMeshQuery()),
      polys(kMaxPathPolys),
      straight(3 * (kMaxPathPolys + 1)),
      straightFlags(kMaxPathPolys + 1),
      straightRefs(kMaxPathPolys + 1) {
    filter.setIncludeFlags(kWalkFlag);
    filter.setExcludeFlags(0);
}

NavMeshSurface::Impl::~Impl() {
    dtFreeNavMeshQuery(query);
    dtFreeNavMesh(mesh);
}

NavMeshSurface::NavMeshSurface() : impl_(std::make_unique<Impl>()) {
    detail::W().navSurfaces.push_back(this);
}

// Agents still listed walk on without it: their reference to it reads as empty from the moment
// it is destroyed (they may be gone already, so they are not touched here).
NavMeshSurface::~NavMeshSurface() { std::erase(detail::W().navSurfaces, this); }

void NavMeshSurface::Awake() {}

bool NavMeshSurface::built() const { return impl_->built; }
bool NavMeshSurface::hasMesh() const { return impl_->hasMesh; }
int NavMeshSurface::tileCount() const { return impl_->tilesX * impl_->tilesZ; }
int NavMeshSurface::polygonCount() const { return impl_->polygons; }
float NavMeshSurface::builtCellSize() const { return impl_->cell; }

std::size_t NavMeshSurface::agentCount() const {
    std::size_t n = 0;
    for (NavMeshAgent* a : impl_->agents)
        if (a) ++n;
    return n;
}

Terrain* NavMeshSurface::terrain() const {
    Terrain* t = GetComponent<Terrain>();
    return t && t->shown() ? t : nullptr;
}

bool NavMeshSurface::Covers(float x, float z) const {
    if (const Terrain* t = terrain()) {
        const Vec3 at = t->position();
        return x >= at.x && x <= at.x + t->size.x && z >= at.z && z <= at.z + t->size.z;
    }
    const Vec3 at = transform().position();
    return std::fabs(x - at.x) <= size.x / 2 && std::fabs(z - at.z) <= size.z / 2;
}

float NavMeshSurface::GroundHeight(float x, float z) const {
    if (const Terrain* t = terrain()) return t->position().y + t->CachedHeight({x, 0, z});
    return transform().position().y;
}

NavMeshSurface* NavMeshSurface::At(Vec3 point) {
    for (NavMeshSurface* s : detail::W().navSurfaces)
        if (s->alive() && s->enabled && s->gameObject().activeInHierarchy() &&
            !s->gameObject().destroying() && s->Covers(point.x, point.z))
            return s;
    return nullptr;
}

void NavMeshSurface::Join(NavMeshAgent* agent) { impl_->agents.push_back(agent); }

void NavMeshSurface::Leave(NavMeshAgent* agent) {
    for (NavMeshAgent*& a : impl_->agents)
        if (a == agent) {
            a = nullptr;
            impl_->gaps = true;
        }
}

// ---- building ----

namespace {

// One tile's build. The ground is a height field, so the cells an agent's centre may stand on
// are found on a plain grid first: ground no steeper than the agent walks, not under an
// obstacle, and at least the agent's radius from any place it cannot stand or step to. Those
// cells become Recast's open spans, which Recast splits into regions, traces and turns into the
// tile's polygons. (Recast alone would rasterise the ground into solid columns and find the same
// spans again, then mark and erode them span by span; on one layer of ground this is the same
// result at a fraction of the cost.)
class TileBuilder {
public:
    TileBuilder(const NavMeshSurface& surface, NavMeshSurface::Impl& m,
                const std::vector<NavMeshObstacle::Footprint>& obstacles)
        : surface_(surface), m_(m), obstacles_(obstacles) {}

    // Builds tile (tx, tz) into the mesh and the walkable map; the polygons it added.
    int Build(int tx, int tz) {
        border_ = m_.walkableRadius + 3;
        side_ = NavMeshSurface::kTileCells + 2 * border_;
        const float cs = m_.cell;
        const float tileWidth = NavMeshSurface::kTileCells * cs;
        lo_[0] =
            m_.origin[0] + static_cast<float>(tx) * tileWidth - static_cast<float>(border_) * cs;
        lo_[1] = m_.origin[1];
        lo_[2] =
            m_.origin[2] + static_cast<float>(tz) * tileWidth - static_cast<float>(border_) * cs;
        hi_[0] = lo_[0] + static_cast<float>(side_) * cs;
        hi_[1] = m_.groundHigh + surface_.agentHeight + 2;
        hi_[2] = lo_[2] + static_cast<float>(side_) * cs;

        SampleGround();
        CutObstacles();
        KeepClear();
        MarkWalkable(tx, tz);

        std::unique_ptr<rcCompactHeightfield, FreeCompact> open(rcAllocCompactHeightfield());
        if (!open || !OpenSpans(*open)) return Fail("out of memory for the ground");
        if (open->spanCount == 0) return 0;  // nothing walkable here
        if (!rcBuildRegionsMonotone(&ctx_, *open, border_, kMinRegion * kMinRegion,
                                    kMergeRegion * kMergeRegion))
            return Fail("could not split the ground into regions");
        std::unique_ptr<rcContourSet, FreeContours> contours(rcAllocContourSet());
        const int edge = std::max(1, static_cast<int>(kEdgeLength / cs));
        if (!contours || !rcBuildContours(&ctx_, *open, kEdgeError, edge, *contours))
            return Fail("could not trace the regions' edges");
        std::unique_ptr<rcPolyMesh, FreePolyMesh> poly(rcAllocPolyMesh());
        if (!poly || !rcBuildPolyMesh(&ctx_, *contours, kVertsPerPoly, *poly))
            return Fail("could not make polygons");
        if (poly->npolys == 0) return 0;
        // No detail heights: agents take their height from the ground itself, and Detour makes
        // do with the polygons' own.
        for (int i = 0; i < poly->npolys; ++i) poly->flags[i] = kWalkFlag;

        dtNavMeshCreateParams p{};
        p.verts = poly->verts;
        p.vertCount = poly->nverts;
        p.polys = poly->polys;
        p.polyAreas = poly->areas;
        p.polyFlags = poly->flags;
        p.polyCount = poly->npolys;
        p.nvp = poly->nvp;
        p.walkableHeight = surface_.agentHeight;
        p.walkableRadius = surface_.agentRadius;
        p.walkableClimb = surface_.agentClimb;
        p.tileX = tx;
        p.tileY = tz;
        p.tileLayer = 0;
        rcVcopy(p.bmin, poly->bmin);
        rcVcopy(p.bmax, poly->bmax);
        p.cs = cs;
        p.ch = m_.cellHeight;
        p.buildBvTree = true;
        unsigned char* data = nullptr;
        int bytes = 0;
        if (!dtCreateNavMeshData(&p, &data, &bytes)) return Fail("could not pack the tile");
        if (dtStatusFailed(m_.mesh->addTile(data, bytes, DT_TILE_FREE_DATA, 0, nullptr))) {
            dtFree(data);
            return Fail("could not add the tile");
        }
        return poly->npolys;
    }

private:
    // Regions smaller than this many cells a side are dropped; ones up to the merge size are
    // joined to a neighbour.
    static constexpr int kMinRegion = 4;
    static constexpr int kMergeRegion = 20;
    static constexpr float kEdgeError = 1.3f;  // cells a traced edge may stray
    static constexpr float kEdgeLength = 12;   // metres of one polygon edge at most
    static constexpr int kNone = -1;           // a cell with nowhere to stand

    int Fail(const char* what) {
        Log::Error("navigation mesh " + surface_.gameObject().Path() + ": " + what);
        return 0;
    }

    std::size_t Cell(int x, int z) const { return static_cast<std::size_t>(z) * side_ + x; }
    float CentreX(int x) const { return lo_[0] + (static_cast<float>(x) + 0.5f) * m_.cell; }
    float CentreZ(int z) const { return lo_[2] + (static_cast<float>(z) + 0.5f) * m_.cell; }

    // The ground's height in cell steps above the grid's base, where the ground covers a cell
    // and is no steeper than the agent walks (the slope over two cells each way).
    void SampleGround() {
        const std::size_t cells = static_cast<std::size_t>(side_) * side_;
        const Terrain* terrain = surface_.terrain();
        const Vec3 corner = terrain ? terrain->position() : Vec3{};
        heights_.assign(cells, NAN);
        for (int z = 0; z < side_; ++z) {
            const float wz = CentreZ(z);
            if (wz < m_.groundFrom[1] || wz > m_.groundTo[1]) continue;
            for (int x = 0; x < side_; ++x) {
                const float wx = CentreX(x);
                if (wx < m_.groundFrom[0] || wx > m_.groundTo[0]) continue;
                heights_[Cell(x, z)] =
                    terrain ? corner.y + terrain->CachedHeight({wx, 0, wz}) : m_.groundLow;
            }
        }
        const float slope = std::clamp(surface_.agentSlope, 0.0f, 89.9f);
        const float steepest = std::tan(slope * kPi / 180) * 2 * m_.cell;
        auto at = [&](int x, int z, float fallback) {
            if (x < 0 || z < 0 || x >= side_ || z >= side_) return fallback;
            const float h = heights_[Cell(x, z)];
            return std::isnan(h) ? fallback : h;
        };
        level_.assign(cells, kNone);
        for (int z = 0; z < side_; ++z)
            for (int x = 0; x < side_; ++x) {
                const float h = heights_[Cell(x, z)];
                if (std::isnan(h)) continue;
                const float dx = at(x + 1, z, h) - at(x - 1, z, h);
                const float dz = at(x, z + 1, h) - at(x, z - 1, h);
                if (dx * dx + dz * dz > steepest * steepest) continue;
                level_[Cell(x, z)] = static_cast<int>(
                    std::clamp(std::ceil((h - lo_[1]) / m_.cellHeight), 0.0f, 65535.0f));
            }
    }

    // No standing under an obstacle, nor with less headroom than the agent needs below one.
    // Outlines are widened by half a cell, as cells are tested at their centres.
    void CutObstacles() {
        const float widen = m_.cell / 2;
        for (const NavMeshObstacle::Footprint& f : obstacles_) {
            if (f.max.x + widen < lo_[0] || f.min.x - widen > hi_[0] || f.max.z + widen < lo_[2] ||
                f.min.z - widen > hi_[2])
                continue;
            const std::size_t n = f.outline.size();
            // Each edge as a line: inside is where every edge's value is at most `widen`.
            edges_.clear();
            float turn = 0;
            for (std::size_t i = 0; i < n; ++i) {
                const Vec3& a = f.outline[i];
                const Vec3& b = f.outline[(i + 1) % n];
                turn += a.x * b.z - b.x * a.z;
            }
            const float sign = turn > 0 ? 1.0f : -1.0f;  // outward normals
            for (std::size_t i = 0; i < n; ++i) {
                const Vec3& a = f.outline[i];
                const Vec3& b = f.outline[(i + 1) % n];
                float nx = sign * (b.z - a.z), nz = sign * -(b.x - a.x);
                const float len = std::sqrt(nx * nx + nz * nz);
                if (len < 1e-6f) continue;
                nx /= len;
                nz /= len;
                edges_.push_back({nx, nz, nx * a.x + nz * a.z + widen});
            }
            const int x0 =
                std::max(0, static_cast<int>(std::floor((f.min.x - widen - lo_[0]) / m_.cell)));
            const int x1 = std::min(
                side_ - 1, static_cast<int>(std::floor((f.max.x + widen - lo_[0]) / m_.cell)));
            const int z0 =
                std::max(0, static_cast<int>(std::floor((f.min.z - widen - lo_[2]) / m_.cell)));
            const int z1 = std::min(
                side_ - 1, static_cast<int>(std::floor((f.max.z + widen - lo_[2]) / m_.cell)));
            const float low = f.bottom - surface_.agentHeight;
            for (int z = z0; z <= z1; ++z)
                for (int x = x0; x <= x1; ++x) {
                    const std::size_t c = Cell(x, z);
                    if (level_[c] == kNone) continue;
                    const float h = heights_[c];
                    if (h < low || h > f.top) continue;
                    const float px = CentreX(x), pz = CentreZ(z);
                    bool inside = true;
                    for (const Edge& e : edges_)
                        if (e.nx * px + e.nz * pz > e.d) {
                            inside = false;
                            break;
                        }
                    if (inside) level_[c] = kNone;
                }
        }
    }

    // Takes away every cell nearer than the agent's radius to one it cannot stand on or step to:
    // Recast's own erosion on the grid. Cells at the edge of where it can stand are 0 away;
    // distances grow by 2 a cell straight and 3 a cell diagonally; cells under twice the radius
    // in cells go.
    void KeepClear() {
        const std::size_t cells = static_cast<std::size_t>(side_) * side_;
        dist_.assign(cells, 0);
        auto joined = [&](int x, int z, int nx, int nz) {
            if (nx < 0 || nz < 0 || nx >= side_ || nz >= side_) return false;
            const int a = level_[Cell(x, z)];
            const int b = level_[Cell(nx, nz)];
            return b != kNone && std::abs(a - b) <= m_.walkableClimb;
        };
        constexpr int dx4[4] = {-1, 0, 1, 0};
        constexpr int dz4[4] = {0, 1, 0, -1};
        for (int z = 0; z < side_; ++z)
            for (int x = 0; x < side_; ++x) {
                if (level_[Cell(x, z)] == kNone) continue;
                bool edge = false;
                for (int d = 0; d < 4 && !edge; ++d) edge = !joined(x, z, x + dx4[d], z + dz4[d]);
                dist_[Cell(x, z)] = edge ? 0 : 0xffff;
            }
        const int keep = 2 * m_.walkableRadius;
        if (keep <= 2) {
            // A radius of one cell: only the edge cells go, and no distance is needed.
            for (std::size_t c = 0; c < cells; ++c)
                if (level_[c] != kNone && dist_[c] < keep) level_[c] = kNone;
            return;
        }
        auto relax = [&](int x, int z, int nx, int nz, int cost) {
            if (nx < 0 || nz < 0 || nx >= side_ || nz >= side_) return;
            const std::size_t n = Cell(nx, nz);
            if (level_[n] == kNone) return;
            std::uint16_t& here = dist_[Cell(x, z)];
            here = static_cast<std::uint16_t>(std::min<int>(here, dist_[n] + cost));
        };
        for (int z = 0; z < side_; ++z)
            for (int x = 0; x < side_; ++x) {
                if (level_[Cell(x, z)] == kNone) continue;
                relax(x, z, x - 1, z, 2);
                relax(x, z, x, z - 1, 2);
                relax(x, z, x - 1, z - 1, 3);
                relax(x, z, x + 1, z - 1, 3);
            }
        for (int z = side_ - 1; z >= 0; --z)
            for (int x = side_ - 1; x >= 0; --x) {
                if (level_[Cell(x, z)] == kNone) continue;
                relax(x, z, x + 1, z, 2);
                relax(x, z, x, z + 1, 2);
                relax(x, z, x + 1, z + 1, 3);
                relax(x, z, x - 1, z + 1, 3);
            }
        for (std::size_t c = 0; c < cells; ++c)
            if (level_[c] != kNone && dist_[c] < keep) level_[c] = kNone;
    }

    // Copies where an agent's centre may stand (the tile without its border) into the map.
    void MarkWalkable(int tx, int tz) {
        for (int z = 0; z < NavMeshSurface::kTileCells; ++z) {
            const int gz = tz * NavMeshSurface::kTileCells + z;
            if (gz >= m_.cellsZ) break;
            for (int x = 0; x < NavMeshSurface::kTileCells; ++x) {
                const int gx = tx * NavMeshSurface::kTileCells + x;
                if (gx >= m_.cellsX) break;
                m_.walkable[static_cast<std::size_t>(gz) * m_.cellsX + gx] =
                    level_[Cell(x + border_, z + border_)] != kNone ? 1 : 0;
            }
        }
    }

    // One open span a standing cell, joined to each neighbour within the agent's climb.
    bool OpenSpans(rcCompactHeightfield& open) {
        const std::size_t cells = static_cast<std::size_t>(side_) * side_;
        int spans = 0;
        for (int l : level_) spans += l != kNone;
        const std::size_t room = static_cast<std::size_t>(std::max(spans, 1));
        open.width = side_;
        open.height = side_;
        open.spanCount = spans;
        open.walkableHeight = m_.walkableHeight;
        open.walkableClimb = m_.walkableClimb;
        open.maxRegions = 0;
        rcVcopy(open.bmin, lo_);
        rcVcopy(open.bmax, hi_);
        open.bmax[1] += static_cast<float>(m_.walkableHeight) * m_.cellHeight;
        open.cs = m_.cell;
        open.ch = m_.cellHeight;
        open.cells =
            static_cast<rcCompactCell*>(rcAlloc(sizeof(rcCompactCell) * cells, RC_ALLOC_PERM));
        open.spans =
            static_cast<rcCompactSpan*>(rcAlloc(sizeof(rcCompactSpan) * room, RC_ALLOC_PERM));
        open.areas = static_cast<unsigned char*>(rcAlloc(room, RC_ALLOC_PERM));
        if (!open.cells || !open.spans || !open.areas) return false;
        std::memset(open.cells, 0, sizeof(rcCompactCell) * cells);
        std::memset(open.spans, 0, sizeof(rcCompactSpan) * room);
        std::memset(open.areas, RC_WALKABLE_AREA, room);
        index_.assign(cells, kNone);
        int next = 0;
        for (std::size_t c = 0; c < cells; ++c) {
            if (level_[c] == kNone) continue;
            open.cells[c].index = static_cast<unsigned>(next);
            open.cells[c].count = 1;
            open.spans[next].y = static_cast<unsigned short>(level_[c]);
            open.spans[next].h = 0xff;  // open sky above
            index_[c] = next++;
        }
        for (int z = 0; z < side_; ++z)
            for (int x = 0; x < side_; ++x) {
                const int here = index_[Cell(x, z)];
                if (here == kNone) continue;
                rcCompactSpan& s = open.spans[here];
                for (int dir = 0; dir < 4; ++dir) {
                    const int nx = x + rcGetDirOffsetX(dir);
                    const int nz = z + rcGetDirOffsetY(dir);
                    int con = RC_NOT_CONNECTED;
                    if (nx >= 0 && nz >= 0 && nx < side_ && nz < side_) {
                        const std::size_t n = Cell(nx, nz);
                        if (index_[n] != kNone &&
                            std::abs(level_[n] - static_cast<int>(s.y)) <= m_.walkableClimb)
                            con = 0;
                    }
                    rcSetCon(s, dir, con);
                }
            }
        return true;
    }

    struct Edge {
        float nx, nz, d;
    };

    const NavMeshSurface& surface_;
    NavMeshSurface::Impl& m_;
    const std::vector<NavMeshObstacle::Footprint>& obstacles_;
    rcContext ctx_{false};
    int border_ = 0;
    int side_ = 0;
    float lo_[3] = {0, 0, 0};
    float hi_[3] = {0, 0, 0};
    std::vector<float> heights_;
    std::vector<int> level_;  // the ground's height in cell steps where one may stand, else kNone
    std::vector<int> index_;  // the open span of each cell, else kNone
    std::vector<std::uint16_t> dist_;
    std::vector<Edge> edges_;
};

}  // namespace

std::vector<NavMeshObstacle::Footprint> NavMeshSurface::BlockingFootprints() {
    std::vector<NavMeshObstacle::Footprint> out;
    for (NavMeshObstacle* o : detail::W().navObstacles) {
        if (!o->blocking()) continue;
        NavMeshObstacle::Footprint f = o->footprint();
        if (!Finite(f.min) || !Finite(f.max)) {
            Log::Error("navigation mesh: obstacle on " + o->gameObject().Path() +
                       " has an invalid position or size; left out");
            continue;
        }
        o->built_ = true;
        o->builtMin_ = f.min;
        o->builtMax_ = f.max;
        out.push_back(std::move(f));
    }
    return out;
}

bool NavMeshSurface::Build() {
    Impl& m = *impl_;
    if (m.built) return m.hasMesh;
    m.built = true;
    const std::string name = "navigation mesh " + gameObject().Path();

    // The ground's footprint and heights.
    Vec3 corner;
    Vec3 extent;
    if (const Terrain* t = terrain()) {
        corner = t->position();
        extent = t->size;
        m.groundLow = corner.y;
        m.groundHigh = corner.y + std::max(0.0f, t->size.y);
    } else {
        const Vec3 at = transform().position();
        corner = {at.x - size.x / 2, at.y, at.z - size.z / 2};
        extent = size;
        m.groundLow = m.groundHigh = at.y;
    }
    if (!Finite(corner) || !Usable(extent.x) || !Usable(extent.z) || !std::isfinite(m.groundHigh)) {
        Log::Error(name + ": the ground has no usable extent; agents walk in straight lines");
        return false;
    }
    if (!Usable(agentRadius) || !Usable(agentHeight) || !std::isfinite(agentClimb) ||
        agentClimb < 0 || !std::isfinite(agentSlope)) {
        Log::Error(name + ": the agent's radius, height, climb or slope is not valid; agents " +
                   "walk in straight lines");
        return false;
    }
    const float wanted = Usable(cellSize) ? cellSize : 0.5f;
    m.cell = std::max(wanted, std::max(extent.x, extent.z) / kMaxCells);
    m.cellHeight = Usable(cellHeight) ? cellHeight : 0.1f;
    m.cellsX = static_cast<int>(std::ceil(extent.x / m.cell));
    m.cellsZ = static_cast<int>(std::ceil(extent.z / m.cell));
    m.tilesX = (m.cellsX + kTileCells - 1) / kTileCells;
    m.tilesZ = (m.cellsZ + kTileCells - 1) / kTileCells;
    m.groundFrom[0] = corner.x;
    m.groundFrom[1] = corner.z;
    m.groundTo[0] = corner.x + extent.x;
    m.groundTo[1] = corner.z + extent.z;
    m.origin[0] = corner.x;
    m.origin[1] = m.groundLow - 1;
    m.origin[2] = corner.z;
    m.walkableHeight = static_cast<int>(std::ceil(agentHeight / m.cellHeight));
    m.walkableClimb = static_cast<int>(std::floor(agentClimb / m.cellHeight));
    m.walkableRadius = static_cast<int>(std::ceil(agentRadius / m.cell));

    const int tiles = m.tilesX * m.tilesZ;
    int tileBits = 1;
    while ((1 << tileBits) < tiles) ++tileBits;
    dtNavMeshParams params{};
    params.orig[0] = m.origin[0];
    params.orig[1] = m.origin[1];
    params.orig[2] = m.origin[2];
    params.tileWidth = params.tileHeight = kTileCells * m.cell;
    params.maxTiles = tiles;
    params.maxPolys = 1 << std::min(22 - tileBits, 16);
    if (dtStatusFailed(m.mesh->init(&params)) ||
        dtStatusFailed(m.query->init(m.mesh, kSearchNodes))) {
        Log::Error(name + ": could not set up the mesh; agents walk in straight lines");
        return false;
    }
    m.walkable.assign(static_cast<std::size_t>(m.cellsX) * m.cellsZ, 0);
    m.dirty.assign(static_cast<std::size_t>(tiles), 0);

    const std::vector<NavMeshObstacle::Footprint> obstacles = BlockingFootprints();
    TileBuilder builder(*this, m, obstacles);
    for (int tz = 0; tz < m.tilesZ; ++tz)
        for (int tx = 0; tx < m.tilesX; ++tx) m.polygons += builder.Build(tx, tz);
    m.hasMesh = m.polygons > 0;
    Log::Debug(name + ": " + std::to_string(tiles) + " tiles of " + Metres(kTileCells * m.cell) +
               " m, " + std::to_string(m.polygons) + " polygons, " +
               std::to_string(obstacles.size()) + " obstacles, cells of " + Metres(m.cell) + " m");
    if (!m.hasMesh) Log::Error(name + ": no ground to walk on; agents walk in straight lines");
    return m.hasMesh;
}

void NavMeshSurface::ObstacleChanged(Vec3 lo, Vec3 hi) {
    Impl& m = *impl_;
    if (!m.built || m.tilesX == 0) return;
    const float tile = kTileCells * m.cell;
    // The tiles whose border reaches the obstacle: a tile sees a few cells past its edge.
    const float reach = static_cast<float>(m.walkableRadius + 3) * m.cell;
    auto index = [&](float v, float origin, int count) {
        return std::clamp(static_cast<int>(std::floor((v - origin) / tile)), 0, count - 1);
    };
    const int x0 = index(lo.x - reach, m.origin[0], m.tilesX);
    const int x1 = index(hi.x + reach, m.origin[0], m.tilesX);
    const int z0 = index(lo.z - reach, m.origin[2], m.tilesZ);
    const int z1 = index(hi.z + reach, m.origin[2], m.tilesZ);
    for (int z = z0; z <= z1; ++z)
        for (int x = x0; x <= x1; ++x) m.dirty[static_cast<std::size_t>(z) * m.tilesX + x] = 1;
    m.anyDirty = true;
}

void NavMeshSurface::Update() {
    if (!impl_->built) Build();
    Impl& m = *impl_;
    if (m.anyDirty) {
        m.anyDirty = false;
        const std::vector<NavMeshObstacle::Footprint> obstacles = BlockingFootprints();
        TileBuilder builder(*this, m, obstacles);
        for (int tz = 0; tz < m.tilesZ; ++tz)
            for (int tx = 0; tx < m.tilesX; ++tx) {
                std::uint8_t& d = m.dirty[static_cast<std::size_t>(tz) * m.tilesX + tx];
                if (!d) continue;
                d = 0;
                if (const dtMeshTile* old = m.mesh->getTileAt(tx, tz, 0)) {
                    m.polygons -= old->header->polyCount;
                    m.mesh->removeTile(m.mesh->getTileRef(old), nullptr, nullptr);
                }
                m.polygons += builder.Build(tx, tz);
            }
        m.hasMesh = m.polygons > 0;
        ++m.version;
    }
    StepAgents(Time::deltaTime());
}

// ---- queries ----

namespace {

// The nearest polygon to `p` within `reach` metres on x/z; its nearest point goes to `out`.
dtPolyRef Nearest(const NavMeshSurface& s, const NavMeshSurface::Impl& m, Vec3 p, float reach,
                  Vec3& out) {
    const float y =
        s.Covers(p.x, p.z) ? s.GroundHeight(p.x, p.z) : std::clamp(p.y, m.groundLow, m.groundHigh);
    const float center[3] = {p.x, y, p.z};
    const float half[3] = {reach, (m.groundHigh - m.groundLow) + s.agentHeight + 1, reach};
    dtPolyRef ref = 0;
    float at[3];
    if (dtStatusFailed(m.query->findNearestPoly(center, half, &m.filter, &ref, at)) || !ref)
        return 0;
    out = {at[0], at[1], at[2]};
    return ref;
}

float Flat(Vec3 a, Vec3 b) {
    const float dx = b.x - a.x, dz = b.z - a.z;
    return std::sqrt(dx * dx + dz * dz);
}

}  // namespace

bool NavMeshSurface::SamplePosition(Vec3 point, float maxDistance, Vec3& onMesh) {
    if (!Finite(point) || !(maxDistance >= 0) || !Build()) return false;
    Vec3 at;
    if (!Nearest(*this, *impl_, point, std::min(maxDistance, 1e6f), at)) return false;
    if (Flat(at, point) > maxDistance) return false;
    if (Covers(at.x, at.z)) at.y = GroundHeight(at.x, at.z);
    onMesh = at;
    return true;
}

NavMeshPath NavMeshSurface::CalculatePath(Vec3 from, Vec3 to) {
    NavMeshPath path;
    if (!Finite(from) || !Finite(to) || !Build()) return path;
    Impl& m = *impl_;
    Vec3 start, end;
    dtPolyRef startRef = Nearest(*this, m, from, kStartReach, start);
    if (!startRef) startRef = Nearest(*this, m, from, kGoalReach, start);
    dtPolyRef endRef = Nearest(*this, m, to, kStartReach, end);
    if (!endRef) endRef = Nearest(*this, m, to, kGoalReach, end);
    if (!startRef || !endRef) return path;

    const float a[3] = {start.x, start.y, start.z};
    float b[3] = {end.x, end.y, end.z};
    int count = 0;
    const dtStatus found =
        m.query->findPath(startRef, endRef, a, b, &m.filter, m.polys.data(), &count, kMaxPathPolys);
    if (dtStatusFailed(found) || count == 0) return path;
    bool partial = false;
    if (m.polys[static_cast<std::size_t>(count - 1)] != endRef) {
        // Short of the goal: the search ran out of room (walk on and plan again), or nothing
        // joins the two (the goal cannot be reached).
        if (!dtStatusDetail(found, DT_OUT_OF_NODES) && !dtStatusDetail(found, DT_BUFFER_TOO_SMALL))
            return path;
        partial = true;
        float closest[3];
        m.query->closestPointOnPoly(m.polys[static_cast<std::size_t>(count - 1)], b, closest,
                                    nullptr);
        rcVcopy(b, closest);
    }
    int corners = 0;
    const dtStatus pulled = m.query->findStraightPath(
        a, b, m.polys.data(), count, m.straight.data(), m.straightFlags.data(),
        m.straightRefs.data(), &corners, kMaxPathPolys + 1);
    if (dtStatusFailed(pulled) || corners == 0) return path;
    if (dtStatusDetail(pulled, DT_BUFFER_TOO_SMALL)) partial = true;
    path.corners.reserve(static_cast<std::size_t>(corners));
    for (int i = 0; i < corners; ++i) {
        const float* c = &m.straight[static_cast<std::size_t>(3 * i)];
        Vec3 p{c[0], c[1], c[2]};
        if (Covers(p.x, p.z)) p.y = GroundHeight(p.x, p.z);
        path.corners.push_back(p);
    }
    path.status = partial ? NavMeshPath::Status::Partial : NavMeshPath::Status::Complete;
    return path;
}

bool NavMeshSurface::Walkable(float x, float z) const {
    const Impl& m = *impl_;
    if (!m.hasMesh) return false;
    const float u = (x - m.origin[0]) / m.cell;
    const float v = (z - m.origin[2]) / m.cell;
    if (!(u >= 0 && v >= 0 && u < static_cast<float>(m.cellsX) && v < static_cast<float>(m.cellsZ)))
        return false;
    return m.walkable[static_cast<std::size_t>(v) * m.cellsX + static_cast<std::size_t>(u)] != 0;
}

}  // namespace engine

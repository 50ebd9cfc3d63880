// The agents of one navigation surface, moved together once a frame: each walks its path corner
// to corner, steers round the others it would run into, and overlapping discs are pushed apart.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <sstream>
#include <string>

#include "platform/engine/log.h"
#include "platform/engine/nav_agent.h"
#include "platform/engine/nav_mesh.h"
#include "platform/engine/nav_mesh_impl.h"
#include "platform/engine/terrain.h"

namespace engine {

namespace {

constexpr float kArrived = 1e-4f;
// Steering: how far ahead (seconds, and metres at most) an agent looks for others in its way,
// the room it leaves between two discs when passing, and how hard it turns aside.
constexpr float kLookAheadTime = 1.5f;
constexpr float kLookAheadMost = 8;
constexpr float kPassingGap = 0.15f;
constexpr float kSteerGain = 2;
constexpr float kSteerMost = 1.5f;
// Passes of pushing overlapping agents apart in one step, at most: a crowd jammed in a ring
// needs many, one walking past another one or two.
constexpr int kSeparationPasses = 64;
// Pushed this much further apart than touching, so that pushes of neighbours do not leave them
// overlapping again.
constexpr float kSeparationSlop = 0.005f;
// How much further than it needs an agent looks round itself, so that it can skip looking
// while nobody can have come that far (metres).
constexpr float kClearMargin = 4;
// Seconds without getting nearer the next corner before a path is planned again.
constexpr float kStuckSeconds = 1;

// How many agents ahead memory is asked for.
constexpr int kAhead = 8;

// Asks for the two cache lines from `at` on before they are read; a null pointer is fine.
template <class T>
void Prefetch(const T* object) {
    if (!object) return;
    const char* at = reinterpret_cast<const char*>(object);
    __builtin_prefetch(at);
    __builtin_prefetch(at + 64);
}

float Flat(float ax, float az, float bx, float bz) {
    const float dx = bx - ax, dz = bz - az;
    return std::sqrt(dx * dx + dz * dz);
}

std::int64_t CellIndex(float v, float cell) {
    const float c = std::floor(v / cell);
    return static_cast<std::int64_t>(std::clamp(c, -1e9f, 1e9f));
}

std::string PointText(Vec3 v) {
    std::ostringstream out;
    out << "(" << v.x << ", " << v.y << ", " << v.z << ")";
    return out.str();
}

std::uint64_t CellKey(std::int64_t x, std::int64_t z) {
    return static_cast<std::uint64_t>(x) * 0x9E3779B97F4A7C15ull ^
           static_cast<std::uint64_t>(z) * 0xC2B2AE3D27D4EB4Full;
}

}  // namespace

bool NavMeshSurface::Plan(NavMeshAgent& a) {
    const Vec3 from = a.transform().position();
    NavMeshPath path = CalculatePath(from, a.target_);
    // A search that ran out of room again at the same place gets no nearer: the goal is out
    // of reach.
    const bool repeated =
        path.status == NavMeshPath::Status::Partial && a.partial_ &&
        Flat(path.corners.back().x, path.corners.back().z, a.partialEnd_.x, a.partialEnd_.z) < 0.5f;
    if (path.status == NavMeshPath::Status::Invalid || repeated) {
        const Vec3 target = a.target_;
        a.ResetPath();
        a.LogUnreachable(target, "cannot be reached from " + PointText(from));
        return false;
    }
    a.corners_ = std::move(path.corners);
    const std::size_t n = a.corners_.size();
    a.tail_.assign(n, 0);
    for (std::size_t i = n - 1; i-- > 0;)
        a.tail_[i] = a.tail_[i + 1] + Flat(a.corners_[i].x, a.corners_[i].z, a.corners_[i + 1].x,
                                           a.corners_[i + 1].z);
    // The path starts where the mesh is nearest; an agent already there walks to the next corner.
    a.next_ = Flat(from.x, from.z, a.corners_[0].x, a.corners_[0].z) <= kArrived ? 1 : 0;
    a.partial_ = path.status == NavMeshPath::Status::Partial;
    const Vec3 end = a.corners_.back();
    a.partialEnd_ = end;
    // A goal on the mesh (or one still beyond a partial path) is reported as it was asked; one
    // taken onto the mesh as the path's end.
    const bool asked = a.partial_ || Flat(end.x, end.z, a.target_.x, a.target_.z) <= kArrived;
    a.destination_ = asked ? a.target_ : end;
    a.destinationSet_ = true;
    a.hasPath_ = true;
    a.meshVersion_ = impl_->version;
    a.stuck_ = 0;
    a.bestToCorner_ = INFINITY;
    return true;
}

void NavMeshSurface::StepAgents(float dt) {
    Impl& m = *impl_;
    auto& movers = m.movers;
    movers.resize(m.agents.size());  // room for those that joined since the last step
    if (m.gaps) {
        // Agents that left, and their places in the step, go; the order of the rest stays.
        std::size_t kept = 0;
        for (std::size_t k = 0; k < m.agents.size(); ++k)
            if (m.agents[k]) {
                m.agents[kept] = m.agents[k];
                movers[kept] = movers[k];
                ++kept;
            }
        m.agents.resize(kept);
        movers.resize(kept);
        m.gaps = false;
    }
    const auto count = static_cast<int>(movers.size());
    if (count == 0) return;
    if (!(dt > 0)) {
        // Paused: nothing moves, and nothing walks.
        for (int k = 0; k < count; ++k)
            if (NavMeshAgent* a = m.agents[static_cast<std::size_t>(k)]) a->velocity_ = {};
        return;
    }

    // The hash grid of where the agents stood at the end of the last step (so at the start of
    // this one, but for any moved by other code since, which are put right as they come).
    m.widest = 0;
    for (const Impl::Mover& mv : movers)
        if (mv.active) m.widest = std::max(m.widest, mv.radius);
    m.farthest = 0;
    // The farthest an agent walks in this step: at most the fastest speed of the last step, or
    // of this one as far as it has gone (a step after a sudden rise looks round everyone).
    const float slackSpeed = std::max(m.fastest, 1.0f);
    m.slack = slackSpeed * dt;
    m.slackSum += 2 * m.slack;  // two agents come at most this much nearer in this step
    float fastest = 0;
    // Cells wider than a walking agent looks round itself, so that most look-ups visit four.
    m.gridCell = std::max(16.0f, 2 * (m.widest + kPassingGap));
    // Four buckets an agent, so that few cells share one.
    std::size_t buckets = 64;
    while (buckets < movers.size() * 4) buckets *= 2;
    m.heads.assign(buckets, -1);
    m.nextInCell.resize(movers.size());
    m.cellOf.resize(movers.size());
    for (int i = 0; i < count; ++i) {
        Impl::Mover& mv = movers[static_cast<std::size_t>(i)];
        mv.touched = mv.walked = mv.placed = false;
        mv.alone = false;
        if (!mv.active) continue;
        const std::uint64_t key = CellKey(CellIndex(mv.x, m.gridCell), CellIndex(mv.z, m.gridCell));
        const std::size_t b = static_cast<std::size_t>(key >> 40) & (buckets - 1);
        m.cellOf[static_cast<std::size_t>(i)] = key;
        m.nextInCell[static_cast<std::size_t>(i)] = m.heads[b];
        m.heads[b] = i;
    }
    // Every agent whose cell (as the step began) lies within `range` of (x, z).
    auto near = [&](float x, float z, float range, auto&& visit) {
        const std::int64_t x0 = CellIndex(x - range, m.gridCell);
        const std::int64_t x1 = CellIndex(x + range, m.gridCell);
        const std::int64_t z0 = CellIndex(z - range, m.gridCell);
        const std::int64_t z1 = CellIndex(z + range, m.gridCell);
        for (std::int64_t cz = z0; cz <= z1; ++cz)
            for (std::int64_t cx = x0; cx <= x1; ++cx) {
                const std::uint64_t key = CellKey(cx, cz);
                const std::size_t b = static_cast<std::size_t>(key >> 40) & (buckets - 1);
                for (int j = m.heads[b]; j >= 0; j = m.nextInCell[static_cast<std::size_t>(j)])
                    if (m.cellOf[static_cast<std::size_t>(j)] == key &&
                        movers[static_cast<std::size_t>(j)].active)
                        visit(j);
            }
    };
    // May an agent stand at (x, z), coming from (fromX, fromZ)? One already off the mesh may
    // move anywhere, so that it is never held where it cannot stand.
    auto canStand = [&](float x, float z, float fromX, float fromZ) {
        return Walkable(x, z) || !Walkable(fromX, fromZ);
    };

    // Which way to turn aside from others in the way: the unit direction (sx, sz). Notes the
    // others it touches (or is about to) in `contacts`, and whether any other is near at all.
    auto steer = [&](int i, float ux, float uz, float v, float remaining, float& sx, float& sz) {
        Impl::Mover& me = movers[static_cast<std::size_t>(i)];
        const float ahead = std::min(v * kLookAheadTime, kLookAheadMost);
        const float range = ahead + me.radius + m.widest + kPassingGap + 2 * m.slack;
        // Nobody was within a wider reach when it last looked, and nobody has come from
        // elsewhere since: nobody can be in reach yet.
        if (me.seenAppearances == m.appearances && me.freeUntil - m.slackSum >= range) {
            me.alone = true;
            return false;
        }
        const float wider = range + kClearMargin;
        float nearest = wider;
        const float wx = ux * v, wz = uz * v;
        float aside = 0;
        bool any = false;
        bool alone = true;
        near(me.x, me.z, wider, [&](int j) {
            if (j == i) return;
            const Impl::Mover& o = movers[static_cast<std::size_t>(j)];
            const float px = o.x - me.x, pz = o.z - me.z;
            const float d2 = px * px + pz * pz;
            if (d2 >= range * range) {
                nearest = std::min(nearest, std::sqrt(d2));
                return;
            }
            nearest = 0;
            alone = false;
            // Touching, or about to: its walk must not press into this one (see below).
            const float touch = me.radius + o.radius + v * dt + kPassingGap;
            if (d2 < touch * touch) m.contacts.push_back(j);
            const float rvx = wx - o.vx, rvz = wz - o.vz;
            const float closing = px * rvx + pz * rvz;
            if (closing <= 0) return;  // not coming nearer
            const float rv2 = rvx * rvx + rvz * rvz;
            const float t = std::min(closing / rv2, kLookAheadTime);
            const float qx = px - rvx * t, qz = pz - rvz * t;  // where it will be, from here
            const float reach = me.radius + o.radius + kPassingGap;
            const float q2 = qx * qx + qz * qz;
            if (q2 >= reach * reach) return;
            const float weight = (1 - t / kLookAheadTime) * (reach - std::sqrt(q2)) / reach;
            // Pass on the side away from it; head-on, keep to the right.
            const float right = qx * uz - qz * ux;
            aside += (right > 1e-3f ? -1.0f : 1.0f) * weight;
            any = true;
        });
        me.alone = alone;
        me.freeUntil = m.slackSum + nearest;
        me.seenAppearances = m.appearances;
        if (!any) return false;
        // Near its goal an agent gives way less: another may be standing on it.
        const float nearGoal = std::min(1.0f, remaining / (2 * (me.radius + m.widest) + 1e-3f));
        const float turn = std::clamp(aside * kSteerGain, -kSteerMost, kSteerMost) * nearGoal;
        if (std::fabs(turn) < 1e-3f) return false;
        sx = ux + uz * turn;
        sz = uz - ux * turn;
        const float len = std::sqrt(sx * sx + sz * sz);
        sx /= len;
        sz /= len;
        return true;
    };

    // The ground: this surface's terrain, read straight from its height cache, or else
    // whatever terrain lies under the agent.
    const Terrain* ground = terrain();
    const Terrain::HeightGrid heights = ground ? ground->CachedGrid() : Terrain::HeightGrid{};
    auto place = [&](NavMeshAgent& a, float x, float z) {
        Transform& t = a.transform();
        const Vec3 at = ground && heights.Holds(x, z) ? Vec3{x, heights.At(x, z), z}
                                                      : a.OnGround({x, a.placed_.y, z});
        if (a.gameObject().parent()) {
            t.SetPosition(at);
            a.placed_ = t.position();  // as the transform gives it back under its parents
        } else {
            t.localPosition = at;
            a.placed_ = at;
        }
    };

    // Each agent in turn, in one pass over its memory: is it walking, where does its path take
    // it, and round whom; then onto the ground and turned.
    auto& work = m.work;
    work.clear();
    for (int i = 0; i < count; ++i) {
        // Agents and their objects lie all over the heap: asking for them a few agents ahead
        // lets the memory fetches overlap instead of waiting for each in turn.
        if (i + 2 * kAhead < count) {
            Prefetch(m.agents[static_cast<std::size_t>(i + 2 * kAhead)]);
            // Where it stood last is at hand: the ground there can be asked for early.
            const Impl::Mover& later = movers[static_cast<std::size_t>(i + 2 * kAhead)];
            if (ground && later.active) heights.Prefetch(later.x, later.z);
        }
        if (i + kAhead < count)
            if (const NavMeshAgent* next = m.agents[static_cast<std::size_t>(i + kAhead)]) {
                Prefetch(&next->gameObject());
                if (next->hasPath_ && next->next_ < next->corners_.size()) {
                    Prefetch(next->corners_.data() + next->next_);
                    Prefetch(next->tail_.data() + next->next_);
                }
            }
        Impl::Mover& mv = movers[static_cast<std::size_t>(i)];
        NavMeshAgent* agent = m.agents[static_cast<std::size_t>(i)];
        const bool wasActive = mv.active;
        mv.active = false;
        // A destroyed agent has left the surface (OnDestroy, or its destructor) before it is
        // freed, so every agent still listed is alive.
        if (!agent || !agent->enabled || !agent->started()) continue;
        NavMeshAgent& a = *agent;
        const GameObject& g = a.gameObject();
        if (!g.activeInHierarchy() || g.destroying()) continue;
        const Vec3 p = a.transform().position();
        if (!a.placedKnown_ || !(p == a.placed_)) {
            // Put somewhere by other code (spawned, moved by hand): on from there.
            a.placed_ = p;
            a.placedKnown_ = true;
            if (!Covers(p.x, p.z)) {
                a.Leave();
                continue;
            }
            if (a.hasPath_) a.meshVersion_ = 0;
            mv.placed = mv.touched = true;
        }
        // One that comes from elsewhere (put somewhere, shown again) may stand by anyone.
        if (mv.placed || !wasActive) ++m.appearances;
        mv.agent = &a;
        mv.active = true;
        mv.x = mv.startX = p.x;
        mv.z = mv.startZ = p.z;
        mv.radius = std::isfinite(a.radius) && a.radius > 0 ? a.radius : 0.0f;
        mv.vx = mv.vz = 0;
        a.velocity_ = {};
        if (mv.placed) work.push_back(i);

        if (!a.hasPath_ || a.isStopped) {
            a.currentSpeed_ = 0;
            continue;
        }
        if (a.corners_.empty() || a.meshVersion_ != m.version) {
            if (!Plan(a)) continue;
            a.placed_ = a.transform().position();
        }
        auto& corners = a.corners_;
        while (a.next_ < corners.size() &&
               Flat(mv.x, mv.z, corners[a.next_].x, corners[a.next_].z) <= kArrived &&
               a.next_ + 1 < corners.size())
            ++a.next_;
        const float stop =
            std::isfinite(a.stoppingDistance) ? std::max(0.0f, a.stoppingDistance) : 0.0f;
        const float remaining =
            a.next_ < corners.size()
                ? Flat(mv.x, mv.z, corners[a.next_].x, corners[a.next_].z) + a.tail_[a.next_]
                : 0.0f;
        if (remaining <= kArrived) {
            if (a.partial_) {
                a.meshVersion_ = 0;  // walked as far as the search reached: plan on
            } else {
                a.hasPath_ = false;
            }
            a.currentSpeed_ = 0;
            continue;
        }
        if (remaining <= stop) {  // close enough: hold here
            a.currentSpeed_ = 0;
            continue;
        }
        const float v = a.StepSpeed(dt);
        fastest = std::max(fastest, v);
        if (v == 0) continue;
        const float step = std::min(v * dt, remaining - stop);
        const Vec3 c = corners[a.next_];
        const float toCorner = Flat(mv.x, mv.z, c.x, c.z);
        const float ux = (c.x - mv.x) / toCorner, uz = (c.z - mv.z) / toCorner;

        float nx = mv.x, nz = mv.z;
        float sx = ux, sz = uz;
        m.contacts.clear();
        const std::size_t before = a.next_;
        bool steered = steer(i, ux, uz, v, remaining, sx, sz);
        if (steered) {
            nx = mv.x + sx * step;
            nz = mv.z + sz * step;
            steered = canStand(nx, nz, mv.x, mv.z);
        }
        if (steered) {
            // A corner passed within the step counts as reached.
            while (a.next_ + 1 < corners.size() &&
                   Flat(nx, nz, corners[a.next_].x, corners[a.next_].z) <= step)
                ++a.next_;
        } else {
            // Along the corners themselves.
            float left = step;
            nx = mv.x;
            nz = mv.z;
            std::size_t k = a.next_;
            while (left > 0 && k < corners.size()) {
                const float d = Flat(nx, nz, corners[k].x, corners[k].z);
                if (d <= left) {
                    nx = corners[k].x;
                    nz = corners[k].z;
                    left -= d;
                    ++k;
                } else {
                    nx += (corners[k].x - nx) / d * left;
                    nz += (corners[k].z - nz) / d * left;
                    left = 0;
                }
            }
            a.next_ = std::min(k, corners.size());
        }
        // No walking into one that goes first (joined the surface earlier): the part of the
        // step towards it, beyond closing the gap, is taken away, so that this one slides round
        // it instead of pressing. A later one it walks into is pushed aside below. Giving way
        // in an order keeps a crowd pressing in from all sides from locking up.
        bool held = false;
        for (int j : m.contacts) {
            if (j > i) continue;
            const Impl::Mover& o = movers[static_cast<std::size_t>(j)];
            const float ox = o.x - mv.x, oz = o.z - mv.z;
            const float d = std::sqrt(ox * ox + oz * oz);
            if (d < 1e-5f) continue;
            // Another that walks may close half the gap from its side.
            const bool walking = o.vx != 0 || o.vz != 0;
            const float room = std::max(0.0f, d - mv.radius - o.radius) * (walking ? 0.5f : 1.0f);
            const float along = ((nx - mv.x) * ox + (nz - mv.z) * oz) / d;
            if (along <= room) continue;
            nx -= ox / d * (along - room);
            nz -= oz / d * (along - room);
            held = true;
        }
        if (held) {
            if (!canStand(nx, nz, mv.x, mv.z)) {
                nx = mv.x;
                nz = mv.z;
            }
            // Held back, it passed only the corners it is now standing on.
            a.next_ = before;
            while (a.next_ < corners.size() &&
                   Flat(nx, nz, corners[a.next_].x, corners[a.next_].z) <= 0.01f)
                ++a.next_;
        }
        const float moved = Flat(mv.x, mv.z, nx, nz);
        const float dirX = moved > 1e-6f ? (nx - mv.x) / moved : ux;
        const float dirZ = moved > 1e-6f ? (nz - mv.z) / moved : uz;
        mv.vx = (nx - mv.x) / dt;
        mv.vz = (nz - mv.z) / dt;
        a.velocity_ = {mv.vx, 0, mv.vz};
        mv.x = nx;
        mv.z = nz;
        mv.touched = mv.walked = true;
        m.farthest = std::max(m.farthest, moved);
        if (!mv.placed) work.push_back(i);
        place(a, nx, nz);
        if (a.updateRotation) a.TurnTowards(dirX, dirZ, dt);

        if (a.next_ >= corners.size()) {
            if (a.partial_) {
                a.meshVersion_ = 0;
            } else if (stop == 0) {
                a.hasPath_ = false;
                a.currentSpeed_ = 0;
            }
            continue;
        }
        // Getting no nearer the next corner (held by others, say): plan again in a while.
        const float now = Flat(nx, nz, corners[a.next_].x, corners[a.next_].z);
        if (now < a.bestToCorner_ - 0.01f) {
            a.bestToCorner_ = now;
            a.stuck_ = 0;
        } else if ((a.stuck_ += dt) > kStuckSeconds) {
            a.stuck_ = 0;
            a.bestToCorner_ = INFINITY;
            a.meshVersion_ = 0;
        }
    }
    // A speed above what the step allowed for: every agent that moved looks round itself.
    const bool trustAlone = fastest <= slackSpeed;
    m.fastest = fastest;

    // Discs that overlap are pushed apart, each half the way; one that cannot stand where it
    // would go stays, and the other goes the whole way. The first pass looks round every agent
    // that moved or was put somewhere; each further pass round those the last one pushed.
    auto& pushedNow = m.pushedNow;
    auto& inPass = m.inPass;
    auto& pushed = m.pushed;
    inPass.assign(movers.size(), 0);
    pushed.clear();
    for (int pass = 1; pass <= kSeparationPasses && !work.empty(); ++pass) {
        for (int i : work) inPass[static_cast<std::size_t>(i)] = pass;
        pushedNow.clear();
        // An agent that walked with no other near it (its steering looked round it) cannot
        // have come to touch one in its first pass; one that is pushed into it looks itself.
        auto looks = [&](int k) {
            const Impl::Mover& mv = movers[static_cast<std::size_t>(k)];
            return pass > 1 || !trustAlone || !mv.alone || mv.placed;
        };
        for (int i : work) {
            if (!looks(i)) continue;
            // Both may have moved since the grid was made.
            const float range =
                movers[static_cast<std::size_t>(i)].radius + m.widest + 2 * m.farthest;
            near(movers[static_cast<std::size_t>(i)].x, movers[static_cast<std::size_t>(i)].z,
                 range, [&](int j) {
                     // Each pair once a pass.
                     if (j == i ||
                         (inPass[static_cast<std::size_t>(j)] == pass && j < i && looks(j)))
                         return;
                     Impl::Mover& p = movers[static_cast<std::size_t>(i)];
                     Impl::Mover& q = movers[static_cast<std::size_t>(j)];
                     const float reach = p.radius + q.radius;
                     const float dx = q.x - p.x, dz = q.z - p.z;
                     const float d2 = dx * dx + dz * dz;
                     if (d2 >= reach * reach) return;
                     const float d = std::sqrt(d2);
                     // Two on the same spot part along x.
                     const float nx = d > 1e-5f ? dx / d : 1.0f;
                     const float nz = d > 1e-5f ? dz / d : 0.0f;
                     const float depth = reach - d + kSeparationSlop;
                     float px = p.x - nx * depth / 2, pz = p.z - nz * depth / 2;
                     float qx = q.x + nx * depth / 2, qz = q.z + nz * depth / 2;
                     const bool pOk = canStand(px, pz, p.x, p.z);
                     const bool qOk = canStand(qx, qz, q.x, q.z);
                     if (!pOk && !qOk) return;
                     if (!pOk) {
                         px = p.x;
                         pz = p.z;
                         qx = q.x + nx * depth;
                         qz = q.z + nz * depth;
                         if (!canStand(qx, qz, q.x, q.z)) return;
                     } else if (!qOk) {
                         qx = q.x;
                         qz = q.z;
                         px = p.x - nx * depth;
                         pz = p.z - nz * depth;
                         if (!canStand(px, pz, p.x, p.z)) return;
                     }
                     p.x = px;
                     p.z = pz;
                     q.x = qx;
                     q.z = qz;
                     p.touched = q.touched = true;
                     m.farthest = std::max(m.farthest, depth);
                     pushedNow.push_back(i);
                     pushedNow.push_back(j);
                 });
        }
        std::sort(pushedNow.begin(), pushedNow.end());
        pushedNow.erase(std::unique(pushedNow.begin(), pushedNow.end()), pushedNow.end());
        pushed.insert(pushed.end(), pushedNow.begin(), pushedNow.end());
        work.swap(pushedNow);
    }
    // Those pushed go onto the ground where they were pushed to.
    std::sort(pushed.begin(), pushed.end());
    pushed.erase(std::unique(pushed.begin(), pushed.end()), pushed.end());
    for (int i : pushed) {
        const Impl::Mover& mv = movers[static_cast<std::size_t>(i)];
        place(*mv.agent, mv.x, mv.z);
    }
}

}  // namespace engine

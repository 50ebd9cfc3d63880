#include "platform/engine/nav_agent.h"

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>

#include "platform/engine/engine_state.h"
#include "platform/engine/log.h"
#include "platform/engine/nav_mesh.h"
#include "platform/engine/physics.h"
#include "platform/engine/terrain.h"
#include "platform/engine/time.h"

namespace engine {

namespace {

// Closer than this on x/z counts as standing on the destination.
constexpr float kArrived = 1e-4f;
constexpr float kDegrees = 3.14159265358979f / 180;

bool Finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

std::string Text(Vec3 v) {
    std::ostringstream out;
    out << "(" << v.x << ", " << v.y << ", " << v.z << ")";
    return out.str();
}

float FlatDistance(Vec3 a, Vec3 b) {
    float dx = b.x - a.x;
    float dz = b.z - a.z;
    return std::sqrt(dx * dx + dz * dz);
}

bool Same(const Quat& a, const Quat& b) {
    return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
}

}  // namespace

NavMeshAgent::~NavMeshAgent() { Leave(); }

void NavMeshAgent::OnDestroy() { Leave(); }

void NavMeshAgent::OnDisable() {
    velocity_ = {};
    currentSpeed_ = 0;
}

NavMeshSurface* NavMeshAgent::Surface() {
    if (joined_) {
        NavMeshSurface* s = surface_.get();
        if (s && s->enabled && s->gameObject().activeInHierarchy()) return s;
        Leave();  // its surface is gone or hidden: walk without it
    }
    if (detail::W().navSurfaces.empty()) return nullptr;
    NavMeshSurface* s = NavMeshSurface::At(transform().position());
    if (!s || !s->Build()) return nullptr;
    surface_ = s;
    joined_ = true;
    placed_ = transform().position();
    placedKnown_ = true;
    s->Join(this);
    return s;
}

void NavMeshAgent::Leave() {
    if (!joined_) return;
    joined_ = false;
    if (NavMeshSurface* s = surface_.get()) s->Leave(this);
    surface_.reset();
    corners_.clear();
    tail_.clear();
}

Vec3 NavMeshAgent::destination() const {
    return destinationSet_ ? destination_ : transform().position();
}

bool NavMeshAgent::SetDestination(Vec3 target) {
    if (!Finite(target)) {
        Log::Error("nav agent " + gameObject().Path() + ": destination " + Text(target) +
                   " is not a point; kept the old path");
        return false;
    }
    target_ = target;
    if (NavMeshSurface* s = Surface()) return s->Plan(*this);
    // No mesh under it: a straight line.
    corners_.clear();
    tail_.clear();
    partial_ = false;
    destination_ = target;
    destinationSet_ = true;
    hasPath_ = true;
    return true;
}

void NavMeshAgent::LogUnreachable(Vec3 target, const std::string& why) {
    Log::Error("nav agent " + gameObject().Path() + ": destination " + Text(target) + " " + why +
               "; standing where it is");
}

void NavMeshAgent::ResetPath() {
    destinationSet_ = false;
    hasPath_ = false;
    partial_ = false;
    corners_.clear();
    tail_.clear();
    next_ = 0;
    velocity_ = {};
    currentSpeed_ = 0;
}

float NavMeshAgent::remainingDistance() const {
    if (!hasPath_) return 0;
    const Vec3 here = transform().position();
    if (corners_.empty()) return FlatDistance(here, destination_);
    if (next_ >= corners_.size()) return 0;
    return FlatDistance(here, corners_[next_]) + tail_[next_];
}

std::vector<Vec3> NavMeshAgent::pathCorners() const {
    std::vector<Vec3> out;
    if (!hasPath_) return out;
    out.push_back(transform().position());
    if (corners_.empty()) {
        out.push_back(destination_);
        return out;
    }
    for (std::size_t i = next_; i < corners_.size(); ++i) out.push_back(corners_[i]);
    return out;
}

void NavMeshAgent::Warp(Vec3 position) {
    if (!Finite(position)) {
        Log::Error("nav agent " + gameObject().Path() + ": warp to " + Text(position) +
                   " is not a point; ignored");
        return;
    }
    const Vec3 placed = OnGround(position);
    transform().SetPosition(placed);
    ResetPath();
    placed_ = placed;
    placedKnown_ = true;
}

Vec3 NavMeshAgent::OnGround(Vec3 p) {
    Terrain* last = ground_.get();
    Terrain* ground = Physics::TerrainAt(p, last);
    if (ground != last) ground_ = ground;
    if (ground) p.y = ground->position().y + ground->CachedHeight(p);
    return p;
}

float NavMeshAgent::StepSpeed(float dt) {
    if (!std::isfinite(speed) || speed < 0) {
        if (!warnedSpeed_) {
            warnedSpeed_ = true;
            Log::Error("nav agent " + gameObject().Path() + ": speed " + std::to_string(speed) +
                       " is not valid; standing still");
        }
        currentSpeed_ = 0;
        return 0;
    }
    if (std::isnan(acceleration) || acceleration < 0) {
        if (!warnedAcceleration_) {
            warnedAcceleration_ = true;
            Log::Error("nav agent " + gameObject().Path() + ": acceleration " +
                       std::to_string(acceleration) + " is not valid; its speed changes at once");
        }
        currentSpeed_ = speed;
    } else if (acceleration == 0 || std::isinf(acceleration)) {
        currentSpeed_ = speed;
    } else {
        // Up at the agent's acceleration; down to a lower speed at once.
        currentSpeed_ = std::min(speed, currentSpeed_ + acceleration * dt);
    }
    return currentSpeed_;
}

void NavMeshAgent::TurnTowards(float dx, float dz, float dt) {
    if (!(angularSpeed > 0)) return;
    Transform& t = transform();
    const bool root = gameObject().parent() == nullptr;
    const Quat now = root ? t.localRotation : t.rotation();
    if (!headingKnown_ || !Same(now, turned_)) {
        // Turned by something else since: read the heading off the rotation.
        const Vec3 f = now * Vec3::forward();
        const float len = std::sqrt(f.x * f.x + f.z * f.z);
        headX_ = len > 1e-4f ? f.x / len : 0;
        headZ_ = len > 1e-4f ? f.z / len : 1;
        headingKnown_ = true;
    }
    const float most = angularSpeed * dt;  // degrees this step
    if (most != turnStepFor_) {
        turnStepFor_ = most;
        turnCos_ = std::cos(std::min(most, 180.0f) * kDegrees);
        turnSin_ = std::sin(std::min(most, 180.0f) * kDegrees);
    }
    const float along = headX_ * dx + headZ_ * dz;  // cosine of the angle still to turn
    // Already facing that way (within a twentieth of a degree): the rotation stays as it is,
    // which also spares the physics step working the agent's colliders out again.
    if (along >= 1 - 4e-7f) return;
    if (most >= 180 || along >= turnCos_) {
        headX_ = dx;
        headZ_ = dz;
    } else {
        // Towards larger yaw (clockwise from above) when the direction lies that way.
        const float side = headZ_ * dx - headX_ * dz >= 0 ? 1.0f : -1.0f;
        const float x = headX_ * turnCos_ + side * headZ_ * turnSin_;
        const float z = headZ_ * turnCos_ - side * headX_ * turnSin_;
        const float fix = 1.5f - 0.5f * (x * x + z * z);  // back to unit length
        headX_ = x * fix;
        headZ_ = z * fix;
    }
    // The yaw's rotation, half way between +z and the heading.
    const float len = std::sqrt(headX_ * headX_ + (1 + headZ_) * (1 + headZ_));
    turned_ = len > 1e-6f ? Quat{0, headX_ / len, 0, (1 + headZ_) / len} : Quat{0, 1, 0, 0};
    if (root) {
        t.localRotation = turned_;
    } else {
        t.SetRotation(turned_);
        turned_ = t.rotation();  // as the transform gives it back under its parents
    }
}

void NavMeshAgent::Update() {
    if (joined_ && Surface()) return;  // the surface moves it
    if (!joined_ && !detail::W().navSurfaces.empty() && Surface()) return;
    WalkStraight(Time::deltaTime());
}

void NavMeshAgent::WalkStraight(float dt) {
    velocity_ = {};
    if (!hasPath_ || isStopped) {
        currentSpeed_ = 0;
        return;
    }
    Transform& t = transform();
    Vec3 pos = t.position();
    Vec3 to{destination_.x - pos.x, 0, destination_.z - pos.z};
    float dist = to.magnitude();
    if (dist <= kArrived) {
        hasPath_ = false;
        currentSpeed_ = 0;
        return;
    }
    float stop = std::isfinite(stoppingDistance) ? std::max(0.0f, stoppingDistance) : 0.0f;
    if (dist <= stop) {  // close enough: hold here
        currentSpeed_ = 0;
        return;
    }
    if (dt <= 0) return;
    const float v = StepSpeed(dt);
    if (v == 0) return;

    Vec3 dir = to / dist;
    float step = std::min(v * dt, dist - stop);
    Vec3 next = pos + dir * step;
    bool reached = stop == 0 && step >= dist - kArrived;
    if (reached) {
        next.x = destination_.x;
        next.z = destination_.z;
    }
    t.SetPosition(OnGround(next));
    velocity_ = dir * (step / dt);
    if (updateRotation) TurnTowards(dir.x, dir.z, dt);
    if (reached) {
        hasPath_ = false;
        currentSpeed_ = 0;
    }
}

}  // namespace engine

#include "platform/engine/nav_agent.h"

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>

#include "platform/engine/log.h"
#include "platform/engine/physics.h"
#include "platform/engine/terrain.h"
#include "platform/engine/time.h"

namespace engine {

namespace {

// Closer than this on x/z counts as standing on the destination.
constexpr float kArrived = 1e-4f;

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

}  // namespace

Vec3 NavMeshAgent::destination() const {
    return destinationSet_ ? destination_ : transform().position();
}

bool NavMeshAgent::SetDestination(Vec3 target) {
    if (!Finite(target)) {
        Log::Error("nav agent " + gameObject().Path() + ": destination " + Text(target) +
                   " is not a point; kept the old path");
        return false;
    }
    destination_ = target;
    destinationSet_ = true;
    hasPath_ = true;
    return true;
}

void NavMeshAgent::ResetPath() {
    destinationSet_ = false;
    hasPath_ = false;
    velocity_ = {};
}

float NavMeshAgent::remainingDistance() const {
    return hasPath_ ? FlatDistance(transform().position(), destination_) : 0.0f;
}

void NavMeshAgent::Warp(Vec3 position) {
    if (!Finite(position)) {
        Log::Error("nav agent " + gameObject().Path() + ": warp to " + Text(position) +
                   " is not a point; ignored");
        return;
    }
    transform().SetPosition(OnGround(position));
    ResetPath();
}

Vec3 NavMeshAgent::OnGround(Vec3 p) {
    Terrain* ground = Physics::TerrainAt(p, ground_.get());
    ground_ = ground;
    if (ground) p.y = ground->position().y + ground->SampleHeight(p);
    return p;
}

void NavMeshAgent::Update() {
    velocity_ = {};
    if (!hasPath_ || isStopped) return;
    Transform& t = transform();
    Vec3 pos = t.position();
    Vec3 to{destination_.x - pos.x, 0, destination_.z - pos.z};
    float dist = to.magnitude();
    if (dist <= kArrived) {
        hasPath_ = false;
        return;
    }
    float stop = std::isfinite(stoppingDistance) ? std::max(0.0f, stoppingDistance) : 0.0f;
    if (dist <= stop) return;  // close enough: hold here
    if (!std::isfinite(speed) || speed < 0) {
        if (!warnedSpeed_) {
            warnedSpeed_ = true;
            Log::Error("nav agent " + gameObject().Path() + ": speed " + std::to_string(speed) +
                       " is not valid; standing still");
        }
        return;
    }
    float dt = Time::deltaTime();
    if (speed == 0 || dt <= 0) return;

    Vec3 dir = to / dist;
    float step = std::min(speed * dt, dist - stop);
    Vec3 next = pos + dir * step;
    bool reached = stop == 0 && step >= dist - kArrived;
    if (reached) {
        next.x = destination_.x;
        next.z = destination_.z;
    }
    t.SetPosition(OnGround(next));
    velocity_ = dir * (step / dt);
    if (updateRotation) TurnTowards(dir, dt);
    if (reached) hasPath_ = false;
}

void NavMeshAgent::TurnTowards(Vec3 direction, float dt) {
    if (!(angularSpeed > 0)) return;
    Transform& t = transform();
    float current = t.eulerAngles().y;
    float wanted = std::atan2(direction.x, direction.z) * 180.0f / 3.14159265358979f;
    float delta = std::remainder(wanted - current, 360.0f);
    float most = angularSpeed * dt;
    float yaw = current + std::clamp(delta, -most, most);
    t.SetRotation(Quat::Euler({0, yaw, 0}));
}

}  // namespace engine

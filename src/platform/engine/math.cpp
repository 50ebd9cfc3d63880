#include "platform/engine/math.h"

#include <numbers>

namespace engine {

namespace {
constexpr float kDeg = std::numbers::pi_v<float> / 180.0f;

float Wrap360(float degrees) {
    float r = std::fmod(degrees, 360.0f);
    if (r < 0) r += 360.0f;
    if (r >= 360.0f) r -= 360.0f;
    return r;
}
}  // namespace

Vec3 Vec3::MoveTowards(Vec3 from, Vec3 to, float maxStep) {
    Vec3 d = to - from;
    float dist = d.magnitude();
    if (dist <= maxStep || dist < 1e-7f) return to;
    return from + d / dist * maxStep;
}

Quat Quat::AngleAxis(float degrees, Vec3 axis) {
    Vec3 a = axis.normalized();
    float h = degrees * kDeg * 0.5f;
    float s = std::sin(h);
    return {a.x * s, a.y * s, a.z * s, std::cos(h)};
}

Quat Quat::Euler(Vec3 d) {
    // yaw * pitch * roll: roll is applied first.
    return AngleAxis(d.y, Vec3::up()) * AngleAxis(d.x, Vec3::right()) *
           AngleAxis(d.z, Vec3::forward());
}

Quat Quat::LookRotation(Vec3 f) {
    Vec3 n = f.normalized();
    if (n.sqrMagnitude() == 0) return identity();
    float yaw = std::atan2(n.x, n.z) / kDeg;
    float pitch = -std::asin(std::fmax(-1.0f, std::fmin(1.0f, n.y))) / kDeg;
    return Euler({pitch, yaw, 0});
}

Quat Quat::operator*(const Quat& o) const {
    return {w * o.x + x * o.w + y * o.z - z * o.y, w * o.y - x * o.z + y * o.w + z * o.x,
            w * o.z + x * o.y - y * o.x + z * o.w, w * o.w - x * o.x - y * o.y - z * o.z};
}

Vec3 Quat::operator*(Vec3 v) const {
    Vec3 q{x, y, z};
    Vec3 t = Vec3::Cross(q, v) * 2.0f;
    return v + t * w + Vec3::Cross(q, t);
}

Vec3 Quat::eulerAngles() const {
    // Inverse of Euler(): pitch from the rotated forward's height, yaw from its heading, roll
    // from where the rotated right axis ends up.
    Vec3 f = *this * Vec3::forward();
    Vec3 u = *this * Vec3::up();
    float pitch = -std::asin(std::fmax(-1.0f, std::fmin(1.0f, f.y))) / kDeg;
    float yaw;
    float roll;
    if (std::fabs(f.y) > 0.9999f) {
        // Looking straight up or down: fold roll into yaw.
        yaw = std::atan2(-u.x * f.y, -u.z * f.y) / kDeg;
        roll = 0;
    } else {
        yaw = std::atan2(f.x, f.z) / kDeg;
        Quat noRoll = Euler({pitch, yaw, 0});
        Vec3 r = noRoll.inverse() * u;
        roll = std::atan2(-r.x, r.y) / kDeg;
    }
    return {Wrap360(pitch), Wrap360(yaw), Wrap360(roll)};
}

}  // namespace engine

#pragma once
// Small vector and rotation maths for the engine: world units are metres, angles are degrees.
#include <cmath>

namespace engine {

struct Vec3 {
    float x = 0, y = 0, z = 0;

    constexpr Vec3() = default;
    constexpr Vec3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}

    constexpr Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vec3 operator-() const { return {-x, -y, -z}; }
    constexpr Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
    constexpr Vec3 operator/(float s) const { return {x / s, y / s, z / s}; }
    Vec3& operator+=(Vec3 o) { return *this = *this + o; }
    Vec3& operator-=(Vec3 o) { return *this = *this - o; }
    Vec3& operator*=(float s) { return *this = *this * s; }
    constexpr bool operator==(const Vec3&) const = default;

    float magnitude() const { return std::sqrt(x * x + y * y + z * z); }
    constexpr float sqrMagnitude() const { return x * x + y * y + z * z; }
    Vec3 normalized() const {
        float m = magnitude();
        return m > 1e-6f ? *this / m : Vec3{};
    }

    static float Distance(Vec3 a, Vec3 b) { return (a - b).magnitude(); }
    static constexpr float Dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
    static constexpr Vec3 Cross(Vec3 a, Vec3 b) {
        return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    }
    static constexpr Vec3 Scale(Vec3 a, Vec3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
    static Vec3 Lerp(Vec3 a, Vec3 b, float t) { return a + (b - a) * t; }
    // Moves `from` towards `to` by at most `maxStep`, never overshooting.
    static Vec3 MoveTowards(Vec3 from, Vec3 to, float maxStep);

    static constexpr Vec3 zero() { return {0, 0, 0}; }
    static constexpr Vec3 one() { return {1, 1, 1}; }
    static constexpr Vec3 up() { return {0, 1, 0}; }
    static constexpr Vec3 down() { return {0, -1, 0}; }
    static constexpr Vec3 forward() { return {0, 0, 1}; }
    static constexpr Vec3 right() { return {1, 0, 0}; }
};

constexpr Vec3 operator*(float s, Vec3 v) { return v * s; }

// A unit quaternion. Euler angles follow the usual game-engine convention: degrees, applied
// roll (z), then pitch (x), then yaw (y); +z is forward, +y is up.
struct Quat {
    float x = 0, y = 0, z = 0, w = 1;

    static Quat Euler(Vec3 degrees);
    static Quat AngleAxis(float degrees, Vec3 axis);
    // Rotation that turns +z towards `forward` (yaw and pitch only).
    static Quat LookRotation(Vec3 forward);
    static constexpr Quat identity() { return {}; }

    Vec3 eulerAngles() const;  // each in [0, 360)
    Quat inverse() const { return {-x, -y, -z, w}; }
    Quat operator*(const Quat& o) const;
    Vec3 operator*(Vec3 v) const;
};

}  // namespace engine

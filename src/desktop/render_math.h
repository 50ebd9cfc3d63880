#pragma once
// Column-major 4x4 matrices for the scene drawing, in the engine's world convention (+x right,
// +y up, +z forward), and the camera's view and projection in OpenGL's clip space.
#include <cmath>

#include "platform/engine/math.h"

namespace desktop {

struct Mat4 {
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    float& at(int row, int col) { return m[col * 4 + row]; }
    float at(int row, int col) const { return m[col * 4 + row]; }

    Mat4 operator*(const Mat4& o) const {
        Mat4 r;
        for (int c = 0; c < 4; ++c)
            for (int row = 0; row < 4; ++row)
                r.m[c * 4 + row] = m[row] * o.m[c * 4] + m[4 + row] * o.m[c * 4 + 1] +
                                   m[8 + row] * o.m[c * 4 + 2] + m[12 + row] * o.m[c * 4 + 3];
        return r;
    }
    engine::Vec3 Point(engine::Vec3 p) const {
        return {m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12],
                m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
                m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]};
    }
    engine::Vec3 Direction(engine::Vec3 d) const {
        return {m[0] * d.x + m[4] * d.y + m[8] * d.z, m[1] * d.x + m[5] * d.y + m[9] * d.z,
                m[2] * d.x + m[6] * d.y + m[10] * d.z};
    }

    static Mat4 Translate(engine::Vec3 t) {
        Mat4 r;
        r.m[12] = t.x;
        r.m[13] = t.y;
        r.m[14] = t.z;
        return r;
    }
    static Mat4 Scale(engine::Vec3 s) {
        Mat4 r;
        r.m[0] = s.x;
        r.m[5] = s.y;
        r.m[10] = s.z;
        return r;
    }
    static Mat4 Rotate(engine::Quat q) {
        Mat4 r;
        const engine::Vec3 axes[3] = {q * engine::Vec3::right(), q * engine::Vec3::up(),
                                      q * engine::Vec3::forward()};
        for (int c = 0; c < 3; ++c) {
            r.m[c * 4] = axes[c].x;
            r.m[c * 4 + 1] = axes[c].y;
            r.m[c * 4 + 2] = axes[c].z;
        }
        return r;
    }
    // Turns about one axis by `degrees`, +y towards +z for x, +z towards +x for y, +x towards +y
    // for z.
    static Mat4 RotateX(float degrees) { return Axis(degrees, 1, 2); }
    static Mat4 RotateY(float degrees) { return Axis(degrees, 2, 0); }
    static Mat4 RotateZ(float degrees) { return Axis(degrees, 0, 1); }
    static Mat4 TRS(engine::Vec3 t, engine::Quat q, engine::Vec3 s) {
        Mat4 r = Rotate(q);
        for (int c = 0; c < 3; ++c) {
            const float k = c == 0 ? s.x : (c == 1 ? s.y : s.z);
            for (int row = 0; row < 3; ++row) r.m[c * 4 + row] *= k;
        }
        r.m[12] = t.x;
        r.m[13] = t.y;
        r.m[14] = t.z;
        return r;
    }

    // OpenGL perspective: vertical field of view in degrees, looking down -z of eye space.
    static Mat4 Perspective(float fovDegrees, float aspect, float nearClip, float farClip) {
        const float f = 1.0f / std::tan(fovDegrees * 3.14159265f / 360.0f);
        Mat4 r;
        r.m[0] = f / aspect;
        r.m[5] = f;
        r.m[10] = (farClip + nearClip) / (nearClip - farClip);
        r.m[11] = -1;
        r.m[14] = 2 * farClip * nearClip / (nearClip - farClip);
        r.m[15] = 0;
        return r;
    }
    // Eye space of a camera at `eye` turned by `q`: its forward axis becomes -z.
    static Mat4 View(engine::Vec3 eye, engine::Quat q) {
        const engine::Vec3 rows[3] = {q * engine::Vec3::right(), q * engine::Vec3::up(),
                                      -(q * engine::Vec3::forward())};
        Mat4 r;
        for (int row = 0; row < 3; ++row) {
            r.m[row] = rows[row].x;
            r.m[4 + row] = rows[row].y;
            r.m[8 + row] = rows[row].z;
            r.m[12 + row] = -engine::Vec3::Dot(rows[row], eye);
        }
        return r;
    }

private:
    static Mat4 Axis(float degrees, int a, int b) {
        const float rad = degrees * 3.14159265f / 180.0f;
        const float c = std::cos(rad), s = std::sin(rad);
        Mat4 r;
        r.at(a, a) = c;
        r.at(a, b) = -s;
        r.at(b, a) = s;
        r.at(b, b) = c;
        return r;
    }
};

// A point in clip space: x, y, z and w of the projection.
struct Clip4 {
    float x, y, z, w;
};
inline Clip4 Project(const Mat4& m, engine::Vec3 p) {
    return {m.m[0] * p.x + m.m[4] * p.y + m.m[8] * p.z + m.m[12],
            m.m[1] * p.x + m.m[5] * p.y + m.m[9] * p.z + m.m[13],
            m.m[2] * p.x + m.m[6] * p.y + m.m[10] * p.z + m.m[14],
            m.m[3] * p.x + m.m[7] * p.y + m.m[11] * p.z + m.m[15]};
}

// The six planes of a view's frustum (inside: a x + b y + c z + d >= 0), from its matrix.
struct Frustum {
    float planes[6][4];

    explicit Frustum(const Mat4& m) {
        for (int i = 0; i < 6; ++i) {
            const int row = i / 2;
            const float sign = i % 2 == 0 ? 1.0f : -1.0f;
            float len = 0;
            for (int c = 0; c < 4; ++c) {
                planes[i][c] = m.at(3, c) + sign * m.at(row, c);
                if (c < 3) len += planes[i][c] * planes[i][c];
            }
            len = std::sqrt(len);
            if (len > 0)
                for (float& v : planes[i]) v /= len;
        }
    }
    bool Sees(engine::Vec3 centre, float radius) const {
        for (const auto& p : planes)
            if (p[0] * centre.x + p[1] * centre.y + p[2] * centre.z + p[3] < -radius) return false;
        return true;
    }
};

}  // namespace desktop

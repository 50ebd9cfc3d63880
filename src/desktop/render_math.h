#pragma once
// Column-major 4x4 matrices for the scene drawing (glm's), in the engine's world convention
// (+x right, +y up, +z forward), and the camera's view and projection in OpenGL's clip space.
#include <cmath>
#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "platform/engine/math.h"

namespace desktop {

// A glm matrix with the few ways the scene drawing makes and reads them.
struct Mat4 : glm::mat4 {
    Mat4() : glm::mat4(1.0f) {}
    Mat4(const glm::mat4& g) : glm::mat4(g) {}  // NOLINT: every glm result is one

    // The sixteen values in column order, as OpenGL takes them.
    float* m() { return glm::value_ptr(static_cast<glm::mat4&>(*this)); }
    const float* m() const { return glm::value_ptr(static_cast<const glm::mat4&>(*this)); }
    float& at(int row, int col) { return (*this)[col][row]; }
    float at(int row, int col) const { return (*this)[col][row]; }

    Mat4 operator*(const Mat4& o) const {
        return static_cast<const glm::mat4&>(*this) * static_cast<const glm::mat4&>(o);
    }
    engine::Vec3 Point(engine::Vec3 p) const {
        const glm::vec4 r = static_cast<const glm::mat4&>(*this) * glm::vec4(p.x, p.y, p.z, 1);
        return {r.x, r.y, r.z};
    }
    engine::Vec3 Direction(engine::Vec3 d) const {
        const glm::vec4 r = static_cast<const glm::mat4&>(*this) * glm::vec4(d.x, d.y, d.z, 0);
        return {r.x, r.y, r.z};
    }

    static Mat4 Translate(engine::Vec3 t) { return glm::translate(glm::mat4(1), Glm(t)); }
    static Mat4 Scale(engine::Vec3 s) { return glm::scale(glm::mat4(1), Glm(s)); }
    static Mat4 Rotate(engine::Quat q) { return glm::mat4_cast(glm::quat(q.w, q.x, q.y, q.z)); }
    // Turns about one axis by `degrees`, +y towards +z for x, +z towards +x for y, +x towards +y
    // for z.
    static Mat4 RotateX(float degrees) { return Turn(degrees, {1, 0, 0}); }
    static Mat4 RotateY(float degrees) { return Turn(degrees, {0, 1, 0}); }
    static Mat4 RotateZ(float degrees) { return Turn(degrees, {0, 0, 1}); }
    static Mat4 TRS(engine::Vec3 t, engine::Quat q, engine::Vec3 s) {
        return glm::scale(glm::translate(glm::mat4(1), Glm(t)) * Rotate(q), Glm(s));
    }

    // OpenGL perspective: vertical field of view in degrees, looking down -z of eye space.
    static Mat4 Perspective(float fovDegrees, float aspect, float nearClip, float farClip) {
        return glm::perspective(glm::radians(fovDegrees), aspect, nearClip, farClip);
    }
    // Eye space of a camera at `eye` turned by `q`: its forward axis becomes -z. The engine's
    // axes are left-handed, so the left-handed look-at, with forward then turned to -z.
    static Mat4 View(engine::Vec3 eye, engine::Quat q) {
        const glm::mat4 look = glm::lookAtLH(Glm(eye), Glm(eye) + Glm(q * engine::Vec3::forward()),
                                             Glm(q * engine::Vec3::up()));
        return glm::scale(glm::mat4(1), glm::vec3(1, 1, -1)) * look;
    }

private:
    static glm::vec3 Glm(engine::Vec3 v) { return {v.x, v.y, v.z}; }
    static Mat4 Turn(float degrees, glm::vec3 axis) {
        return glm::rotate(glm::mat4(1), glm::radians(degrees), axis);
    }
};

// A point in clip space: x, y, z and w of the projection.
struct Clip4 {
    float x, y, z, w;
};
inline Clip4 Project(const Mat4& m, engine::Vec3 p) {
    const glm::vec4 r = static_cast<const glm::mat4&>(m) * glm::vec4(p.x, p.y, p.z, 1);
    return {r.x, r.y, r.z, r.w};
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

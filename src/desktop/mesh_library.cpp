#include "desktop/mesh_library.h"

#include <cmath>
#include <cstdint>

#include "desktop/render_math.h"

namespace desktop {
namespace {

using engine::Vec3;

constexpr float kPi = 3.14159265358979f;

struct Rgb {
    float r, g, b;
};

constexpr Rgb kWhite{1, 1, 1};
constexpr Rgb kBark{0.36f, 0.25f, 0.16f};
constexpr Rgb kNeedles[4] = {
    {0.10f, 0.27f, 0.13f}, {0.12f, 0.31f, 0.15f}, {0.13f, 0.34f, 0.16f}, {0.15f, 0.37f, 0.18f}};
constexpr Rgb kSteel{0.55f, 0.56f, 0.58f};
constexpr Rgb kGunMetal{0.13f, 0.13f, 0.14f};
constexpr Rgb kWood{0.42f, 0.27f, 0.14f};
constexpr Rgb kGlass{0.25f, 0.35f, 0.45f};

// A repeatable pseudo-random value in [0, 1) for an integer key (rock bumps, colour jitter).
float Hash(std::uint32_t n) {
    n = (n << 13U) ^ n;
    n = n * (n * n * 15731U + 789221U) + 1376312589U;
    return static_cast<float>(n & 0x7fffffffU) / 2147483648.0f;
}

// Emits triangles into the list, each turned to face away from its part's inside point, so the
// winding is always outward whatever order the corners come in.
class Builder {
public:
    explicit Builder(std::vector<Vertex>& out) : out_(out) {}

    void Tri(Vec3 a, Vec3 b, Vec3 c, Vec3 inside, Rgb col) {
        Vec3 n = Vec3::Cross(b - a, c - a);
        if (n.sqrMagnitude() < 1e-14f) return;
        const Vec3 centre = (a + b + c) / 3.0f;
        if (Vec3::Dot(n, centre - inside) < 0) {
            std::swap(b, c);
            n = -n;
        }
        n = n.normalized();
        for (Vec3 p : {a, b, c})
            out_.push_back({{p.x, p.y, p.z}, {n.x, n.y, n.z}, {col.r, col.g, col.b}});
    }
    void Quad(Vec3 a, Vec3 b, Vec3 c, Vec3 d, Vec3 inside, Rgb col) {
        Tri(a, b, c, inside, col);
        Tri(a, c, d, inside, col);
    }

    // A unit cube centred on the origin, placed by `xf`.
    void Box(const Mat4& xf, Rgb col) {
        auto p = [&](float x, float y, float z) { return xf.Point({x, y, z}); };
        const Vec3 in = xf.Point({0, 0, 0});
        const float h = 0.5f;
        Quad(p(-h, -h, -h), p(h, -h, -h), p(h, h, -h), p(-h, h, -h), in, col);
        Quad(p(-h, -h, h), p(h, -h, h), p(h, h, h), p(-h, h, h), in, col);
        Quad(p(-h, -h, -h), p(-h, h, -h), p(-h, h, h), p(-h, -h, h), in, col);
        Quad(p(h, -h, -h), p(h, h, -h), p(h, h, h), p(h, -h, h), in, col);
        Quad(p(-h, -h, -h), p(h, -h, -h), p(h, -h, h), p(-h, -h, h), in, col);
        Quad(p(-h, h, -h), p(h, h, -h), p(h, h, h), p(-h, h, h), in, col);
    }

    // An upright tube from y -0.5 to 0.5, radius 0.5 at the bottom and 0.5 x `top` at the top
    // (0 makes a cone), closed at both ends.
    void Tube(const Mat4& xf, Rgb col, int slices, float top = 1) {
        const Vec3 in = xf.Point({0, 0, 0});
        const Vec3 bottomCentre = xf.Point({0, -0.5f, 0}), topCentre = xf.Point({0, 0.5f, 0});
        for (int i = 0; i < slices; ++i) {
            const float a0 = 2 * kPi * static_cast<float>(i) / static_cast<float>(slices);
            const float a1 = 2 * kPi * static_cast<float>(i + 1) / static_cast<float>(slices);
            const Vec3 b0 = xf.Point({0.5f * std::cos(a0), -0.5f, 0.5f * std::sin(a0)});
            const Vec3 b1 = xf.Point({0.5f * std::cos(a1), -0.5f, 0.5f * std::sin(a1)});
            const float r = 0.5f * top;
            const Vec3 t0 = xf.Point({r * std::cos(a0), 0.5f, r * std::sin(a0)});
            const Vec3 t1 = xf.Point({r * std::cos(a1), 0.5f, r * std::sin(a1)});
            Tri(b0, b1, bottomCentre, in, col);
            if (top > 0) {
                Quad(b0, b1, t1, t0, in, col);
                Tri(t0, t1, topCentre, in, col);
            } else {
                Tri(b0, b1, topCentre, in, col);
            }
        }
    }

    // A sphere of diameter 1 on a latitude and longitude grid. `bump` moves each grid point in
    // or out at random (rocks); `squash` shortens the upper and lower halves (capsule ends).
    void Ball(const Mat4& xf, Rgb col, int slices, int stacks, float bump = 0,
              std::uint32_t seed = 0, float flatBottom = -1) {
        auto point = [&](int i, int j) {
            const float lat = kPi * (static_cast<float>(j) / static_cast<float>(stacks) - 0.5f);
            const float lon = 2 * kPi * static_cast<float>(i % slices) / static_cast<float>(slices);
            float r = 0.5f;
            if (bump > 0 && j > 0 && j < stacks)
                r *= 1 + bump * (Hash(seed + static_cast<std::uint32_t>(j * 131 + (i % slices))) -
                                 0.5f);
            Vec3 p{r * std::cos(lat) * std::cos(lon), r * std::sin(lat),
                   r * std::cos(lat) * std::sin(lon)};
            if (flatBottom > -1 && p.y < flatBottom) p.y = flatBottom;
            return xf.Point(p);
        };
        const Vec3 in = xf.Point({0, 0, 0});
        for (int j = 0; j < stacks; ++j)
            for (int i = 0; i < slices; ++i) {
                Rgb c = col;
                if (bump > 0) {
                    const float k = 0.85f + 0.3f * Hash(seed + 7919U +
                                                        static_cast<std::uint32_t>(j * slices + i));
                    c = {col.r * k, col.g * k, col.b * k};
                }
                const Vec3 a = point(i, j), b = point(i + 1, j), d = point(i, j + 1),
                           e = point(i + 1, j + 1);
                if (j > 0) Tri(a, b, e, in, c);
                if (j < stacks - 1) Tri(a, e, d, in, c);
            }
    }

    void Plane(Rgb col) {
        const Vec3 a{-0.5f, 0, -0.5f}, b{0.5f, 0, -0.5f}, c{0.5f, 0, 0.5f}, d{-0.5f, 0, 0.5f};
        Quad(a, b, c, d, {0, -1, 0}, col);  // facing up
        Quad(a, b, c, d, {0, 1, 0}, col);   // and down
    }

private:
    std::vector<Vertex>& out_;
};

Mat4 Place(Vec3 at, Vec3 size) { return Mat4::Translate(at) * Mat4::Scale(size); }

void BuildTree(Builder& b) {
    b.Tube(Place({0, 0.14f, 0}, {0.07f, 0.28f, 0.07f}), kBark, 6, 0.7f);
    // Layered crown: wide cones at the bottom, narrower towards the tip.
    const struct {
        float base, height, width;
    } layers[4] = {
        {0.12f, 0.42f, 1.0f}, {0.32f, 0.36f, 0.78f}, {0.52f, 0.3f, 0.56f}, {0.7f, 0.3f, 0.34f}};
    for (int i = 0; i < 4; ++i) {
        const auto& l = layers[i];
        b.Tube(Place({0, l.base + l.height / 2, 0}, {l.width, l.height, l.width}) *
                   Mat4::RotateY(static_cast<float>(i) * 22.5f),
               kNeedles[i], 8, 0);
    }
}

void BuildWindmill(Builder& b) {
    // Four legs leaning in from a wide base to a narrow top, braced at a few heights.
    const float base = 0.16f, top = 0.04f, thick = 0.012f;
    const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (const auto& c : corners) {
        const Vec3 from{c[0] * base, 0, c[1] * base}, to{c[0] * top, 0.95f, c[1] * top};
        const Vec3 mid = (from + to) / 2.0f;
        const float tiltX = std::atan2(to.z - from.z, to.y) * 180 / kPi;
        const float tiltZ = -std::atan2(to.x - from.x, to.y) * 180 / kPi;
        b.Box(Mat4::Translate(mid) * Mat4::RotateZ(tiltZ) * Mat4::RotateX(tiltX) *
                  Mat4::Scale({thick, 0.96f, thick}),
              kSteel);
    }
    for (float y : {0.2f, 0.45f, 0.7f}) {
        const float w = base + (top - base) * (y / 0.95f);
        for (int side = 0; side < 4; ++side) {
            const bool alongX = side % 2 == 0;
            const float sign = side < 2 ? -1.0f : 1.0f;
            const Vec3 at = alongX ? Vec3{0, y, sign * w} : Vec3{sign * w, y, 0};
            const Vec3 size = alongX ? Vec3{2 * w, thick * 0.7f, thick * 0.7f}
                                     : Vec3{thick * 0.7f, thick * 0.7f, 2 * w};
            b.Box(Place(at, size), kSteel);
        }
    }
    b.Box(Place({0, 0.95f, 0}, {0.1f, 0.02f, 0.1f}), kSteel);        // platform
    b.Box(Place({0, 1.0f, -0.01f}, {0.05f, 0.06f, 0.14f}), kSteel);  // head
    b.Box(Place({0, 1.0f, -0.14f}, {0.005f, 0.07f, 0.1f}), kWhite);  // tail vane
}

void BuildRotor(Builder& b) {
    b.Tube(Mat4::RotateX(90) * Mat4::Scale({0.07f, 0.04f, 0.07f}), kSteel, 8);
    for (int i = 0; i < 4; ++i)
        b.Box(Mat4::RotateZ(static_cast<float>(i) * 90) *
                  Place({0.27f, 0, 0}, {0.45f, 0.07f, 0.01f}) * Mat4::RotateX(12),
              kWhite);
}

void BuildBullet(Builder& b) {
    b.Tube(Mat4::RotateX(90) * Place({0, -0.1f, 0}, {1, 0.8f, 1}), kWhite, 6);
    b.Tube(Mat4::RotateX(90) * Place({0, 0.4f, 0}, {1, 0.2f, 1}), kWhite, 6, 0);
}

void BuildGun(Builder& b) {
    const Mat4 alongZ = Mat4::RotateX(90);  // tubes are upright; turn them to lie along +z
    b.Box(Place({0, -0.02f, -0.33f}, {0.05f, 0.1f, 0.34f}), kWood);    // stock
    b.Box(Place({0, -0.07f, -0.1f}, {0.035f, 0.1f, 0.06f}), kWood);    // grip
    b.Box(Place({0, 0.0f, 0.02f}, {0.05f, 0.06f, 0.3f}), kGunMetal);   // receiver
    b.Box(Place({0, -0.025f, 0.24f}, {0.045f, 0.04f, 0.22f}), kWood);  // fore-end
    b.Tube(Place({0, 0.01f, 0.3f}, {1, 1, 1}) * alongZ * Mat4::Scale({0.022f, 0.42f, 0.022f}),
           kGunMetal, 8);  // barrel
    b.Tube(Place({0, 0.075f, 0.03f}, {1, 1, 1}) * alongZ * Mat4::Scale({0.05f, 0.3f, 0.05f}),
           kGunMetal, 10);  // scope tube
    b.Tube(Place({0, 0.075f, 0.19f}, {1, 1, 1}) * alongZ * Mat4::Scale({0.065f, 0.03f, 0.065f}),
           kGlass, 10);                                                  // front lens
    b.Box(Place({0, 0.045f, 0.03f}, {0.02f, 0.02f, 0.12f}), kGunMetal);  // scope mount
}

}  // namespace

MeshLibrary BuildMeshLibrary() {
    MeshLibrary lib;
    lib.vertices.reserve(16384);
    Builder b(lib.vertices);
    auto mesh = [&](MeshId id, auto&& build) {
        MeshRange& r = lib.ranges[static_cast<std::size_t>(id)];
        r.first = static_cast<int>(lib.vertices.size());
        build();
        r.count = static_cast<int>(lib.vertices.size()) - r.first;
    };
    mesh(MeshId::Box, [&] { b.Box(Mat4{}, kWhite); });
    mesh(MeshId::Sphere, [&] { b.Ball(Mat4{}, kWhite, 9, 6); });
    mesh(MeshId::Cylinder, [&] { b.Tube(Mat4{}, kWhite, 8); });
    mesh(MeshId::Cone, [&] { b.Tube(Mat4{}, kWhite, 12, 0); });
    mesh(MeshId::Capsule, [&] {
        b.Tube(Mat4::Scale({1, 0.5f, 1}), kWhite, 12);
        b.Ball(Place({0, 0.25f, 0}, {1, 0.5f, 1}), kWhite, 12, 8, 0, 0, 0);
        b.Ball(Place({0, -0.25f, 0}, {1, 0.5f, 1}) * Mat4::RotateX(180), kWhite, 12, 8, 0, 0, 0);
    });
    mesh(MeshId::Plane, [&] { b.Plane(kWhite); });
    mesh(MeshId::Tree, [&] { BuildTree(b); });
    mesh(MeshId::Rock, [&] { b.Ball(Mat4{}, kWhite, 9, 6, 0.45f, 17, -0.3f); });
    mesh(MeshId::Windmill, [&] { BuildWindmill(b); });
    mesh(MeshId::Rotor, [&] { BuildRotor(b); });
    mesh(MeshId::Bullet, [&] { BuildBullet(b); });
    mesh(MeshId::Gun, [&] { BuildGun(b); });
    mesh(MeshId::SphereFar, [&] { b.Ball(Mat4{}, kWhite, 6, 4); });
    mesh(MeshId::CylinderFar, [&] { b.Tube(Mat4{}, kWhite, 5); });
    return lib;
}

bool MeshForShape(engine::Shape shape, MeshId& out) {
    using engine::Shape;
    switch (shape) {
        case Shape::Box:
            out = MeshId::Box;
            return true;
        case Shape::Sphere:
            out = MeshId::Sphere;
            return true;
        case Shape::Cylinder:
            out = MeshId::Cylinder;
            return true;
        case Shape::Cone:
            out = MeshId::Cone;
            return true;
        case Shape::Capsule:
            out = MeshId::Capsule;
            return true;
        case Shape::Plane:
            out = MeshId::Plane;
            return true;
        case Shape::Tree:
            out = MeshId::Tree;
            return true;
        case Shape::Rock:
            out = MeshId::Rock;
            return true;
        case Shape::Windmill:
            out = MeshId::Windmill;
            return true;
        case Shape::Rotor:
            out = MeshId::Rotor;
            return true;
        case Shape::Bullet:
            out = MeshId::Bullet;
            return true;
        case Shape::Gun:
            out = MeshId::Gun;
            return true;
        case Shape::Deer:
            return false;
    }
    return false;
}

}  // namespace desktop

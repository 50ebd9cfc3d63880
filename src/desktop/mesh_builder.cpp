/*
 * Appends triangles for procedural shapes to vertex and index vectors that the caller owns. Shapes
 * with hard edges go through FlatTriangle, which gives each face its own corners; smooth ones
 * share corners through Add and Triangle. Both paths drop slivers and settle the winding
 * themselves, so a shape may list a face's corners in either direction. Indices count from the
 * start of the shared vectors, so a smooth shape must note the vertex count before its first Add
 * and offset from it. Randomness comes from the arguments alone, so equal seeds rebuild equal
 * meshes.
 */
#include "desktop/mesh_builder.h"

#include <algorithm>
#include <cmath>

namespace desktop {
namespace {

using engine::Vec3;

constexpr float kPi = 3.14159265358979f;

// The value at one integer grid point. Negative coordinates wrap to large unsigned numbers, which
// is well defined, so noise works on both sides of the origin.
float Lattice(int x, int y, int z) {
    return Hash01((static_cast<std::uint32_t>(x) * 73856093u) ^
                  (static_cast<std::uint32_t>(y) * 19349663u) ^
                  (static_cast<std::uint32_t>(z) * 83492791u));
}

}  // namespace

// Unsigned arithmetic wraps on purpose here. The low 31 bits are kept and divided by 2^31: for n =
// 0 only the last constant remains, giving 1376312589 / 2147483648, about 0.64.
float Hash01(std::uint32_t n) {
    n = (n << 13U) ^ n;
    n = n * (n * n * 15731U + 789221U) + 1376312589U;
    return static_cast<float>(n & 0x7fffffffU) / 2147483648.0f;
}

float Noise3(Vec3 p) {
    // floor, not a plain cast, which would round towards zero: -0.3 must lie in cell -1 at
    // fraction 0.7.
    const int x = static_cast<int>(std::floor(p.x)), y = static_cast<int>(std::floor(p.y)),
              z = static_cast<int>(std::floor(p.z));
    // The curve is level at 0 and 1, so neighbouring cells meet without a crease; 0.25 becomes
    // 0.156.
    auto fade = [](float t) { return t * t * (3 - 2 * t); };
    const float fx = fade(p.x - static_cast<float>(x)), fy = fade(p.y - static_cast<float>(y)),
                fz = fade(p.z - static_cast<float>(z));
    auto lerp = [](float a, float b, float t) { return a + (b - a) * t; };
    const float x00 = lerp(Lattice(x, y, z), Lattice(x + 1, y, z), fx);
    const float x10 = lerp(Lattice(x, y + 1, z), Lattice(x + 1, y + 1, z), fx);
    const float x01 = lerp(Lattice(x, y, z + 1), Lattice(x + 1, y, z + 1), fx);
    const float x11 = lerp(Lattice(x, y + 1, z + 1), Lattice(x + 1, y + 1, z + 1), fx);
    return lerp(lerp(x00, x10, fy), lerp(x01, x11, fy), fz);
}

std::uint32_t MeshBuilder::Add(Vec3 p, Vec3 n, Rgba c) {
    // Callers may pass normals of any length. One too short to have a direction becomes straight
    // up instead of being divided by almost zero.
    const Vec3 u = n.sqrMagnitude() > 1e-12f ? n.normalized() : Vec3::up();
    vertices_.push_back({{p.x, p.y, p.z}, {u.x, u.y, u.z}, {c.r, c.g, c.b, c.tint}});
    return static_cast<std::uint32_t>(vertices_.size() - 1);
}

void MeshBuilder::Triangle(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
    auto at = [&](std::uint32_t i) {
        const float* p = vertices_[i].position;
        return Vec3{p[0], p[1], p[2]};
    };
    auto normal = [&](std::uint32_t i) {
        const float* n = vertices_[i].normal;
        return Vec3{n[0], n[1], n[2]};
    };
    // The cross product's length is twice the area, so corners that coincide or lie in a line are
    // dropped here and leave no indices.
    const Vec3 face = Vec3::Cross(at(b) - at(a), at(c) - at(a));
    if (face.sqrMagnitude() < 1e-16f) return;
    // The corners' normals must be right before this call, since their sum alone decides which
    // side is the front.
    if (Vec3::Dot(face, normal(a) + normal(b) + normal(c)) < 0) std::swap(b, c);
    indices_.insert(indices_.end(), {a, b, c});
}

void MeshBuilder::FlatTriangle(Vec3 a, Vec3 b, Vec3 c, Vec3 inside, Rgba col) {
    Vec3 n = Vec3::Cross(b - a, c - a);
    if (n.sqrMagnitude() < 1e-16f) return;
    // The direction from `inside` to the triangle's centre shows which way is out. The normal is
    // flipped together with the winding so that the two keep agreeing.
    if (Vec3::Dot(n, (a + b + c) / 3.0f - inside) < 0) {
        std::swap(b, c);
        n = -n;
    }
    const std::uint32_t i = Add(a, n, col);
    Add(b, n, col);
    Add(c, n, col);
    indices_.insert(indices_.end(), {i, i + 1, i + 2});
}

// The corners must go round the edge in order, in either direction, because the split runs from a
// to c.
void MeshBuilder::FlatQuad(Vec3 a, Vec3 b, Vec3 c, Vec3 d, Vec3 inside, Rgba col) {
    FlatTriangle(a, b, c, inside, col);
    FlatTriangle(a, c, d, inside, col);
}

void MeshBuilder::Box(const Mat4& xf, Rgba col) {
    auto p = [&](float x, float y, float z) { return xf.Point({x, y, z}); };
    // The centre goes through the same transform as the corners, so the faces still turn outwards
    // when `xf` mirrors the box.
    const Vec3 in = xf.Point({0, 0, 0});
    const float h = 0.5f;
    FlatQuad(p(-h, -h, -h), p(h, -h, -h), p(h, h, -h), p(-h, h, -h), in, col);
    FlatQuad(p(-h, -h, h), p(h, -h, h), p(h, h, h), p(-h, h, h), in, col);
    FlatQuad(p(-h, -h, -h), p(-h, h, -h), p(-h, h, h), p(-h, -h, h), in, col);
    FlatQuad(p(h, -h, -h), p(h, h, -h), p(h, h, h), p(h, -h, h), in, col);
    FlatQuad(p(-h, -h, -h), p(h, -h, -h), p(h, -h, h), p(-h, -h, h), in, col);
    FlatQuad(p(-h, h, -h), p(h, h, -h), p(h, h, h), p(-h, h, h), in, col);
}

void MeshBuilder::Tube(const Mat4& xf, Rgba col, int sides, float top, bool caps) {
    const Vec3 in = xf.Point({0, 0, 0});
    // Corners are stored in pairs, bottom then top, so side i has its bottom at first + 2i and its
    // top right after it.
    const std::uint32_t first = static_cast<std::uint32_t>(vertices_.size());
    for (int i = 0; i < sides; ++i) {
        const float a = 2 * kPi * static_cast<float>(i) / static_cast<float>(sides);
        const float c = std::cos(a), s = std::sin(a);
        // The side's normal leans up as the tube narrows.
        const Vec3 n = xf.Direction({c, 0.5f * (1 - top), s});
        Add(xf.Point({0.5f * c, -0.5f, 0.5f * s}), n, col);
        Add(xf.Point({0.5f * top * c, 0.5f, 0.5f * top * s}), n, col);
    }
    for (int i = 0; i < sides; ++i) {
        const std::uint32_t b0 = first + 2 * static_cast<std::uint32_t>(i);
        // The remainder joins the last side to the first: with 6 sides, side 5 ends at pair 0.
        const std::uint32_t b1 = first + 2 * static_cast<std::uint32_t>((i + 1) % sides);
        Triangle(b0, b1, b1 + 1);
        // In a cone the top corners all meet at the tip, so this half of each side would have no
        // area.
        if (top > 0) Triangle(b0, b1 + 1, b0 + 1);
    }
    if (!caps) return;
    for (int i = 0; i < sides; ++i) {
        const float a0 = 2 * kPi * static_cast<float>(i) / static_cast<float>(sides);
        const float a1 = 2 * kPi * static_cast<float>(i + 1) / static_cast<float>(sides);
        // The ends get corners of their own, with flat normals, which keeps the rim a hard edge
        // against the smooth sides.
        FlatTriangle(xf.Point({0.5f * std::cos(a0), -0.5f, 0.5f * std::sin(a0)}),
                     xf.Point({0.5f * std::cos(a1), -0.5f, 0.5f * std::sin(a1)}),
                     xf.Point({0, -0.5f, 0}), in, col);
        if (top > 0)
            FlatTriangle(xf.Point({0.5f * top * std::cos(a0), 0.5f, 0.5f * top * std::sin(a0)}),
                         xf.Point({0.5f * top * std::cos(a1), 0.5f, 0.5f * top * std::sin(a1)}),
                         xf.Point({0, 0.5f, 0}), in, col);
    }
}

void MeshBuilder::Ball(const Mat4& xf, int sides, int stacks, float lumps, std::uint32_t seed,
                       float floor, const std::function<Rgba(Vec3)>& shade, bool flat) {
    // Moves each seed to its own region of the noise, so balls with different seeds get different
    // lumps.
    const Vec3 offset{Hash01(seed) * 50, Hash01(seed + 1) * 50, Hash01(seed + 2) * 50};
    // Row j runs from the bottom pole (0) to the top pole (`stacks`). `unit` returns the direction
    // before lumps and floor, so the colouring ignores both. With lumps at 0.24 the radius stays
    // within 0.5 * (1 ± 0.3), that is 0.35 to 0.65.
    auto point = [&](int i, int j, Vec3& unit) {
        const float lat = kPi * (static_cast<float>(j) / static_cast<float>(stacks) - 0.5f);
        const float lon = 2 * kPi * static_cast<float>(i % sides) / static_cast<float>(sides);
        unit = {std::cos(lat) * std::cos(lon), std::sin(lat), std::cos(lat) * std::sin(lon)};
        float r = 0.5f;
        if (lumps > 0)
            r *= 1 + lumps * (Noise3(unit * 2.2f + offset) - 0.5f) * 2 +
                 lumps * 0.5f * (Noise3(unit * 5.1f + offset) - 0.5f);
        Vec3 p = unit * r;
        if (floor > -0.5f && p.y < floor) p.y = floor;
        return p;
    };
    const Vec3 in = xf.Point({0, 0, 0});
    if (flat) {
        for (int j = 0; j < stacks; ++j)
            for (int i = 0; i < sides; ++i) {
                Vec3 ua, ub, ud, ue;
                const Vec3 a = xf.Point(point(i, j, ua)), b = xf.Point(point(i + 1, j, ub)),
                           d = xf.Point(point(i, j + 1, ud)), e = xf.Point(point(i + 1, j + 1, ue));
                const Rgba c = shade((ua + ub + ud + ue) / 4.0f);
                // At the bottom pole a and b coincide, at the top pole d and e do, so each end row
                // has one triangle per cell.
                if (j > 0) FlatTriangle(a, b, e, in, c);
                if (j < stacks - 1) FlatTriangle(a, e, d, in, c);
            }
        return;
    }
    // Smooth: a shared corner per grid point (one at each pole), normals from the faces round it.
    const std::uint32_t first = static_cast<std::uint32_t>(vertices_.size());
    std::vector<Vec3> places;
    std::vector<Vec3> units;
    // Must match the order in which `places` is filled: both poles, then the rows between. With 12
    // sides, point (3, 2) is first + 2 + 12 + 3.
    auto index = [&](int i, int j) -> std::uint32_t {
        if (j == 0) return first;
        if (j == stacks) return first + 1;
        return first + 2 + static_cast<std::uint32_t>((j - 1) * sides + (i % sides));
    };
    for (int j : {0, stacks}) {
        Vec3 u;
        places.push_back(xf.Point(point(0, j, u)));
        units.push_back(u);
    }
    for (int j = 1; j < stacks; ++j)
        for (int i = 0; i < sides; ++i) {
            Vec3 u;
            places.push_back(xf.Point(point(i, j, u)));
            units.push_back(u);
        }
    std::vector<Vec3> normals(places.size());
    auto accumulate = [&](std::uint32_t a, std::uint32_t b, std::uint32_t c) {
        const Vec3 pa = places[a - first], pb = places[b - first], pc = places[c - first];
        // The normal is left at its full length, so larger faces weigh more in a corner's average.
        Vec3 n = Vec3::Cross(pb - pa, pc - pa);
        if (Vec3::Dot(n, (pa + pb + pc) / 3.0f - in) < 0) n = -n;
        for (std::uint32_t k : {a, b, c}) normals[k - first] = normals[k - first] + n;
    };
    for (int j = 0; j < stacks; ++j)
        for (int i = 0; i < sides; ++i) {
            if (j > 0) accumulate(index(i, j), index(i + 1, j), index(i + 1, j + 1));
            if (j < stacks - 1) accumulate(index(i, j), index(i + 1, j + 1), index(i, j + 1));
        }
    // Corners can be added only once all faces have been summed, and the triangles only after
    // that, because Triangle reads the stored normals.
    for (std::size_t k = 0; k < places.size(); ++k) Add(places[k], normals[k], shade(units[k]));
    for (int j = 0; j < stacks; ++j)
        for (int i = 0; i < sides; ++i) {
            if (j > 0) Triangle(index(i, j), index(i + 1, j), index(i + 1, j + 1));
            if (j < stacks - 1) Triangle(index(i, j), index(i + 1, j + 1), index(i, j + 1));
        }
}

void MeshBuilder::Loft(const std::vector<Ring>& rings, int sides,
                       const std::function<Rgba(int, float)>& shade, bool capStart, bool capEnd,
                       Vec3 tip) {
    // Too few rings or sides to enclose anything: nothing is added.
    if (rings.size() < 2 || sides < 3) return;
    const std::uint32_t first = static_cast<std::uint32_t>(vertices_.size());
    for (std::size_t r = 0; r < rings.size(); ++r) {
        const Ring& ring = rings[r];
        const float ax = std::max(ring.axisX.sqrMagnitude(), 1e-12f);
        const float ay = std::max(ring.axisY.sqrMagnitude(), 1e-12f);
        for (int i = 0; i < sides; ++i) {
            const float around = static_cast<float>(i) / static_cast<float>(sides);
            const float a = 2 * kPi * around;
            const float c = std::cos(a), s = std::sin(a);
            const Vec3 p = ring.centre + ring.axisX * c + ring.axisY * s;
            // Dividing by the squared length gives an ellipse's true normal when the half-axes are
            // perpendicular. With half-axes 2 and 1, at 45 degrees the parts are 0.35 and 0.71,
            // leaning to the flatter side. The lower bound above keeps a zero axis from dividing
            // by zero.
            const Vec3 n = ring.axisX * (c / ax) + ring.axisY * (s / ay);
            Add(p, n, shade(static_cast<int>(r), around));
        }
    }
    auto at = [&](std::size_t r, int i) {
        return first + static_cast<std::uint32_t>(r * static_cast<std::size_t>(sides) +
                                                  static_cast<std::size_t>(i % sides));
    };
    for (std::size_t r = 0; r + 1 < rings.size(); ++r)
        for (int i = 0; i < sides; ++i) {
            Triangle(at(r, i), at(r + 1, i), at(r + 1, i + 1));
            Triangle(at(r, i), at(r + 1, i + 1), at(r, i + 1));
        }
    const Vec3 forward = rings.back().centre - rings.front().centre;
    if (capStart) {
        // The cap shares the ring's corners and adds only its centre, so the shading runs smoothly
        // over the rim.
        const std::uint32_t c = Add(rings.front().centre, -forward, shade(0, 0));
        for (int i = 0; i < sides; ++i) Triangle(c, at(0, i + 1), at(0, i));
    }
    if (capEnd) {
        const std::size_t last = rings.size() - 1;
        // `tip` is used as given and defaults to the origin, so a caller closing the end must pass
        // one; the last ring's centre makes a flat cap.
        const std::uint32_t c = Add(tip, forward, shade(static_cast<int>(last), 0));
        for (int i = 0; i < sides; ++i) Triangle(c, at(last, i), at(last, i + 1));
    }
}

}  // namespace desktop

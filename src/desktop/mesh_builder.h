#pragma once
// Builds the procedural meshes: indexed triangles with a normal and a colour per corner.
//
// Every triangle is wound so that its front faces outwards, as the scene drawing's face
// culling expects: flat triangles face away from a point inside their part, smooth ones the way
// their corners' normals point. A corner's colour has four values: red, green, blue, and how
// much the renderer's own colour tints it (1: the colour is a shade of the renderer's colour,
// as a tree's crown is; 0: it is the colour itself, as the bark is).
#include <cstdint>
#include <functional>
#include <vector>

#include "desktop/render_math.h"
#include "platform/engine/math.h"

namespace desktop {

struct Vertex {
    float position[3];
    float normal[3];
    float color[4];
};

struct Rgba {
    float r = 1, g = 1, b = 1, tint = 1;
};

// The colour a renderer tints (a shade of it) and a fixed colour.
inline constexpr Rgba Tinted(float shade = 1) { return {shade, shade, shade, 1}; }
inline constexpr Rgba Fixed(float r, float g, float b) { return {r, g, b, 0}; }

// A repeatable pseudo-random value in [0, 1) for an integer key.
float Hash01(std::uint32_t n);
// Smooth noise in about [0, 1] over space, for lumpy shapes.
float Noise3(engine::Vec3 p);

class MeshBuilder {
public:
    MeshBuilder(std::vector<Vertex>& vertices, std::vector<std::uint32_t>& indices)
        : vertices_(vertices), indices_(indices) {}

    std::uint32_t Add(engine::Vec3 p, engine::Vec3 n, Rgba c);
    // A triangle of three corners added before, turned to face the way their normals point.
    void Triangle(std::uint32_t a, std::uint32_t b, std::uint32_t c);
    // A flat triangle (its own three corners) facing away from `inside`.
    void FlatTriangle(engine::Vec3 a, engine::Vec3 b, engine::Vec3 c, engine::Vec3 inside,
                      Rgba col);
    void FlatQuad(engine::Vec3 a, engine::Vec3 b, engine::Vec3 c, engine::Vec3 d,
                  engine::Vec3 inside, Rgba col);

    // A unit cube centred on the origin, placed by `xf`, flat.
    void Box(const Mat4& xf, Rgba col);
    // An upright tube from y -0.5 to 0.5 of diameter 1 at the bottom and `top` at the top (0: a
    // cone), placed by `xf`; smooth sides, flat ends.
    void Tube(const Mat4& xf, Rgba col, int sides, float top = 1, bool caps = true);
    // A ball of diameter 1 on a `sides` x `stacks` grid placed by `xf`. `lumps` pushes each
    // point in or out by smooth noise (seeded), `floor` flattens what lies below it (-0.5: not),
    // `shade(point on the unit ball)` colours the corners; `flat` gives every face its own
    // normal (rocks).
    void Ball(const Mat4& xf, int sides, int stacks, float lumps, std::uint32_t seed, float floor,
              const std::function<Rgba(engine::Vec3)>& shade, bool flat = false);
    // A tube along a line of rings: centre, the ring's two half-axes (the tube's direction is
    // across both), `sides` corners round each, coloured by `shade(ring, share round)`; `capEnd`
    // closes the last ring with a point at `tip`.
    struct Ring {
        engine::Vec3 centre, axisX, axisY;
    };
    void Loft(const std::vector<Ring>& rings, int sides,
              const std::function<Rgba(int ring, float around)>& shade, bool capStart, bool capEnd,
              engine::Vec3 tip = {});

    std::size_t vertexCount() const { return vertices_.size(); }
    std::size_t indexCount() const { return indices_.size(); }

private:
    std::vector<Vertex>& vertices_;
    std::vector<std::uint32_t>& indices_;
};

}  // namespace desktop

#pragma once
// The procedural shapes the scene drawing knows, built once into one vertex list: flat-shaded
// low-poly triangles with a normal and a base colour per vertex (a renderer's colour tints it).
//
// Unit sizes: Box, Sphere, Cylinder, Capsule, Rock and Plane span 1 along each used axis and are
// centred on their origin; Cone spans -0.5..0.5 upright with its base at the bottom; Tree and
// Windmill stand on their origin with height 1; Rotor turns in the x/y plane with diameter 1;
// Bullet and Gun lie along +z with length 1.
#include <array>
#include <cstdint>
#include <vector>

#include "platform/engine/renderer.h"

namespace desktop {

struct Vertex {
    float position[3];
    float normal[3];
    float color[3];
};

// One mesh per engine::Shape that has a fixed form (Deer is put together from the others).
enum class MeshId : std::uint8_t {
    Box,
    Sphere,
    Cylinder,
    Cone,
    Capsule,
    Plane,
    Tree,
    Rock,
    Windmill,
    Rotor,
    Bullet,
    Gun,
    // Fewer-sided Sphere and Cylinder for the parts of deer that look small in the view.
    SphereFar,
    CylinderFar,
};
inline constexpr int kMeshCount = 14;

struct MeshRange {
    int first = 0;  // first vertex in the library's list
    int count = 0;  // vertices (a multiple of 3)
};

struct MeshLibrary {
    std::vector<Vertex> vertices;
    std::array<MeshRange, kMeshCount> ranges{};

    const MeshRange& range(MeshId id) const { return ranges[static_cast<std::size_t>(id)]; }
};

// Builds every mesh; the same every time.
MeshLibrary BuildMeshLibrary();

// The mesh a shape is drawn with; false for Deer, which has no single mesh.
bool MeshForShape(engine::Shape shape, MeshId& out);

}  // namespace desktop

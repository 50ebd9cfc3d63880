#pragma once
// The procedural shapes the scene drawing knows, built once into one indexed vertex list, each
// with a normal and a colour per corner (see mesh_builder.h for how a renderer's colour tints
// them).
//
// Unit sizes: Box, Sphere, Cylinder, Capsule, Rock and Plane span 1 along each used axis and are
// centred on their origin; Cone spans -0.5..0.5 upright with its base at the bottom; trees,
// bushes and the windmill stand on their origin with height 1 and width about 1; Rotor turns in
// the x/y plane with diameter 1; Bullet and the guns lie along +z with length about 1. The
// ground cover's tufts stand on their origin, about a unit high.
//
// Trees, bushes and rocks come in a few forms each, and in one form with fewer corners for when
// they look small (the far forms).
#include <array>
#include <cstdint>
#include <vector>

#include "desktop/mesh_builder.h"
#include "platform/engine/renderer.h"

namespace desktop {

enum class MeshId : std::uint8_t {
    Box,
    Sphere,
    Cylinder,
    Cone,
    Capsule,
    Plane,
    Windmill,
    Rotor,
    Bullet,
    Conifer0,
    Conifer1,
    Conifer2,
    ConiferFar,
    Broadleaf0,
    Broadleaf1,
    Broadleaf2,
    BroadleafFar,
    Bush0,
    Bush1,
    BushFar,
    Rock0,
    Rock1,
    Rock2,
    Rock3,
    RockFar,
    Gun0,
    Gun1,
    Gun2,
    Gun3,
    Gun4,
    Gun5,
    // Ground cover, drawn by its own program: a grass tuft, a flower on its stem, a heather clump.
    Grass,
    Flower,
    Heather,
};
inline constexpr int kMeshCount = 34;

struct MeshRange {
    std::uint32_t firstIndex = 0;  // in the library's index list
    std::uint32_t indexCount = 0;  // a multiple of 3
};

struct MeshLibrary {
    std::vector<Vertex> vertices;
    std::vector<std::uint32_t> indices;
    std::array<MeshRange, kMeshCount> ranges{};

    const MeshRange& range(MeshId id) const { return ranges[static_cast<std::size_t>(id)]; }
};

// Builds every mesh; the same every time.
MeshLibrary BuildMeshLibrary();

// The mesh a renderer of `shape` is drawn with, for its `variant` and whether it looks small
// (`far`); false for Deer, which has no single mesh. A Gun is drawn as the gun of `variant`'s
// slot.
bool MeshForShape(engine::Shape shape, int variant, bool far, MeshId& out);

// The gun in slot 0..5.
MeshId GunMesh(int slot);

}  // namespace desktop

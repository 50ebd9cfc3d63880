/*
 * Generates the procedural meshes into one shared pair of vertex and index vectors and records
 * which run of indices belongs to each MeshId. BuildMeshLibrary opens a range, lets one builder
 * append through the shared MeshBuilder, then closes the range by counting what was added, so
 * builders must run one after another and never inside each other. Seeds are fixed numbers, so the
 * shapes are the same on each run. GunMesh and MeshForShape find an id by adding to the first id
 * of its family, which needs each family's ids to be consecutive in the enumeration.
 */
#include "desktop/mesh_library.h"

#include <cmath>
#include <cstdint>

#include "desktop/gun_shapes.h"
#include "desktop/render_math.h"

namespace desktop {
namespace {

using engine::Vec3;

constexpr float kPi = 3.14159265358979f;

// Full tint, so such a mesh takes the renderer's colour; the Fixed colours below keep their own.
constexpr Rgba kWhite = Tinted(1);
constexpr Rgba kBark = Fixed(0.33f, 0.23f, 0.15f);
constexpr Rgba kGreyBark = Fixed(0.36f, 0.31f, 0.26f);
constexpr Rgba kSteel = Fixed(0.55f, 0.56f, 0.58f);
constexpr Rgba kWhitePaint = Fixed(0.92f, 0.92f, 0.9f);

// The rightmost matrix acts first: the shape is scaled about its own origin, then moved, so `at`
// is not scaled.
Mat4 Place(Vec3 at, Vec3 size) { return Mat4::Translate(at) * Mat4::Scale(size); }

Rgba Shade(float k) { return Tinted(k); }

// A conifer of height 1: a short trunk and a crown of drooping skirts, wide at the bottom and
// narrow at the top, their rims jittered so that no two trees are the same. Undersides are
// darker, tips lighter; snow settles on the upper faces.
void BuildConifer(MeshBuilder& b, std::uint32_t seed, int layers, int sides) {
    // The trunk reaches from 0 to 0.22. Its open top is hidden in the lowest skirt, which starts
    // at 0.13.
    b.Tube(Place({0, 0.11f, 0}, {0.1f, 0.22f, 0.1f}), kBark, 6, 0.7f, false);
    for (int l = 0; l < layers; ++l) {
        const float k = static_cast<float>(l) / static_cast<float>(layers);
        // Skirts overlap: with 5 layers the first spans 0.13 to 0.47 and the second starts at
        // 0.26. The last is made 0.06 taller to form the tip, ending at 0.66 + 0.32 = 0.98.
        const float base = 0.13f + 0.66f * k;
        const float height = 0.34f - 0.1f * k + 0.06f * (l == layers - 1 ? 1.0f : 0.0f);
        const float width = (1.0f - 0.78f * k) *
                            (0.92f + 0.16f * Hash01(seed + 31U * static_cast<std::uint32_t>(l)));
        // Each skirt is turned by its own amount, so the rim corners of successive layers don't
        // line up.
        const float turn = Hash01(seed + 7U * static_cast<std::uint32_t>(l)) * 2 * kPi;
        // A cone's side normal rises by radius over height for each unit outwards. A skirt of
        // width 1 and height 0.34 gives 1.47.
        const float slope = (width / 2) / height;
        const std::uint32_t apex = b.Add({0, base + height, 0}, {0, 1, 0}, Shade(1.12f));
        std::vector<std::uint32_t> rim;
        // The underside's centre sits a little above the rim, which makes the skirt hollow below.
        const std::uint32_t under = b.Add({0, base + 0.05f, 0}, {0, -1, 0}, Shade(0.42f));
        std::vector<std::uint32_t> rimUnder;
        for (int i = 0; i < sides; ++i) {
            const float a = turn + 2 * kPi * static_cast<float>(i) / static_cast<float>(sides);
            // A key for each rim corner. The step of 17 between layers keeps the keys apart while
            // a skirt has at most 17 sides; the offsets 5 and 9 draw further values from the same
            // key.
            const std::uint32_t h = seed * 131U + static_cast<std::uint32_t>(l * 17 + i);
            const float r = width / 2 * (0.86f + 0.28f * Hash01(h));
            const float droop = -0.035f * Hash01(h + 5U);
            const Vec3 p{r * std::cos(a), base + droop, r * std::sin(a)};
            rim.push_back(
                b.Add(p, {std::cos(a), slope, std::sin(a)}, Shade(0.72f + 0.12f * Hash01(h + 9U))));
            // The same place is added a second time because the underside needs a downward normal
            // and a darker shade. Sharing the corner would blend the two surfaces and could turn
            // the lower triangles the wrong way.
            rimUnder.push_back(b.Add(p, {0, -1, 0}, Shade(0.45f)));
        }
        for (int i = 0; i < sides; ++i) {
            const int j = (i + 1) % sides;
            b.Triangle(apex, rim[static_cast<std::size_t>(i)], rim[static_cast<std::size_t>(j)]);
            b.Triangle(under, rimUnder[static_cast<std::size_t>(j)],
                       rimUnder[static_cast<std::size_t>(i)]);
        }
    }
}

// A leafy tree of height 1: a trunk with two boughs into a lumpy rounded crown, darker below.
void BuildBroadleaf(MeshBuilder& b, std::uint32_t seed, bool far) {
    // Between -4 and 4 degrees; the trunk uses 0.3 of it.
    const float lean = (Hash01(seed) - 0.5f) * 8;
    b.Tube(Place({0, 0.2f, 0}, {0.09f, 0.4f, 0.09f}) * Mat4::RotateZ(lean * 0.3f), kGreyBark,
           far ? 4 : 6, 0.65f, false);
    auto crownShade = [seed](Vec3 u) {
        // The shade rises from 0.64 at the bottom of the crown to 1 at its top, and noise shifts
        // it by up to 0.08 either way.
        const float n = Noise3(u * 3.1f + Vec3{static_cast<float>(seed % 13U), 0, 0});
        return Shade(0.64f + 0.36f * (u.y * 0.5f + 0.5f) + 0.16f * (n - 0.5f));
    };
    // The distant form leaves out the boughs and the second lobe and uses a coarser grid for the
    // crown.
    if (!far) {
        for (float side : {-1.0f, 1.0f}) {
            // Read from the right: the bough is sized and raised so that its foot is about at the
            // origin, tilted 28 to 38 degrees round that foot, then moved to the trunk. Tilting
            // before raising would swing it round its middle. Both boughs use the same angle,
            // mirrored.
            const Mat4 bough = Mat4::Translate({side * 0.02f, 0.34f, 0}) *
                               Mat4::RotateZ(-side * (28 + 10 * Hash01(seed + 3U))) *
                               Place({0, 0.12f, 0}, {0.045f, 0.25f, 0.045f});
            b.Tube(bough, kGreyBark, 5, 0.6f, false);
        }
    }
    // A broad crown low on the trunk, its outline broken into lobes.
    const float wide = 0.92f + 0.14f * Hash01(seed + 11U);
    // Before lumps the crown spans 0.24 to 0.96, so it covers the open end of the trunk at 0.4.
    // The floor of -0.5 leaves the underside lumpy.
    b.Ball(Place({0, 0.6f, 0}, {wide, 0.72f, wide * (0.88f + 0.12f * Hash01(seed + 5U))}),
           far ? 7 : 11, far ? 4 : 7, 0.38f, seed, -0.5f, crownShade);
    if (!far)
        b.Ball(Place({0.26f * (Hash01(seed + 8U) - 0.5f) * 2, 0.45f, 0.22f}, {0.52f, 0.4f, 0.5f}),
               7, 5, 0.3f, seed + 99U, -0.5f, crownShade);
}

// A round shrub standing on the ground, one unit high and wide.
void BuildBush(MeshBuilder& b, std::uint32_t seed, int sides, int stacks) {
    // The floor cuts off lumps that would hang below the ground: -0.46 lands at 0.48 - 0.46 *
    // 0.96, about 0.04.
    b.Ball(Place({0, 0.48f, 0}, {1, 0.96f, 1}), sides, stacks, 0.32f, seed, -0.46f, [seed](Vec3 u) {
        const float n = Noise3(u * 4.0f + Vec3{0, static_cast<float>(seed % 7U), 0});
        return Shade(0.6f + 0.4f * (u.y * 0.5f + 0.5f) + 0.2f * (n - 0.5f));
    });
}

// A boulder of faceted stone, flat where it sits in the ground.
void BuildRock(MeshBuilder& b, std::uint32_t seed, int sides, int stacks) {
    // The rock is centred on the origin with its flat base at -0.3, unlike the trees and bushes,
    // which stand on 0; whoever places it must allow for that.
    b.Ball(
        Mat4{}, sides, stacks, 0.24f, seed, -0.3f,
        [seed](Vec3 u) {
            // Flat shading asks for one colour per grid cell, so both triangles of a cell match.
            // Adding 2 keeps each component positive, as converting a negative float to unsigned
            // is undefined. The result lies between 0.72 and 1.13.
            return Shade(0.8f +
                         0.25f * Hash01(seed * 977U +
                                        static_cast<std::uint32_t>((u.x + 2) * 37 + (u.y + 2) * 91 +
                                                                   (u.z + 2) * 13)) +
                         0.08f * u.y);
        },
        true);
}

// The tower without its blades, which BuildRotor makes as a mesh of its own.
void BuildWindmill(MeshBuilder& b) {
    // Four legs leaning in from a wide base to a narrow top, braced at a few heights.
    const float base = 0.16f, top = 0.04f, thick = 0.012f;
    const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (const auto& c : corners) {
        const Vec3 from{c[0] * base, 0, c[1] * base}, to{c[0] * top, 0.95f, c[1] * top};
        const Vec3 mid = (from + to) / 2.0f;
        // Each leg is an upright bar tilted from its middle to run between its two ends. A leg at
        // -0.16 below and -0.04 above leans by atan2(0.12, 0.95), about 7 degrees. The Z angle is
        // negated because a positive turn about Z carries up towards -x.
        const float tiltX = std::atan2(to.z - from.z, to.y) * 180 / kPi;
        const float tiltZ = -std::atan2(to.x - from.x, to.y) * 180 / kPi;
        b.Box(Mat4::Translate(mid) * Mat4::RotateZ(tiltZ) * Mat4::RotateX(tiltX) *
                  Mat4::Scale({thick, 0.96f, thick}),
              kSteel);
    }
    for (float y : {0.2f, 0.45f, 0.7f}) {
        // Half the tower's width at this height, following the legs: at 0.45 it is 0.16 - 0.12 *
        // 0.47, about 0.10.
        const float w = base + (top - base) * (y / 0.95f);
        for (int side = 0; side < 4; ++side) {
            // Sides 0 and 2 are the bars along x at -z and +z; sides 1 and 3 run along z at -x and
            // +x.
            const bool alongX = side % 2 == 0;
            const float sign = side < 2 ? -1.0f : 1.0f;
            const Vec3 at = alongX ? Vec3{0, y, sign * w} : Vec3{sign * w, y, 0};
            const Vec3 size = alongX ? Vec3{2 * w, thick * 0.7f, thick * 0.7f}
                                     : Vec3{thick * 0.7f, thick * 0.7f, 2 * w};
            b.Box(Place(at, size), kSteel);
        }
    }
    b.Box(Place({0, 0.95f, 0}, {0.1f, 0.02f, 0.1f}), kSteel);             // platform
    b.Box(Place({0, 1.0f, -0.01f}, {0.05f, 0.06f, 0.14f}), kSteel);       // head
    // The vane lies towards -z, so the head's front is +z.
    b.Box(Place({0, 1.0f, -0.14f}, {0.005f, 0.07f, 0.1f}), kWhitePaint);  // tail vane
}

void BuildRotor(MeshBuilder& b) {
    // The quarter turn lays the upright tube along z, the axis the blades are set round.
    b.Tube(Mat4::RotateX(90) * Mat4::Scale({0.07f, 0.04f, 0.07f}), kSteel, 8);
    // Each blade reaches from 0.045 to 0.495 along x before its quarter turns, so the rotor is
    // about one unit across with its hub at the origin.
    for (int i = 0; i < 4; ++i)
        b.Box(Mat4::RotateZ(static_cast<float>(i) * 90) *
                  Place({0.27f, 0, 0}, {0.45f, 0.07f, 0.01f}) * Mat4::RotateX(12),
              kWhitePaint);
}

void BuildBullet(MeshBuilder& b) {
    // The body fills -0.5 to 0.3 and the pointed nose 0.3 to 0.5. The turn carries +y to +z, so
    // the bullet is one unit long and points along +z.
    b.Tube(Mat4::RotateX(90) * Place({0, -0.1f, 0}, {1, 0.8f, 1}), kWhite, 6);
    b.Tube(Mat4::RotateX(90) * Place({0, 0.4f, 0}, {1, 0.2f, 1}), kWhite, 6, 0);
}

// A gun from its description: slabs as flat-sided blocks, rods as round tubes along +z.
void BuildGun(MeshBuilder& b, const GunShape& gun) {
    for (const GunPart& part : gun.parts) {
        const engine::Color c = GunMaterialColor(part.material);
        const Rgba col = Fixed(c.r, c.g, c.b);
        if (part.kind == GunPart::Kind::Rod) {
            const float length = part.z1 - part.z0;
            // A rod without length or starting radius is skipped; a zero r0 would also divide by
            // zero in the taper below.
            if (length <= 0 || part.r0 <= 0) continue;
            // The tube's bottom lands at z0 and its top at z1. The scale is set by r0, so the
            // taper is the ratio of the radii: 0.02 to 0.01 gives 0.5, and an r1 of 0 gives a
            // cone.
            const Mat4 along = Mat4::Translate({part.x, part.y, (part.z0 + part.z1) / 2}) *
                               Mat4::RotateX(90) * Mat4::Scale({2 * part.r0, length, 2 * part.r0});
            b.Tube(along, col, 10, part.r1 / part.r0);
            continue;
        }
        const auto& o = part.outline;
        const float h = part.width / 2;
        Vec3 left[4], right[4];
        Vec3 middle;
        // The outline holds four pairs, z first and then y, in order round the edge. They are
        // copied to both sides at half the width, and their average is the inside point that turns
        // the faces outwards, so it must lie within the outline.
        for (int i = 0; i < 4; ++i) {
            left[i] = {-h, o[static_cast<std::size_t>(2 * i + 1)],
                       o[static_cast<std::size_t>(2 * i)]};
            right[i] = {h, left[i].y, left[i].z};
            middle = middle + Vec3{0, left[i].y, left[i].z} * 0.25f;
        }
        b.FlatQuad(left[0], left[1], left[2], left[3], middle, col);
        b.FlatQuad(right[0], right[1], right[2], right[3], middle, col);
        // Walls joining each edge of the left side to the same edge on the right; the remainder
        // closes the loop from corner 3 to corner 0.
        for (int i = 0; i < 4; ++i) {
            const int j = (i + 1) % 4;
            b.FlatQuad(left[i], left[j], right[j], right[i], middle, col);
        }
    }
}

// Ground cover. A corner's colour holds, for the cover's own program: red, how far up the
// blade it is (0 at the root, 1 at the tip: what the wind moves and what shades from the
// grass's root colour to its tip colour), green, a shade, and blue, how much it is a flower's
// or heather's colour instead.
Rgba Cover(float up, float shade, float bloom) { return {up, shade, bloom, 0}; }

// `angle` is in radians, while `lean` is the distance the tip moves outwards, not an angle. Bloom
// is given to the tip only and fades to nothing at the root.
void Blade(MeshBuilder& b, float angle, float lean, float height, float width, float shade,
           float tipBloom) {
    const Vec3 out{std::cos(angle), 0, std::sin(angle)};
    const Vec3 across{-out.z, 0, out.x};
    const Vec3 root = out * 0.06f;
    const Vec3 tip = root + out * lean + Vec3{0, height, 0};
    // Mostly upwards whichever way the blade leans, rather than square to its surface.
    const Vec3 n{out.x * 0.3f, 1, out.z * 0.3f};
    const std::uint32_t a = b.Add(root - across * (width / 2), n, Cover(0, shade * 0.7f, 0));
    const std::uint32_t c = b.Add(root + across * (width / 2), n, Cover(0, shade * 0.7f, 0));
    const std::uint32_t t = b.Add(tip, n, Cover(1, shade, tipBloom));
    b.Triangle(a, c, t);
}

void BuildGrass(MeshBuilder& b) {
    for (int i = 0; i < 5; ++i) {
        // 2.4 radians is about 137 degrees, which spreads the blades round the tuft without any
        // two lining up: 0, 138, 275, 53 and 190 degrees.
        const float a = static_cast<float>(i) * 2.4f;
        Blade(b, a, 0.18f + 0.12f * Hash01(static_cast<std::uint32_t>(i + 3)),
              0.65f + 0.35f * Hash01(static_cast<std::uint32_t>(i + 11)), 0.09f,
              0.85f + 0.25f * Hash01(static_cast<std::uint32_t>(i + 21)), 0);
    }
}

void BuildFlower(MeshBuilder& b) {
    // The stem. The head below repeats this angle (0.4), lean (0.05) and height (0.8), and Blade's
    // root offset of 0.06, so a change to any of them must be made in both places or the head
    // leaves the stem.
    Blade(b, 0.4f, 0.05f, 0.8f, 0.05f, 0.8f, 0);
    Blade(b, 2.6f, 0.2f, 0.45f, 0.07f, 0.9f, 0);
    // The head: five petals round the top of the stem, facing up.
    const Vec3 top{0.06f * std::cos(0.4f) + 0.05f * std::cos(0.4f), 0.8f,
                   0.06f * std::sin(0.4f) + 0.05f * std::sin(0.4f)};
    // The centre is 0.04 higher than the rim, making a shallow dome. All its corners count as
    // blade tip, so the head moves with the top of the stem.
    const std::uint32_t centre = b.Add(top + Vec3{0, 0.03f, 0}, {0, 1, 0}, Cover(1, 1.1f, 1));
    std::uint32_t ring[5];
    for (int i = 0; i < 5; ++i) {
        const float a = 2 * kPi * static_cast<float>(i) / 5;
        ring[i] = b.Add(top + Vec3{0.11f * std::cos(a), -0.01f, 0.11f * std::sin(a)}, {0, 1, 0},
                        Cover(1, 1.0f, 1));
    }
    for (int i = 0; i < 5; ++i) b.Triangle(centre, ring[i], ring[(i + 1) % 5]);
}

void BuildHeather(MeshBuilder& b) {
    // Shorter and wider than grass, with most of the bloom colour at the tips.
    for (int i = 0; i < 6; ++i) {
        const float a = static_cast<float>(i) * 1.9f;
        Blade(b, a, 0.25f, 0.5f + 0.25f * Hash01(static_cast<std::uint32_t>(i + 40)), 0.16f, 0.9f,
              0.85f);
    }
}

}  // namespace

MeshLibrary BuildMeshLibrary() {
    MeshLibrary lib;
    // Only a size hint. MeshBuilder holds references to the vectors themselves, so growing past it
    // is harmless.
    lib.vertices.reserve(32768);
    lib.indices.reserve(65536);
    MeshBuilder b(lib.vertices, lib.indices);
    // Indices are absolute, so a range needs no vertex offset. The box comes first with 36
    // indices, so the sphere starts at 36.
    auto mesh = [&](MeshId id, auto&& build) {
        MeshRange& r = lib.ranges[static_cast<std::size_t>(id)];
        r.firstIndex = static_cast<std::uint32_t>(lib.indices.size());
        build();
        r.indexCount = static_cast<std::uint32_t>(lib.indices.size()) - r.firstIndex;
    };
    auto plain = [](Vec3) { return kWhite; };
    mesh(MeshId::Box, [&] { b.Box(Mat4{}, kWhite); });
    // Without lumps the seed has no effect, and a floor of -0.5 flattens nothing.
    mesh(MeshId::Sphere, [&] { b.Ball(Mat4{}, 12, 8, 0, 0, -0.5f, plain); });
    mesh(MeshId::Cylinder, [&] { b.Tube(Mat4{}, kWhite, 10); });
    mesh(MeshId::Cone, [&] { b.Tube(Mat4{}, kWhite, 12, 0); });
    mesh(MeshId::Capsule, [&] {
        // An open tube from -0.25 to 0.25. Each ball is flattened at its middle, leaving a dome
        // 0.25 high on either end, for a total height of 1; the second is turned over to face
        // down.
        b.Tube(Mat4::Scale({1, 0.5f, 1}), kWhite, 12, 1, false);
        b.Ball(Place({0, 0.25f, 0}, {1, 0.5f, 1}), 12, 8, 0, 0, 0, plain);
        b.Ball(Place({0, -0.25f, 0}, {1, 0.5f, 1}) * Mat4::RotateX(180), 12, 8, 0, 0, 0, plain);
    });
    mesh(MeshId::Plane, [&] {
        // The square is added twice, once facing each way, so that it can be seen from both sides
        // with back faces culled.
        const Vec3 a{-0.5f, 0, -0.5f}, c{0.5f, 0, -0.5f}, d{0.5f, 0, 0.5f}, e{-0.5f, 0, 0.5f};
        b.FlatQuad(a, c, d, e, {0, -1, 0}, kWhite);  // facing up
        b.FlatQuad(a, c, d, e, {0, 1, 0}, kWhite);   // and down
    });
    mesh(MeshId::Windmill, [&] { BuildWindmill(b); });
    mesh(MeshId::Rotor, [&] { BuildRotor(b); });
    mesh(MeshId::Bullet, [&] { BuildBullet(b); });
    mesh(MeshId::Conifer0, [&] { BuildConifer(b, 11, 5, 9); });
    mesh(MeshId::Conifer1, [&] { BuildConifer(b, 23, 6, 8); });
    mesh(MeshId::Conifer2, [&] { BuildConifer(b, 37, 5, 10); });
    // The distant form shares the seed of the first near form, so it keeps a similar outline. The
    // far broadleaf, bush and rock do the same.
    mesh(MeshId::ConiferFar, [&] { BuildConifer(b, 11, 3, 6); });
    mesh(MeshId::Broadleaf0, [&] { BuildBroadleaf(b, 5, false); });
    mesh(MeshId::Broadleaf1, [&] { BuildBroadleaf(b, 17, false); });
    mesh(MeshId::Broadleaf2, [&] { BuildBroadleaf(b, 29, false); });
    mesh(MeshId::BroadleafFar, [&] { BuildBroadleaf(b, 5, true); });
    mesh(MeshId::Bush0, [&] { BuildBush(b, 3, 9, 6); });
    mesh(MeshId::Bush1, [&] { BuildBush(b, 8, 9, 6); });
    mesh(MeshId::BushFar, [&] { BuildBush(b, 3, 6, 4); });
    mesh(MeshId::Rock0, [&] { BuildRock(b, 17, 10, 7); });
    mesh(MeshId::Rock1, [&] { BuildRock(b, 41, 9, 7); });
    mesh(MeshId::Rock2, [&] { BuildRock(b, 63, 10, 6); });
    mesh(MeshId::Rock3, [&] { BuildRock(b, 88, 9, 6); });
    mesh(MeshId::RockFar, [&] { BuildRock(b, 17, 7, 4); });
    for (int slot = 0; slot < kGunShapes; ++slot)
        mesh(GunMesh(slot), [&] { BuildGun(b, GunShapeOf(slot)); });
    mesh(MeshId::Grass, [&] { BuildGrass(b); });
    mesh(MeshId::Flower, [&] { BuildFlower(b); });
    mesh(MeshId::Heather, [&] { BuildHeather(b); });
    return lib;
}

MeshId GunMesh(int slot) {
    // A slot out of range falls back to the first gun, so the result is a gun's mesh for any
    // number.
    if (slot < 0 || slot >= kGunShapes) slot = 0;
    return static_cast<MeshId>(static_cast<int>(MeshId::Gun0) + slot);
}

// Returns false, leaving `out` untouched, when the shape has no mesh here. `variant` picks among
// the near forms only, since each family has a single far form.
bool MeshForShape(engine::Shape shape, int variant, bool far, MeshId& out) {
    using engine::Shape;
    const auto pick = [variant](MeshId first, int forms) {
        // The remainder of a negative number is negative, hence the second step: -1 with 3 forms
        // gives -1, then 2.
        const int k = ((variant % forms) + forms) % forms;
        return static_cast<MeshId>(static_cast<int>(first) + k);
    };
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
            out = far ? MeshId::ConiferFar : pick(MeshId::Conifer0, 3);
            return true;
        case Shape::Broadleaf:
            out = far ? MeshId::BroadleafFar : pick(MeshId::Broadleaf0, 3);
            return true;
        case Shape::Bush:
            out = far ? MeshId::BushFar : pick(MeshId::Bush0, 2);
            return true;
        case Shape::Rock:
            out = far ? MeshId::RockFar : pick(MeshId::Rock0, 4);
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
        case Shape::Figure:  // the game's figures are built apart
            return false;
    }
    // Reached only by a value that is none of the shapes above.
    return false;
}

}  // namespace desktop

#include "desktop/gun_shapes.h"

#include <cmath>

namespace desktop {
namespace {

using M = GunMaterial;

// A slab from its side outline: corners (z, y) round it, in order.
GunPart Slab(M material, float width, float z0, float y0, float z1, float y1, float z2, float y2,
             float z3, float y3) {
    GunPart p;
    p.kind = GunPart::Kind::Slab;
    p.material = material;
    p.outline = {z0, y0, z1, y1, z2, y2, z3, y3};
    p.width = width;
    return p;
}

// A box seen from the side: from z0 to z1 along the gun, from y0 up to y1.
GunPart Block(M material, float width, float z0, float y0, float z1, float y1) {
    return Slab(material, width, z0, y0, z0, y1, z1, y1, z1, y0);
}

GunPart Rod(M material, float z0, float z1, float y, float r0, float r1, float x = 0) {
    GunPart p;
    p.kind = GunPart::Kind::Rod;
    p.material = material;
    p.z0 = z0;
    p.z1 = z1;
    p.y = y;
    p.r0 = r0;
    p.r1 = r1;
    p.x = x;
    return p;
}

// A telescopic sight over the receiver at height y: eyepiece, tube with its turret, objective
// bell of radius `bell` and its glass.
void Scope(std::vector<GunPart>& parts, float z0, float z1, float y, float tube, float bell,
           M body) {
    parts.push_back(Rod(body, z0 - 0.05f, z0 + 0.01f, y, tube * 1.3f, tube));
    parts.push_back(Rod(body, z0, z1, y, tube, tube));
    parts.push_back(Rod(body, z1 - 0.01f, z1 + 0.09f, y, tube, bell));
    parts.push_back(Rod(M::Glass, z1 + 0.088f, z1 + 0.094f, y, bell * 0.9f, bell * 0.9f));
    const float mid = (z0 + z1) / 2;
    parts.push_back(Block(body, tube * 1.6f, mid - 0.016f, y, mid + 0.016f, y + tube * 1.55f));
}

std::array<GunShape, kGunShapes> MakeShapes() {
    std::array<GunShape, kGunShapes> guns;

    // The starting gun: a walnut-stocked bolt-action hunting rifle with a slim scope.
    {
        GunShape& g = guns[0];
        g.name = "hunter";
        auto& p = g.parts;
        p.push_back(
            Slab(M::Wood, 0.042f, -0.50f, -0.10f, -0.50f, 0.026f, -0.28f, 0.002f, -0.28f, -0.05f));
        p.push_back(Slab(M::Wood, 0.036f, -0.28f, -0.05f, -0.28f, 0.002f, -0.16f, -0.008f, -0.205f,
                         -0.088f));
        p.push_back(
            Slab(M::Wood, 0.038f, -0.17f, -0.046f, -0.17f, -0.006f, 0.19f, -0.01f, 0.19f, -0.034f));
        p.push_back(Block(M::Steel, 0.030f, -0.185f, -0.012f, 0.01f, 0.018f));
        p.push_back(Block(M::Black, 0.012f, -0.15f, -0.066f, -0.08f, -0.046f));
        p.push_back(Block(M::Steel, 0.075f, -0.135f, 0.002f, -0.115f, 0.014f));
        p.push_back(Rod(M::Steel, 0.0f, 0.50f, 0.003f, 0.011f, 0.008f));
        p.push_back(Block(M::Steel, 0.02f, -0.12f, 0.018f, -0.095f, 0.04f));
        p.push_back(Block(M::Steel, 0.02f, 0.02f, 0.018f, 0.045f, 0.04f));
        Scope(p, -0.15f, 0.1f, 0.052f, 0.013f, 0.022f, M::Black);
    }
    // The rifle: a black synthetic stock with a cheek rest, a heavy barrel with a muzzle brake
    // and a large scope.
    {
        GunShape& g = guns[1];
        g.name = "rifle";
        auto& p = g.parts;
        p.push_back(Slab(M::Black, 0.044f, -0.50f, -0.105f, -0.50f, 0.036f, -0.30f, 0.022f, -0.30f,
                         -0.04f));
        p.push_back(Slab(M::Black, 0.036f, -0.30f, -0.04f, -0.30f, 0.006f, -0.175f, -0.004f,
                         -0.225f, -0.102f));
        p.push_back(
            Slab(M::Black, 0.042f, -0.18f, -0.05f, -0.18f, -0.004f, 0.17f, -0.01f, 0.17f, -0.042f));
        p.push_back(Block(M::Steel, 0.032f, -0.19f, -0.014f, 0.0f, 0.02f));
        p.push_back(Block(M::Black, 0.026f, -0.12f, -0.06f, -0.05f, -0.04f));
        p.push_back(Rod(M::Steel, 0.0f, 0.47f, 0.003f, 0.015f, 0.012f));
        p.push_back(Rod(M::Black, 0.46f, 0.53f, 0.003f, 0.017f, 0.017f));
        p.push_back(Block(M::Black, 0.022f, -0.13f, 0.02f, -0.1f, 0.045f));
        p.push_back(Block(M::Black, 0.022f, 0.01f, 0.02f, 0.04f, 0.045f));
        Scope(p, -0.17f, 0.08f, 0.058f, 0.016f, 0.031f, M::Black);
    }
    // The dragnov: a skeleton stock of wood with its thumbhole, a curved magazine, a long
    // barrel with a flash hider and a short scope.
    {
        GunShape& g = guns[2];
        g.name = "dragnov";
        auto& p = g.parts;
        p.push_back(Block(M::Wood, 0.04f, -0.50f, -0.10f, -0.45f, 0.03f));
        p.push_back(
            Slab(M::Wood, 0.036f, -0.45f, 0.004f, -0.45f, 0.03f, -0.22f, 0.014f, -0.22f, -0.008f));
        p.push_back(Slab(M::Wood, 0.036f, -0.45f, -0.10f, -0.45f, -0.075f, -0.27f, -0.05f, -0.27f,
                         -0.074f));
        p.push_back(Slab(M::Wood, 0.034f, -0.275f, -0.088f, -0.245f, -0.008f, -0.205f, -0.008f,
                         -0.235f, -0.092f));
        p.push_back(Block(M::Steel, 0.03f, -0.22f, -0.02f, -0.02f, 0.018f));
        p.push_back(Slab(M::Black, 0.024f, -0.125f, -0.02f, -0.09f, -0.02f, -0.065f, -0.092f,
                         -0.105f, -0.1f));
        p.push_back(
            Slab(M::Wood, 0.04f, -0.02f, -0.026f, -0.02f, 0.02f, 0.2f, 0.014f, 0.2f, -0.02f));
        p.push_back(Rod(M::Steel, 0.2f, 0.48f, 0.004f, 0.011f, 0.009f));
        p.push_back(Rod(M::Black, 0.47f, 0.55f, 0.004f, 0.013f, 0.012f));
        p.push_back(Block(M::Black, 0.022f, -0.17f, 0.018f, -0.05f, 0.042f));
        Scope(p, -0.2f, -0.02f, 0.055f, 0.013f, 0.019f, M::Black);
    }
    // The hawk: a short tan carbine with a straight stock, a box magazine and a long
    // suppressor.
    {
        GunShape& g = guns[3];
        g.name = "hawk";
        auto& p = g.parts;
        p.push_back(
            Slab(M::Tan, 0.04f, -0.50f, -0.075f, -0.50f, 0.032f, -0.45f, 0.032f, -0.45f, -0.06f));
        p.push_back(Rod(M::Black, -0.46f, -0.2f, 0.006f, 0.015f, 0.015f));
        p.push_back(
            Slab(M::Tan, 0.03f, -0.45f, -0.06f, -0.45f, -0.045f, -0.3f, -0.01f, -0.3f, -0.025f));
        p.push_back(Slab(M::Black, 0.032f, -0.205f, -0.026f, -0.17f, -0.026f, -0.2f, -0.105f,
                         -0.235f, -0.1f));
        p.push_back(Block(M::Tan, 0.034f, -0.22f, -0.03f, 0.02f, 0.024f));
        p.push_back(
            Slab(M::Black, 0.026f, -0.11f, -0.03f, -0.05f, -0.03f, -0.04f, -0.11f, -0.1f, -0.116f));
        p.push_back(Block(M::Tan, 0.038f, 0.02f, -0.026f, 0.2f, 0.022f));
        p.push_back(Block(M::Black, 0.03f, -0.22f, 0.024f, 0.2f, 0.034f));
        p.push_back(Rod(M::Steel, 0.2f, 0.27f, 0.0f, 0.01f, 0.01f));
        p.push_back(Rod(M::Black, 0.26f, 0.49f, 0.0f, 0.022f, 0.021f));
        Scope(p, -0.12f, 0.07f, 0.06f, 0.015f, 0.024f, M::Tan);
    }
    // The mk14: an olive chassis with rails, an adjustable stock, a foregrip and a long scope.
    {
        GunShape& g = guns[4];
        g.name = "mk14";
        auto& p = g.parts;
        p.push_back(Block(M::Olive, 0.042f, -0.50f, -0.09f, -0.44f, 0.04f));
        p.push_back(Rod(M::Black, -0.45f, -0.22f, 0.0f, 0.016f, 0.016f));
        p.push_back(Block(M::Olive, 0.03f, -0.43f, 0.022f, -0.3f, 0.042f));
        p.push_back(Slab(M::Black, 0.032f, -0.225f, -0.028f, -0.19f, -0.028f, -0.22f, -0.11f,
                         -0.255f, -0.105f));
        p.push_back(Block(M::Olive, 0.04f, -0.24f, -0.03f, 0.22f, 0.025f));
        p.push_back(Block(M::Black, 0.028f, -0.145f, -0.1f, -0.075f, -0.03f));
        p.push_back(
            Slab(M::Black, 0.026f, 0.08f, -0.03f, 0.12f, -0.03f, 0.115f, -0.1f, 0.085f, -0.1f));
        p.push_back(Block(M::Black, 0.034f, -0.24f, 0.025f, 0.22f, 0.036f));
        p.push_back(Rod(M::Steel, 0.22f, 0.48f, 0.0f, 0.011f, 0.01f));
        p.push_back(Rod(M::Black, 0.46f, 0.53f, 0.0f, 0.015f, 0.015f));
        Scope(p, -0.2f, 0.1f, 0.066f, 0.016f, 0.028f, M::Black);
    }
    // The mini gun: six barrels round a spindle, held by clamps in front of the motor housing,
    // with spade grips at the back and a carrying handle on top.
    {
        GunShape& g = guns[5];
        g.name = "minigun";
        auto& p = g.parts;
        p.push_back(
            Slab(M::Black, 0.02f, -0.47f, -0.085f, -0.44f, -0.085f, -0.41f, 0.03f, -0.44f, 0.03f));
        p.push_back(Block(M::Black, 0.05f, -0.46f, -0.02f, -0.4f, 0.0f));
        p.push_back(Rod(M::Black, -0.41f, -0.15f, 0.0f, 0.056f, 0.05f));
        p.push_back(Rod(M::Steel, -0.16f, -0.1f, 0.0f, 0.062f, 0.062f));
        for (int k = 0; k < 6; ++k) {
            const float a = 3.14159265f / 3 * static_cast<float>(k) + 0.5236f;
            p.push_back(Rod(M::Steel, -0.11f, 0.5f, 0.03f * std::sin(a), 0.008f, 0.008f,
                            0.03f * std::cos(a)));
        }
        p.push_back(Rod(M::Black, -0.1f, 0.5f, 0.0f, 0.014f, 0.014f));
        p.push_back(Rod(M::Steel, 0.19f, 0.22f, 0.0f, 0.043f, 0.043f));
        p.push_back(Rod(M::Steel, 0.46f, 0.48f, 0.0f, 0.041f, 0.041f));
        p.push_back(
            Slab(M::Black, 0.016f, -0.32f, 0.048f, -0.3f, 0.09f, -0.14f, 0.09f, -0.12f, 0.048f));
        p.push_back(Block(M::Olive, 0.05f, -0.33f, -0.11f, -0.2f, -0.05f));
    }
    return guns;
}

}  // namespace

engine::Color GunMaterialColor(GunMaterial material) {
    switch (material) {
        case M::Wood:
            return {0.46f, 0.27f, 0.13f, 1};
        case M::DarkWood:
            return {0.30f, 0.18f, 0.09f, 1};
        case M::Steel:
            return {0.32f, 0.33f, 0.35f, 1};
        case M::Black:
            return {0.11f, 0.11f, 0.12f, 1};
        case M::Olive:
            return {0.31f, 0.33f, 0.22f, 1};
        case M::Tan:
            return {0.62f, 0.52f, 0.36f, 1};
        case M::Glass:
            return {0.22f, 0.34f, 0.48f, 1};
    }
    return {0.5f, 0.5f, 0.5f, 1};
}

const GunShape& GunShapeOf(int slot) {
    static const std::array<GunShape, kGunShapes> kShapes = MakeShapes();
    if (slot < 0 || slot >= kGunShapes) slot = 0;
    return kShapes[static_cast<std::size_t>(slot)];
}

}  // namespace desktop

#pragma once
// The six guns' shapes, described once and drawn twice: as the rifle in the shooter's hands (a
// mesh lit like the scene) and as the silhouette on the armoury's gun cards (flat shapes from
// the side). A gun lies along +z from the butt of its stock to its muzzle, about one unit long,
// with +y up; its parts are slabs (a four-cornered outline seen from the side, some width
// across) and rods (round, along the gun: barrels, scopes, suppressors).
#include <array>
#include <vector>

#include "platform/engine/ui.h"

namespace desktop {

enum class GunMaterial { Wood, DarkWood, Steel, Black, Olive, Tan, Glass };

// The colour of a material, as the mesh and the card draw it.
engine::Color GunMaterialColor(GunMaterial material);

struct GunPart {
    enum class Kind { Slab, Rod };
    Kind kind = Kind::Slab;
    GunMaterial material = GunMaterial::Steel;
    // A slab: its outline seen from the right side, four corners (z, y) in order round it, and
    // its width across (x), centred on the gun's middle line.
    std::array<float, 8> outline{};
    float width = 0.04f;
    // A rod: from z0 to z1 along the gun at height y, its radius at each end, and how far it is
    // set to the side (x), for rods beside others (a minigun's barrels).
    float z0 = 0, z1 = 0, y = 0, r0 = 0, r1 = 0, x = 0;
};

struct GunShape {
    const char* name;
    std::vector<GunPart> parts;
};

inline constexpr int kGunShapes = 6;
// The shape of the gun in `slot` (0..5: the starting gun, rifle, dragnov, hawk, mk14, minigun);
// any other slot gets the starting gun's.
const GunShape& GunShapeOf(int slot);

}  // namespace desktop

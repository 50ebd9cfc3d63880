#pragma once
// What a scene object looks like: engine data that scenes attach and a front end draws.
//
// The headless build carries these components and ignores them; the desktop front end reads
// every shown renderer once a frame and draws its shape at the object's world transform. Shapes
// come from a small procedural library of the front end's own, so no asset files are shipped.
// The terrain needs no renderer: a front end draws every shown Terrain from its heights.
#include <string>
#include <vector>

#include "platform/engine/game_object.h"
#include "platform/engine/math.h"
#include "platform/engine/ui.h"

namespace engine {

// The procedural shapes a front end knows how to draw. Sizes are in metres before the object's
// scale (see MeshRenderer::size). Tree, Windmill and Deer stand on the object's origin; the
// others are centred on it.
enum class Shape {
    Box,       // a cuboid of size x, y, z centred on the object
    Sphere,    // an ellipsoid of diameters x, y, z
    Cylinder,  // upright, diameter x (and z), height y, centred
    Cone,      // upright, base diameter x, height y, base at the bottom
    Capsule,   // upright, diameter x, height y
    Plane,     // a flat quad of x by z on the object's local x/z plane
    Tree,      // a conifer: trunk and layered crown, height y
    Rock,      // an irregular boulder of about x, y, z
    Windmill,  // a lattice tower with its head, height y; the rotor is its own object
    Rotor,     // windmill blades turning about the object's forward axis, diameter x
    Deer,      // a low-poly deer of `deerKind`, posed from the object's Animation clip
    Bullet,    // a small streak along the object's forward axis
    Gun,       // the carried rifle seen from the shooter's eyes (drawn when not scoped)
};

// Which figure a Shape::Deer renderer draws.
enum class DeerKind { Stag, BareHorn, Doe, Grey };

class MeshRenderer : public Component {
public:
    MeshRenderer();
    ~MeshRenderer() override;

    Shape shape = Shape::Box;
    DeerKind deerKind = DeerKind::Doe;
    Color color = Color::white();
    // Extents of the shape in metres, multiplied by the object's world scale.
    Vec3 size = Vec3::one();
    // Where the shape's centre sits in the object's local space.
    Vec3 offset;
    // A hidden renderer is carried but not drawn (a deer swapped for its ragdoll).
    bool visible = true;
    // Emissive shapes ignore light and fog (the muzzle flash, the bullet's streak).
    bool emissive = false;

    // Drawn: visible, enabled, alive and on an object shown in the hierarchy.
    bool shown() const;

    // Every shown renderer in creation order, so a front end need not scan all components.
    static std::vector<MeshRenderer*> activeRenderers();
    // Every renderer alive, shown or not (cheap: the registry itself).
    static const std::vector<MeshRenderer*>& all() { return all_(); }

private:
    static std::vector<MeshRenderer*>& all_();  // the current world's
};

// The look of a 3D scene's surroundings: sky, sun and fog. The first shown one counts; a scene
// without one is drawn on the front end's default daylight.
class SceneLook : public Component {
public:
    SceneLook();
    ~SceneLook() override;
    SceneLook(const SceneLook&) = delete;
    SceneLook& operator=(const SceneLook&) = delete;

    Color skyTop{0.33f, 0.55f, 0.85f, 1};
    Color skyHorizon{0.75f, 0.84f, 0.92f, 1};
    Color fogColor{0.72f, 0.80f, 0.86f, 1};
    float fogDensity = 0.0025f;                 // per metre, exponential squared fog
    Vec3 sunDirection{-0.4f, -1.0f, -0.3f};     // the way sunlight travels
    Color groundLow{0.30f, 0.48f, 0.20f, 1};    // terrain: flat grass
    Color groundSteep{0.45f, 0.42f, 0.38f, 1};  // terrain: steep rock
    // Rain streaks drawn over the view (the thunderstorm sets it), 0..1.
    float rain = 0;
    // A lightning flash brightening the sky and the scene, 0..1 (the thunderstorm sets it).
    float flash = 0;
    // Background of screens with no 3D view (menus, splash): used when no camera is shown.
    Color background{0.05f, 0.07f, 0.06f, 1};

    bool shown() const;
    // The first shown SceneLook in creation order, or nullptr.
    static SceneLook* active();

private:
    // Every look alive, in creation order, so the per-frame lookup need not scan all components.
    static std::vector<SceneLook*>& all_();  // the current world's
};

}  // namespace engine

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
// scale (see MeshRenderer::size). Tree and Windmill stand on the object's origin; the others are
// centred on it.
enum class Shape {
    Box,        // a cuboid of size x, y, z centred on the object
    Sphere,     // an ellipsoid of diameters x, y, z
    Cylinder,   // upright, diameter x (and z), height y, centred
    Cone,       // upright, base diameter x, height y, base at the bottom
    Capsule,    // upright, diameter x, height y
    Plane,      // a flat quad of x by z on the object's local x/z plane
    Tree,       // a conifer: trunk and layered crown, height y
    Broadleaf,  // a leafy tree: trunk, boughs and a rounded crown, height y
    Bush,       // a low round shrub of about x, y, z standing on the object
    Rock,       // an irregular boulder of about x, y, z
    Windmill,   // a lattice tower with its head, height y; the rotor is its own object
    Rotor,      // windmill blades turning about the object's forward axis, diameter x
    Bullet,     // a small streak along the object's forward axis
    Figure,     // one of the game's own figures, numbered by `figure`: the front end asks the
                // game's look registry what to draw
};

class MeshRenderer : public Component {
public:
    MeshRenderer();
    ~MeshRenderer() override;

    Shape shape = Shape::Box;
    // For Shape::Figure: which of the game's figures (the game numbers them).
    int figure = 0;
    Color color = Color::white();
    // Extents of the shape in metres, multiplied by the object's world scale.
    Vec3 size = Vec3::one();
    // Where the shape's centre sits in the object's local space.
    Vec3 offset;
    // A hidden renderer is carried but not drawn (a deer swapped for its ragdoll).
    bool visible = true;
    // Emissive shapes ignore light and fog (the muzzle flash, the bullet's streak).
    bool emissive = false;
    // Picks one of a shape's forms (trees, bushes and rocks come in several), any number.
    int variant = 0;

    // Drawn: visible, enabled, alive and on an object shown in the hierarchy.
    bool shown() const;

    // Every shown renderer in creation order, so a front end need not scan all components.
    static std::vector<MeshRenderer*> activeRenderers();
    // Every renderer alive, shown or not (cheap: the registry itself).
    static const std::vector<MeshRenderer*>& all() { return all_(); }

private:
    static std::vector<MeshRenderer*>& all_();  // the current world's
};

// The values of a SceneLook, as a plain value a front end can copy once a frame.
struct SceneLookValues {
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

    // Light: the sun's colour and strength, and the sky's light on faces turned upwards.
    Color sunColor{0.78f, 0.74f, 0.66f, 1};
    Color skyLight{0.30f, 0.42f, 0.59f, 1};
    // Aerial haze: what distant land fades towards, bluer and lighter than the near fog.
    Color hazeColor{0.70f, 0.79f, 0.88f, 1};
    // Clouds: cover from 0 (clear) to 1 (overcast), their lit colour, and how much darker and
    // heavier they are (a storm; rain darkens them further).
    float cloudCover = 0;
    Color cloudColor{1, 1, 1, 1};
    float storminess = 0;
    // The wind at the ground, metres a second: it carries the clouds and sways the grass.
    Vec3 wind{1.5f, 0, 0.5f};
    // Terrain: a third colour in patches over the flat ground (flowers, fallen leaves, drifts).
    Color groundPatch{0.36f, 0.50f, 0.21f, 1};
    // Ground cover near the eye: grass from its root to its tips, how thick it grows (0 none,
    // 1 a meadow), the share of it that flowers (two colours) and that grows as heather.
    Color grassRoot{0.20f, 0.34f, 0.12f, 1};
    Color grassTip{0.50f, 0.60f, 0.28f, 1};
    float grassDensity = 0;
    float flowers = 0;
    Color flowerColor{0.95f, 0.85f, 0.25f, 1};
    Color flowerColor2{0.92f, 0.92f, 0.95f, 1};
    float heather = 0;
    Color heatherColor{0.55f, 0.30f, 0.55f, 1};
    // Snow lying on the upper faces of trees and rocks, 0..1.
    float snow = 0;
    // Hills or mountains on the horizon: their colour, height in metres (0: none) and, for
    // mountains, the share of their height above which they are white with snow (1: none).
    Color ridgeColor{0.28f, 0.38f, 0.30f, 1};
    float ridgeHeight = 0;
    float ridgeSnowLine = 1;
};

// The look of a 3D scene's surroundings: sky, sun and fog. The first shown one counts; a scene
// without one is drawn on the front end's default daylight.
class SceneLook : public Component, public SceneLookValues {
public:
    SceneLook();
    ~SceneLook() override;
    SceneLook(const SceneLook&) = delete;
    SceneLook& operator=(const SceneLook&) = delete;

    bool shown() const;
    // The first shown SceneLook in creation order, or nullptr.
    static SceneLook* active();

private:
    // Every look alive, in creation order, so the per-frame lookup need not scan all components.
    static std::vector<SceneLook*>& all_();  // the current world's
};

}  // namespace engine

#pragma once
// The deer: a pose worked out from the object's animation clips, and a smooth body built in that
// pose, each frame, as one mesh of lofted tubes: the torso with its belly and rump, the neck and
// throat, the head with its muzzle, eyes and ears, the tail, four jointed legs with their
// hooves, and each kind's antlers or horns.
//
// The figure is built at the size of a doe (about 1.6 m to the top of the head, facing +z,
// standing on its origin); the renderer's size scales it. The pose follows the clip names the
// deer use: "walk" and "run" move the legs in each gait's pattern with the body and head rising
// and falling, "idle" grazes and looks round, "lay" kneels on the front legs and then folds the
// hind ones, "up" rises hind end first, and "death" collapses onto the side. An object with no
// animation, or with an unknown clip, stands.
#include "desktop/mesh_builder.h"
#include "desktop/render_math.h"
#include "game/looks.h"
#include "platform/engine/animation.h"
#include "platform/engine/renderer.h"

namespace desktop {

// Legs: front left, front right, hind left, hind right.
struct DeerPose {
    // Degrees each leg's bones turn backwards (the hoof towards the tail): the upper bone at the
    // shoulder or hip, the middle bone at the elbow or stifle relative to the upper, the lower
    // bone (the cannon) at the knee or hock relative to the middle.
    float hip[4] = {};
    float knee[4] = {};
    float ankle[4] = {};
    float lift = 0;      // how far the body rises above standing, metres
    float pitch = 0;     // body nose down, degrees
    float roll = 0;      // body onto its side, degrees
    float neck = 0;      // neck lowered forwards from its rest, degrees
    float head = 0;      // head nodded down, degrees
    float headTurn = 0;  // head turned to the deer's left, degrees
    float tail = 0;      // tail raised, degrees
    float ears = 0;      // ears laid back, degrees
};

// The pose of one clip at a fraction `t` (0..1) through it.
DeerPose ClipPose(std::string_view clip, float t);
// The pose the animation player shows now: the playing clips blended by their weights. With
// nothing playing it holds the end of the last one-shot clip played (a deer that lay down stays
// down); with no player, it stands.
DeerPose PoseOf(engine::Animation* animation);

// How finely a deer is built: Tiny and Far for ones that look small, Near for one that fills the
// scope; Shadow, the coarsest, for the sun's view of it (no ears, eyes or tail).
enum class DeerDetail { Shadow, Tiny, Far, Middle, Near };

// Builds a deer of `kind` with its coat colour in `pose`, placed by `root` (the object's world
// matrix with the renderer's offset and size applied), into `out` as triangles with their own
// colours. `variant` sizes a reindeer's antlers.
void BuildDeerMesh(game::DeerKind kind, int variant, const Mat4& root, engine::Color coat,
                   const DeerPose& pose, DeerDetail detail, MeshBuilder& out);

}  // namespace desktop

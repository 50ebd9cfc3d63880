#pragma once
// The low-poly deer: a pose worked out from the object's animation clips and a figure of boxes,
// balls and tubes put together in that pose.
//
// The figure is built at the size of a doe (1.5 m to the top of the head, facing +z, standing on
// its origin); the renderer's size scales it. The pose follows the clip names the deer use:
// "walk" and "run" swing the legs with the clip's time, "idle" grazes, "lay" folds the legs and
// lowers the body, "up" is lying down played backwards, and "death" rolls the body onto its side.
// An object with no animation, or with an unknown clip, stands.
#include "desktop/mesh_library.h"
#include "desktop/render_math.h"
#include "platform/engine/animation.h"
#include "platform/engine/renderer.h"

namespace desktop {

struct DeerPose {
    float hip[4] = {};   // degrees each leg swings backwards: front left, front right, hind l, r
    float knee[4] = {};  // degrees the lower leg folds backwards (hind hocks fold forwards: < 0)
    float lift = 0;      // how far the body rises above standing, metres
    float pitch = 0;     // body nose down, degrees
    float roll = 0;      // body onto its side, degrees
    float neck = 0;      // neck lowered forwards from its rest, degrees
    float head = 0;      // head nodded down, degrees
    float tail = 0;      // tail raised, degrees
};

// The pose of one clip at a fraction `t` (0..1) through it.
DeerPose ClipPose(std::string_view clip, float t);
// The pose the animation player shows now: the playing clips blended by their weights. With
// nothing playing it holds the end of the last one-shot clip played (a deer that lay down stays
// down); with no player, it stands.
DeerPose PoseOf(engine::Animation* animation);

// Where the figure's parts go.
class PartSink {
public:
    virtual ~PartSink() = default;
    virtual void Add(MeshId mesh, const Mat4& model, engine::Color color) = 0;
};

// Emits the parts of a deer of `kind` with its coat colour, placed by `root` (the object's world
// matrix with the renderer's offset and size applied).
void BuildDeerFigure(engine::DeerKind kind, const Mat4& root, engine::Color coat,
                     const DeerPose& pose, PartSink& sink);

}  // namespace desktop

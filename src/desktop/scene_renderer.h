#pragma once
// Draws the 3D view of the loaded scenes from the main camera: the sun's shadows, the terrain and
// the far ridge, every shown MeshRenderer (trees, bushes, rocks, the windmill, deer built in the
// poses of their clips, the bullet in flight), the ground's shadows, grass and flowers near the
// eye, the sky with its clouds, rain and lightning, and the scope or the gun over the view.
#include <array>
#include <memory>

#include "desktop/gl_util.h"
#include "platform/engine/math.h"

namespace desktop {

// Passing effects of the player's shots that the drawing lays over the view (shot_effects.h
// works them out): the view's kick of a scoped shot, the rifle's kick, the muzzle flash.
struct ViewTransients {
    float viewKickPitch = 0;  // degrees the view is thrown up
    float gunKickBack = 0;    // metres the rifle comes back towards the eyes
    float gunKickPitch = 0;   // degrees its muzzle is thrown up
    float muzzleFlash = 0;    // 0..1
    int gunSlot = 0;          // the gun that fired (its muzzle is where the flash shows)
};

// Where the carried rifle's muzzle is in the eyes' space (metres: x right, y up, z ahead) with
// the rifle's kick of `t`; the rifle is drawn at kRifleFieldOfView, whatever the camera's zoom.
engine::Vec3 MuzzleInEyes(const ViewTransients& t);
inline constexpr float kRifleFieldOfView = 60;

class SceneRenderer {
public:
    SceneRenderer();
    // Frees its OpenGL objects: destroy it while its context is still current.
    ~SceneRenderer();
    SceneRenderer(const SceneRenderer&) = delete;
    SceneRenderer& operator=(const SceneRenderer&) = delete;

    // Compiles the shaders and builds the shared meshes; needs a current OpenGL 3.3 core
    // context whose framebuffers have a depth buffer. Returns false (with an error line in the
    // log) when that fails.
    bool Init();
    // Draws into the current framebuffer, whose size is width x height pixels. With no shown
    // camera it only clears to the scene look's background. Leaves depth testing and face
    // culling off and alpha blending on, ready for the UI to be drawn over the view.
    void Draw(int width, int height);
    // The shot effects the following Draws lay over the view.
    void SetTransients(const ViewTransients& t) { transients_ = t; }

    // The passes of a frame, in the order they are drawn. Shadows holds the sun's shadow map (on
    // the frames it is drawn) and the ground's shadow catchers; Terrain the ground and the far
    // ridge; Objects everything the renderers show, deer and the rifle included; Overlays the
    // lightning's flash and the scope. The clouds are worked out at the sky dome's corners in
    // the Sky pass, so Clouds, kept for the figures' sake, stays empty.
    enum class Pass { Shadows, Terrain, Grass, Objects, Sky, Clouds, Rain, Overlays };
    static constexpr int kPassCount = 8;
    static const char* PassName(Pass pass);

    // With measuring on, every pass of the next Draws is timed and its fragments counted, one
    // pass at a time (see gl::PassMeter), into Stats::passes.
    void MeasurePasses(bool on) { measuring_ = on; }

    // What the last Draw submitted (the benchmark and the F3 overlay show it).
    struct Stats {
        int objects = 0;    // shown renderers walked
        int drawCalls = 0;  // glDraw* calls made
        // Microseconds spent walking the renderers, posing the deer and filling the lists of
        // shapes to draw: the front end's own work, before OpenGL gets it.
        double walkMicros = 0;
        int groundBuilds = 0;  // ground meshes built since Init (once per terrain)
        int triangles = 0;     // triangles sent, the shadow map's included
        int coverTufts = 0;    // tufts of grass, flowers and heather drawn
        // Per pass, while measuring (else all zero).
        std::array<gl::PassCost, kPassCount> passes{};
        // Per pass, the triangles it sent.
        std::array<int, kPassCount> passTriangles{};
    };
    Stats lastStats() const { return stats_; }

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    Stats stats_;
    ViewTransients transients_;
    bool measuring_ = false;
};

// Where a world point lands in a width x height view from the main camera, in pixels from the
// top-left corner. False when no camera is shown or the point is behind it.
bool ProjectToScreen(engine::Vec3 world, int width, int height, float& px, float& py);

}  // namespace desktop

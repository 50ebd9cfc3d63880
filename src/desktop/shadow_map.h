#pragma once
// The sun's shadow map: a depth picture of the scene seen along the sunlight, over a box fitted
// round the part of the world the view can see (its near part, or, through a raised scope, the
// stretch round what it is aimed at), so that its texels are small where they show. Objects
// read it at their corners; the ground reads it only where shadows may fall (the catchers the
// scene drawing lays there), and its comparison is filtered so the edges of shadows are soft.
#include <epoxy/gl.h>

#include <string>

#include "desktop/render_math.h"
#include "platform/engine/math.h"

namespace desktop {

// The part of a camera's view a shadow box covers.
struct ShadowFocus {
    engine::Vec3 eye, forward, right, up;  // unit axes of the view
    float tanHalfY = 0.5f, aspect = 1;
    float nearDistance = 0.3f, farDistance = 100;  // along the view, metres
};

class ShadowMap {
public:
    static constexpr int kSize = 768;  // texels along each side

    ShadowMap() = default;
    ~ShadowMap();
    ShadowMap(const ShadowMap&) = delete;
    ShadowMap& operator=(const ShadowMap&) = delete;

    bool Build(std::string& error);
    // Fits the box to `focus` for sunlight travelling along `sun` (normalised). Casters up to
    // `reach` metres towards the sun from the focus still throw their shadows into it.
    void Fit(const ShadowFocus& focus, engine::Vec3 sun, float reach = 60);
    // Renders into the map: binds it, clears it; End goes back to `framebuffer` with a
    // viewport of width x height.
    void Begin();
    void End(GLint framebuffer, int width, int height);

    // World to the map's clip space, and to its texture space (0..1 on all three axes).
    const Mat4& viewProjection() const { return viewProjection_; }
    const Mat4& textureMatrix() const { return texture_; }
    GLuint depthTexture() const { return depth_; }
    // World metres a texel spans.
    float texelSize() const { return texel_; }
    // Whether a sphere lies in the box (it may throw a shadow into what the view sees).
    bool Holds(engine::Vec3 centre, float radius) const;

private:
    GLuint fbo_ = 0, depth_ = 0;
    Mat4 viewProjection_, texture_;
    engine::Vec3 axisX_, axisY_, axisZ_;
    float x0_ = 0, x1_ = 1, y0_ = 0, y1_ = 1, z0_ = 0, z1_ = 1;
    float texel_ = 1;
};

}  // namespace desktop

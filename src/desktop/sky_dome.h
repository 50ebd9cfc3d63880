#pragma once
// The sky: a dome of directions around the eye, drawn after everything else at the far plane
// with the depth test, so its pixels are worked out only where nothing else covers them. Its
// colours (the gradient from the horizon up, the haze where it meets the ground, the glow round
// the sun, the clouds and the lightning) are worked out at the dome's corners, so a sky pixel
// costs no more than taking its colour; the sun's disc is a small sprite of its own.
#include <epoxy/gl.h>

#include <string>
#include <vector>

#include "desktop/render_math.h"
#include "platform/engine/math.h"
#include "platform/engine/ui.h"

namespace desktop {

// What the sky looks like in one frame.
struct SkyLook {
    engine::Color top, horizon, haze;  // the zenith, the sky just above the horizon, the haze
    engine::Color sunColor;
    engine::Vec3 sunDirection;  // the way sunlight travels (normalised)
    float flash = 0;            // lightning, 0..1
    // Clouds: how much of the sky they cover (0..1), their lit and shaded colours, how far the
    // wind has carried them (metres on the cloud layer) and, in a storm, 0..1 of darkening.
    float cloudCover = 0;
    engine::Color cloudLit{1, 1, 1, 1}, cloudShade{0.7f, 0.72f, 0.76f, 1};
    engine::Vec3 cloudDrift;
    float storm = 0;
};

class SkyDome {
public:
    SkyDome() = default;
    ~SkyDome();
    SkyDome(const SkyDome&) = delete;
    SkyDome& operator=(const SkyDome&) = delete;

    // Compiles the programs and builds the dome; false with `error` set when that fails.
    bool Build(std::string& error);
    // Draws the dome and the sun over the current framebuffer for a view turned by `rotation`
    // (the view's rotation only, no translation) with `projection`. Expects the depth test on; it
    // leaves depth writes off and the depth function LEQUAL. Returns the draw calls made and adds
    // the triangles sent to `triangles`.
    int Draw(const Mat4& projection, const Mat4& rotation, const SkyLook& look, int& triangles);

private:
    GLuint dome_ = 0, sun_ = 0;
    GLuint vao_ = 0, vbo_ = 0, ibo_ = 0, sunVao_ = 0;
    // The dome in slices round it, each a run of indices, so a view draws only those it sees.
    struct Slice {
        GLsizei first = 0, count = 0;
        engine::Vec3 middle;
        float radius = 0;
    };
    std::vector<Slice> slices_;
    std::vector<GLsizei> counts_;
    std::vector<const void*> starts_;
    GLint uViewProj_ = -1, uTop_ = -1, uHorizon_ = -1, uHaze_ = -1, uSunDir_ = -1, uSunColor_ = -1,
          uFlash_ = -1, uCover_ = -1, uCloudLit_ = -1, uCloudShade_ = -1, uDrift_ = -1,
          uStorm_ = -1;
    GLint uSunViewProj_ = -1, uSunAt_ = -1, uSunTint_ = -1;
};

}  // namespace desktop

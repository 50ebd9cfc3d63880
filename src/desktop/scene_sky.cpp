// The sky dome with its clouds, drawn behind everything.
#include "desktop/scene_renderer_impl.h"
#include "platform/engine/camera.h"
#include "platform/engine/time.h"

namespace desktop {

using namespace scene;

int SceneRenderer::Impl::DrawSky(const View& v, const Look& look, const Light& light) {
    const engine::SceneLookValues& s = look.values;
    SkyLook sky;
    sky.top = s.skyTop;
    sky.horizon = s.skyHorizon;
    sky.haze = s.hazeColor;
    sky.sunColor = Mix(light.sun, {1, 0.95f, 0.8f, 1}, 0.5f);
    sky.sunDirection = look.sunDirection;
    sky.flash = look.flash;
    // Rain closes the cloud and darkens it.
    sky.cloudCover = Clamp01(Clamp01(s.cloudCover) + 0.35f * look.rain);
    sky.storm = Clamp01(Clamp01(s.storminess) + 0.35f * look.rain);
    sky.cloudLit = Mix(s.cloudColor, s.skyHorizon, 0.15f);
    sky.cloudShade = Mix(Times(s.cloudColor, 0.62f), s.skyTop, 0.25f);
    // Clouds drift several times faster than the wind at the ground.
    const double t = engine::Time::time();
    sky.cloudDrift = {static_cast<float>(std::fmod(Finite(s.wind.x, 0) * 6 * t, 1e6)), 0,
                      static_cast<float>(std::fmod(Finite(s.wind.z, 0) * 6 * t, 1e6))};
    glDisable(GL_BLEND);
    const int calls = skyDome.Draw(v.projection, Mat4::View({}, v.camera->transform().rotation()),
                                   sky, triangles);
    glDepthMask(GL_TRUE);
    glDepthFunc(GL_LESS);
    return calls;
}

}  // namespace desktop

// Rain (sleet in the snow) falling over the view.
#include "desktop/scene_renderer_impl.h"
#include "platform/engine/time.h"

namespace desktop {

using namespace scene;

namespace {

constexpr int kMaxRainStreaks = 520;

}  // namespace

// The number of streaks follows the rain: 0.5 gives 260 lines, so 520 vertices, and anything under
// 1/520 returns before touching OpenGL.
int SceneRenderer::Impl::DrawRain(const View& v, const Look& look) const {
    const int streaks = static_cast<int>(look.rain * kMaxRainStreaks);
    if (streaks <= 0) return 0;
    const float sleet = Clamp01(look.values.snow);
    glUseProgram(rainProgram);
    glUniform1f(gl::Uniform(rainProgram, "uTime"),
                static_cast<float>(std::fmod(engine::Time::time(), 1000.0)));
    glUniform1f(gl::Uniform(rainProgram, "uAspect"), v.aspect);
    glUniform1f(gl::Uniform(rainProgram, "uSleet"), sleet);
    // Sleet is whiter and denser: at full rain the alpha is 0.55, and 0.7 with full snow. It needs
    // the blending LeaveForUi turns on.
    glUniform4f(gl::Uniform(rainProgram, "uColor"), 0.78f + 0.15f * sleet, 0.82f + 0.12f * sleet,
                0.88f + 0.1f * sleet, 0.35f + 0.2f * look.rain + 0.15f * sleet);
    glBindVertexArray(screenVao);
    glDrawArrays(GL_LINES, 0, streaks * 2);
    return 1;
}

}  // namespace desktop

// STUB, to be deleted when the real scene renderer is merged: it only clears the view to the
// scene look's background (or a plain sky when a camera is shown) and projects nothing.
#include <epoxy/gl.h>

#include "desktop/scene_renderer.h"
#include "platform/engine/camera.h"
#include "platform/engine/renderer.h"

namespace desktop {

struct SceneRenderer::Impl {};

SceneRenderer::SceneRenderer() = default;
SceneRenderer::~SceneRenderer() = default;

bool SceneRenderer::Init() { return true; }

void SceneRenderer::Draw(int width, int height) {
    engine::Color c{0.05f, 0.07f, 0.06f, 1};
    engine::SceneLook* look = engine::SceneLook::active();
    if (engine::Camera::main())
        c = look ? look->skyHorizon : engine::Color{0.75f, 0.84f, 0.92f, 1};
    else if (look)
        c = look->background;
    glViewport(0, 0, width, height);
    glClearColor(c.r, c.g, c.b, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    stats_ = {};
}

bool ProjectToScreen(engine::Vec3, int, int, float&, float&) { return false; }

}  // namespace desktop

// What lies over the view from the shooter's eyes: the carried rifle (drawn at the eye's own
// field of view), the scope's round view and the lightning's flash.
#include "desktop/gun_shapes.h"
#include "desktop/scene_renderer_impl.h"

namespace desktop {

using namespace scene;

namespace {

constexpr float kEyeFieldOfView = kRifleFieldOfView;  // degrees, for what is drawn from the eyes

// The place of the carried rifle in front of the eyes: low on the right, pointing ahead. Every
// way the rifle is drawn passes through here, so a kick or a sway is one offset (position in
// metres and turn in degrees, in the eye's axes) applied to it.
struct RifleOffset {
    Vec3 position;
    Vec3 turn;  // about the eye's x (muzzle up), y and z axes, degrees
};
Mat4 RifleInView(const Mat4& cameraWorld, const RifleOffset& offset) {
    return cameraWorld * Mat4::Translate(Vec3{0.21f, -0.2f, 0.6f} + offset.position) *
           Mat4::RotateY(-4 + offset.turn.y) * Mat4::RotateX(2 - offset.turn.x) *
           Mat4::RotateZ(offset.turn.z) * Mat4::Scale({0.62f, 0.62f, 0.62f});
}

// The rifle's kick: back towards the shoulder and the muzzle up.
RifleOffset KickOffset(const ViewTransients& t) {
    return {{0, 0, -t.gunKickBack}, {t.gunKickPitch, 0, 0}};
}

// The muzzle of a gun's mesh, in the mesh's own space: the far end of its longest-reaching rod
// (the barrel's tip).
Vec3 MuzzleOf(const GunShape& gun) {
    Vec3 muzzle{0, 0, 0.5f};
    float reach = -1e9f;
    for (const GunPart& p : gun.parts)
        if (p.kind == GunPart::Kind::Rod && p.z1 > reach) {
            reach = p.z1;
            muzzle = {p.x, p.y, p.z1};
        }
    return muzzle;
}

}  // namespace

int SceneRenderer::Impl::DrawViewModels(const View& v, const Look& look, const Light& light,
                                        const ViewTransients& t) {
    if (viewModels.empty()) return 0;
    glClear(GL_DEPTH_BUFFER_BIT);
    // The rifle is seen at the eye's own field of view, whatever the camera's zoom.
    View eyes = v;
    eyes.projection = Mat4::Perspective(kEyeFieldOfView, v.aspect, 0.05f, 10);
    eyes.viewProjection = eyes.projection * eyes.view;
    const bool shadows = shadowsThisFrame;
    shadowsThisFrame = false;
    LitUniforms(eyes, look, light, 0);
    shadowsThisFrame = shadows;
    const Mat4 model = RifleInView(v.cameraWorld, KickOffset(t));
    for (auto& b : buckets) b.clear();
    for (ViewModel& gun : viewModels) {
        std::copy(model.m(), model.m() + 16, std::begin(gun.instance.model));
        buckets[static_cast<std::size_t>(GunMesh(gun.slot))].push_back(gun.instance);
    }
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    return DrawBuckets(buckets);
}

int SceneRenderer::Impl::DrawOverlay(int mode, Color c, int width, int height) const {
    glUseProgram(overlay);
    glUniform1i(gl::Uniform(overlay, "uMode"), mode);
    glUniform4f(gl::Uniform(overlay, "uColor"), c.r, c.g, c.b, c.a);
    glUniform2f(gl::Uniform(overlay, "uSize"), static_cast<float>(width),
                static_cast<float>(height));
    glBindVertexArray(screenVao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    return 1;
}

Vec3 MuzzleInEyes(const ViewTransients& t) {
    return RifleInView(Mat4{}, KickOffset(t)).Point(MuzzleOf(GunShapeOf(t.gunSlot)));
}

}  // namespace desktop

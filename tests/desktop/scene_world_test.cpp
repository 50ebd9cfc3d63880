// What the worlds show through the scope: a deer's shadow on the ground away from the sun, a deer
// a hundred metres off at the highest zoom, a shot deer falling from the pose it was in onto its
// side, and the six guns each in their own shape.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "desktop/deer_figure.h"
#include "desktop/mesh_library.h"
#include "game/looks.h"
#include "mission/damage_manager.h"
#include "platform/engine/animation.h"
#include "platform/engine/renderer.h"
#include "platform/engine/terrain.h"
#include "platform/engine/time.h"
#include "platform/sniper_kit/gun_handler.h"
#include "scene_view_fixture.h"
#include "scenes/deer_templates.h"
#include "scenes/mission_scene.h"

namespace desktop_test {
namespace {

using engine::GameObject;
using engine::Vec3;

// The pixels of a figure: those that differ between a view with it and one without.
struct Coverage {
    int pixels = 0;
    int left = 1 << 30, right = -1, top = 1 << 30, bottom = -1;
    int width() const { return right - left + 1; }
    int height() const { return bottom - top + 1; }
};

Coverage Compare(const std::vector<Rgb>& with, const std::vector<Rgb>& without, int width) {
    Coverage c;
    for (std::size_t i = 0; i < with.size(); ++i) {
        const Rgb a = with[i], b = without[i];
        if (std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) <= 30) continue;
        const int x = static_cast<int>(i) % width, y = static_cast<int>(i) / width;
        ++c.pixels;
        c.left = std::min(c.left, x);
        c.right = std::max(c.right, x);
        c.top = std::min(c.top, y);
        c.bottom = std::max(c.bottom, y);
    }
    return c;
}

class SceneWorldTest : public SceneViewTest {
protected:
    // The meadow's mission with its clock held, a clear sky from `sun`, and no grass (so that
    // the ground's colour is the ground's).
    engine::SceneLook* Meadow(Vec3 sun) {
        Load(4);
        Frames(2);
        engine::Time::SetTimeScale(0);
        auto* look = engine::SceneLook::active();
        EXPECT_NE(look, nullptr);
        if (!look) return nullptr;
        look->sunDirection = sun.normalized();
        look->cloudCover = 0;
        look->grassDensity = 0;
        return look;
    }
    engine::MeshRenderer* FigureOf(GameObject* deer) {
        return deer->GetComponent<engine::MeshRenderer>();
    }
};

// Sunlight travels towards +x: the deer's shadow lies on its +x side, and the ground there is
// darker than the same ground on its -x side, and darker than it is with the deer gone.
TEST_F(SceneWorldTest, ADeerCastsItsShadowOnTheGroundAwayFromTheSun) {
    ASSERT_NE(Meadow({1, -1.2f, 0}), nullptr);
    const scenes::WorldSettings world = scenes::WorldOne();
    const Vec3 at = scenes::GroundPoint(world, world.clearing.x + 10, world.clearing.z + 12);
    engine::Ref<GameObject> deer = engine::Instantiate(scenes::DeerTemplate(0), at, Vec3{0, 0, 0});
    Frames(1);
    // Looking down at it from the south, the sun from the viewer's left.
    Aim(at + Vec3{0, 9, -9}, at + Vec3{0, 0.5f, 0});
    Render();
    const std::vector<Rgb> withDeer = pixels;
    FigureOf(deer.get())->visible = false;
    Render();
    const std::vector<Rgb> without = pixels;
    FigureOf(deer.get())->visible = true;

    // Ground points beside the deer at its middle's height above the ground: in its shadow on
    // the +x side (about the body's height times the sun's slope away), lit on the -x side.
    struct Spot {
        const char* what;
        Vec3 world;
    };
    const float reach = 0.8f;  // the body's middle over the ground, divided by the sun's slope
    const std::vector<Spot> shaded = {{"under the body's shadow", at + Vec3{reach, 0, 0}},
                                      {"a little further", at + Vec3{reach + 0.1f, 0, 0.15f}}};
    const std::vector<Spot> sunny = {{"on the sunny side", at + Vec3{-reach - 0.4f, 0, 0}},
                                     {"further round", at + Vec3{-reach - 0.5f, 0, 0.15f}}};
    auto brightness = [&](const std::vector<Rgb>& view, Vec3 p) {
        float px = 0, py = 0;
        EXPECT_TRUE(desktop::ProjectToScreen(p, kWidth, kHeight, px, py));
        int sum = 0;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                const int x = std::clamp(static_cast<int>(px) + dx, 0, kWidth - 1);
                const int y = std::clamp(static_cast<int>(py) + dy, 0, kHeight - 1);
                sum += view[static_cast<std::size_t>(y * kWidth + x)].brightness();
            }
        return sum / 9;
    };
    for (const Spot& s : shaded) {
        const int dark = brightness(withDeer, s.world), bare = brightness(without, s.world);
        EXPECT_LT(dark, bare - 12) << s.what << ": darker than without the deer";
        for (const Spot& lit : sunny)
            EXPECT_LT(dark, brightness(withDeer, lit.world) - 12) << s.what << " vs " << lit.what;
    }
    for (const Spot& lit : sunny)
        EXPECT_NEAR(brightness(withDeer, lit.world), brightness(without, lit.world), 4)
            << lit.what << ": no shadow there";
    EXPECT_GT(renderer.lastStats().triangles, 0);
}

// Through the scope at the gun's highest zoom a deer a hundred metres off is large in the round
// view: a good part of its height and width, and a body, not a few thin lines.
TEST_F(SceneWorldTest, ADeerAHundredMetresOffFillsTheScopeAtItsHighestZoom) {
    ASSERT_NE(Meadow({-0.4f, -1, 0.3f}), nullptr);
    sniper::GunHandler* guns = engine::FindObjectOfType<sniper::GunHandler>();
    ASSERT_NE(guns, nullptr);
    sniper::Gun* gun = guns->CurrentGun();
    ASSERT_NE(gun, nullptr);
    gun->SetScope(true);
    gun->zoomStep = static_cast<int>(gun->zoomFOVs.size()) - 1;
    engine::Time::SetTimeScale(1);
    Frames(240);  // the scope eases to its zoom
    engine::Time::SetTimeScale(0);
    engine::Camera* cam = engine::Camera::main();
    ASSERT_NE(cam, nullptr);
    ASSERT_NEAR(cam->fieldOfView, gun->zoomFOVs.back(), 0.01f);

    const Vec3 eye = cam->transform().position();
    const scenes::WorldSettings world = scenes::WorldOne();
    const Vec3 at = scenes::GroundPoint(world, eye.x + 6, eye.z + 100);
    engine::Ref<GameObject> deer =
        engine::Instantiate(scenes::DeerTemplate(1), at, Vec3{0, 90, 0});  // a stag, side on
    Frames(1);
    Aim(eye, at + Vec3{0, 1.1f, 0});
    Render();
    const std::vector<Rgb> withDeer = pixels;
    FigureOf(deer.get())->visible = false;
    Render();
    const Coverage c = Compare(withDeer, pixels, kWidth);
    const float scope = 0.92f * kHeight;  // the round view's diameter
    EXPECT_GT(static_cast<float>(c.height()), 0.14f * scope) << "tall in the view";
    EXPECT_GT(static_cast<float>(c.width()), 0.16f * scope);
    EXPECT_GT(c.width() * 10, c.height() * 8) << "side on, about as long as it is tall";
    EXPECT_GT(c.pixels, c.width() * c.height() / 6) << "a body, not a few lines";
}

// A deer shot dead while it walks gives way to its dead body, which starts from the walking
// pose and falls onto its side: lying low and long on the ground.
TEST_F(SceneWorldTest, AShotDeerFallsFromItsPoseAndLiesOnItsSide) {
    ASSERT_NE(Meadow({-0.4f, -1, 0.3f}), nullptr);
    engine::Time::SetTimeScale(1);
    const scenes::WorldSettings world = scenes::WorldOne();
    const Vec3 at = scenes::GroundPoint(world, world.clearing.x + 8, world.clearing.z + 14);
    GameObject* deer = engine::Instantiate(scenes::DeerTemplate(0), at, Vec3{0, 90, 0});
    auto* animation = deer->GetComponent<engine::Animation>();
    ASSERT_NE(animation, nullptr);
    animation->Play("walk");
    Frames(20);
    const desktop::DeerPose walking = desktop::PoseOf(animation);
    Aim(at + Vec3{0, 1.5f, -7}, at + Vec3{0, 0.6f, 0});
    Render();
    const std::vector<Rgb> standing = pixels;
    auto* damage = deer->GetComponent<DamageManager>();
    ASSERT_NE(damage, nullptr);
    damage->ApplyDamage(1000, 0, true, 1);
    GameObject* body = nullptr;
    for (engine::MeshRenderer* r : engine::MeshRenderer::all())
        if (game::IsDeer(*r) && r->gameObject().name.find("_Ragdoll") != std::string::npos)
            body = &r->gameObject();
    ASSERT_NE(body, nullptr) << "the dead body takes the deer's place";
    auto* fall = body->GetComponent<engine::Animation>();
    ASSERT_NE(fall, nullptr);
    const desktop::DeerPose first = desktop::PoseOf(fall);
    for (int leg = 0; leg < 4; ++leg)
        EXPECT_NEAR(first.hip[leg], walking.hip[leg], 1.0f) << "leg " << leg << " as it walked";
    EXPECT_NEAR(first.roll, 0, 1.0f) << "still upright as it is hit";

    Frames(20);  // a third of a second: falling
    const desktop::DeerPose falling = desktop::PoseOf(fall);
    EXPECT_GT(falling.roll, 5);
    EXPECT_LT(falling.roll, 80);
    Frames(100);  // the fall is over
    const desktop::DeerPose lying = desktop::PoseOf(fall);
    EXPECT_GT(lying.roll, 80) << "on its side";

    Render();
    const std::vector<Rgb> dead = pixels;
    FigureOf(body)->visible = false;
    Render();
    const Coverage down = Compare(dead, pixels, kWidth);
    const Coverage up = Compare(standing, pixels, kWidth);
    ASSERT_GT(down.pixels, 200) << "the body is drawn";
    EXPECT_LT(down.height() * 10, up.height() * 7) << "lower than it stood";
    EXPECT_GT(down.width(), down.height()) << "long on the ground";
    EXPECT_GT(down.top, up.top + up.height() / 4) << "its highest point well below the head's";
}

// The six guns are six shapes: their meshes differ in size, and each looks different in the
// shooter's hands.
TEST_F(SceneWorldTest, EachGunIsDrawnInItsOwnShape) {
    const desktop::MeshLibrary library = desktop::BuildMeshLibrary();
    std::vector<std::uint32_t> sizes;
    for (int slot = 0; slot < 6; ++slot) {
        const auto count = library.range(desktop::GunMesh(slot)).indexCount;
        EXPECT_GT(count, 60u * 3) << "gun " << slot << " has parts";
        sizes.push_back(count);
    }
    Load(4);
    Frames(2);
    sniper::GunHandler* guns = engine::FindObjectOfType<sniper::GunHandler>();
    ASSERT_NE(guns, nullptr);
    std::vector<std::vector<Rgb>> views;
    for (int slot = 0; slot < 6; ++slot) {
        for (std::size_t i = 0; i < guns->guns.size(); ++i)
            if (guns->guns[i]) guns->guns[i]->gameObject().SetActive(static_cast<int>(i) == slot);
        Render();
        views.push_back(pixels);
    }
    for (int a = 0; a < 6; ++a)
        for (int b = a + 1; b < 6; ++b) {
            const Coverage d = Compare(views[static_cast<std::size_t>(a)],
                                       views[static_cast<std::size_t>(b)], kWidth);
            EXPECT_GT(d.pixels, kWidth * kHeight / 200) << "guns " << a << " and " << b;
            EXPECT_GT(d.left, kWidth / 2) << "only the rifle differs, at the bottom right";
        }
}

}  // namespace
}  // namespace desktop_test

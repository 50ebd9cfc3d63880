// The mission scenes drawn offscreen: sky over the horizon and ground under it, the scope's round
// view and the rifle when it is lowered, and deer covering the pixels where they stand until
// they are hidden or destroyed.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "game/looks.h"
#include "platform/engine/renderer.h"
#include "platform/engine/terrain.h"
#include "platform/engine/time.h"
#include "platform/sniper_kit/bullet_time_camera.h"
#include "platform/sniper_kit/gun_handler.h"
#include "scene_view_fixture.h"
#include "scenes/deer_templates.h"
#include "scenes/mission_scene.h"

namespace desktop_test {
namespace {

using engine::GameObject;
using engine::Vec3;

sniper::GunHandler* Guns() { return engine::FindObjectOfType<sniper::GunHandler>(); }

// The eye of the hide, levelled to look along `heading` over the world.
void LevelView(Vec3 heading) {
    engine::Camera* cam = engine::Camera::main();
    ASSERT_NE(cam, nullptr);
    const Vec3 eye = cam->transform().position();
    cam->transform().LookAt(eye + heading);
}

bool Skyish(Rgb p) { return p.b > p.r + 20 && p.b >= p.g; }
bool Grassy(Rgb p) { return p.g > p.r && p.g > p.b; }
// Blue sky or grey cloud: as much blue as red and green, and light.
bool SkyOrCloud(Rgb p) { return p.b + 10 >= p.r && p.b + 25 >= p.g && p.brightness() > 70; }
// Fallen autumn leaves: russet and gold, red over green over blue.
bool Leafy(Rgb p) { return p.r > p.g && p.g > p.b && p.r > p.b + 40; }
// Snow: light on every channel, a little blue.
bool Snowy(Rgb p) { return std::min({p.r, p.g, p.b}) > 150 && p.b >= p.r; }

// Each world's ground in its own colour under its own sky: the meadow's grass under blue, the
// autumn wood's fallen leaves and the upland's snow under their storms' cloud.
TEST_F(SceneViewTest, TheSkyIsAboveTheHorizonAndTheGroundBelowInEveryWorld) {
    struct Case {
        const char* world;
        int index;
        Vec3 heading;
        bool (*ground)(Rgb);
        bool (*sky)(Rgb);
    };
    const std::vector<Case> cases = {
        {"Big Buck 1, north: green grass, blue sky", 4, {0, 0, 1}, Grassy, Skyish},
        {"Big Buck 1, east", 4, {1, 0, 0.2f}, Grassy, Skyish},
        {"red stag, north: fallen leaves under the storm's grey", 5, {0, 0, 1}, Leafy, SkyOrCloud},
        {"red stag, south", 5, {0.2f, 0, -1}, Leafy, SkyOrCloud},
        {"Mission1, west: snow", 6, {-1, 0, 0.3f}, Snowy, SkyOrCloud},
        {"Mission1, north", 6, {0, 0, 1}, Snowy, SkyOrCloud},
    };
    for (const Case& c : cases) {
        Load(c.index);
        Frames(2);
        LevelView(c.heading);
        Render();
        int sky = 0, ground = 0;
        // The rifle takes the bottom right; the rest of the bottom row is ground, a few of its
        // pixels on tufts of grass or flowers.
        for (int x = 20; x < kWidth; x += 40) {
            sky += c.sky(At(x, 8)) ? 1 : 0;
            ground += x < kWidth / 2 && c.ground(At(x, kHeight - 8)) ? 1 : 0;
        }
        EXPECT_EQ(sky, kWidth / 40) << c.world << ": the top row is sky";
        EXPECT_GE(ground * 10, kWidth / 80 * 8) << c.world << ": the bottom row is the ground";
        // The horizon of a levelled view lies close to the middle.
        float px = 0, py = 0;
        const Vec3 eye = engine::Camera::main()->transform().position();
        ASSERT_TRUE(
            desktop::ProjectToScreen(eye + c.heading.normalized() * 900, kWidth, kHeight, px, py));
        EXPECT_NEAR(py, kHeight / 2.0f, 2) << c.world;
        // Above it the sky, or far hills in the haze (the upland's snowy mountains are as white
        // as its ground); below it the ground.
        if (c.ground != Snowy) {
            EXPECT_FALSE(c.ground(At(kWidth / 2, kHeight / 2 - 30))) << c.world << ": above it";
        }
        int below = 0;
        for (int x = 20; x < kWidth / 2; x += 40)
            below += c.ground(At(x, kHeight / 2 + 60)) ? 1 : 0;
        EXPECT_GE(below * 10, kWidth / 80 * 7) << c.world << ": below it";
    }
}

TEST_F(SceneViewTest, WithoutACameraOnlyTheBackgroundIsDrawnAndNothingProjects) {
    struct Case {
        const char* what;
        bool withLook;
        Rgb expected;
    };
    const std::vector<Case> cases = {
        {"the default background", false, {13, 18, 15}},
        {"the scene look's background", true, {51, 102, 204}},
    };
    for (const Case& c : cases) {
        SetUp();
        if (c.withLook)
            GameObject::Create("Look")->AddComponent<engine::SceneLook>()->background = {0.2f, 0.4f,
                                                                                         0.8f, 1};
        game::SetLook(*GameObject::Create("Deer")->AddComponent<engine::MeshRenderer>(),
                      game::DeerLook(game::DeerKind::Doe));
        Frames(1);
        Render();
        int other = 0;
        for (const Rgb& p : pixels)
            other += std::abs(p.r - c.expected.r) + std::abs(p.g - c.expected.g) +
                                 std::abs(p.b - c.expected.b) >
                             3
                         ? 1
                         : 0;
        EXPECT_EQ(other, 0) << c.what;
        EXPECT_EQ(renderer.lastStats().objects, 0) << c.what;
        float px = 0, py = 0;
        EXPECT_FALSE(desktop::ProjectToScreen({0, 0, 5}, kWidth, kHeight, px, py)) << c.what;
        TearDown();
    }
}

TEST_F(SceneViewTest, ProjectsPointsAheadOntoTheViewAndNotThoseBehind) {
    auto* eye = GameObject::Create("Eye");
    eye->tag = "MainCamera";
    auto* cam = eye->AddComponent<engine::Camera>();
    cam->fieldOfView = 90;
    eye->transform().SetPosition({0, 2, 0});
    Frames(1);
    struct Case {
        const char* what;
        Vec3 world;
        int width, height;
        bool onView;
        float px, py;
    };
    const std::vector<Case> cases = {
        {"straight ahead: the middle", {0, 2, 10}, 640, 360, true, 320, 180},
        {"up and right at 45 degrees: the top edge", {0, 12, 10}, 640, 360, true, 320, 0},
        {"right at the view's half width", {17.7778f, 2, 10}, 640, 360, true, 640, 180},
        {"left and below", {-5, -3, 10}, 640, 360, true, 320 - 90, 180 + 90},
        {"behind the eye", {0, 2, -10}, 640, 360, false, 0, 0},
        {"in the eye's plane", {3, 2, 0}, 640, 360, false, 0, 0},
        {"a view of no size", {0, 2, 10}, 0, 360, false, 0, 0},
    };
    for (const Case& c : cases) {
        float px = -1, py = -1;
        EXPECT_EQ(desktop::ProjectToScreen(c.world, c.width, c.height, px, py), c.onView) << c.what;
        if (!c.onView) continue;
        EXPECT_NEAR(px, c.px, 0.5f) << c.what;
        EXPECT_NEAR(py, c.py, 0.5f) << c.what;
    }
}

TEST_F(SceneViewTest, TheGroundIsBuiltOncePerTerrainAndAgainWhenItsHeightsChange) {
    Load(4);
    Frames(1);
    LevelView({0, 0, 1});
    for (int i = 0; i < 3; ++i) {
        Frames(1);
        Render();
    }
    EXPECT_EQ(renderer.lastStats().groundBuilds, 1) << "built once, then kept";
    EXPECT_FALSE(Grassy(At(kWidth / 2, kHeight / 2 - 30))) << "sky above the horizon";

    // The ground rises far above the hide: the view is all ground now.
    auto* terrain = engine::Terrain::activeTerrain();
    ASSERT_NE(terrain, nullptr);
    terrain->heightAt = [](float, float z) { return z > 250 ? 40.0f : 5.0f; };
    Render();
    EXPECT_EQ(renderer.lastStats().groundBuilds, 2) << "rebuilt from the new heights";
    EXPECT_TRUE(Grassy(At(kWidth / 2, kHeight / 2 - 30))) << "the raised ground ahead";
    Render();
    EXPECT_EQ(renderer.lastStats().groundBuilds, 2);

    // A second terrain gets its own ground; both are drawn.
    auto* other = GameObject::Create("Other")->AddComponent<engine::Terrain>();
    other->size = {50, 10, 50};
    other->transform().SetPosition({-500, 0, -500});
    Render();
    EXPECT_EQ(renderer.lastStats().groundBuilds, 3);
    Render();
    EXPECT_EQ(renderer.lastStats().groundBuilds, 3);
}

// The sky is drawn last, at the far plane behind the depth test: it writes only the pixels
// nothing else covered, and none at all once the ground fills the view.
TEST_F(SceneViewTest, TheSkyIsDrawnOnlyWhereNothingElseIs) {
    Load(4);
    Frames(2);
    LevelView({0, 0, 1});
    // Without the rifle the depth buffer keeps what the view left (the rifle is drawn over a
    // cleared depth).
    for (engine::MeshRenderer* r : engine::MeshRenderer::all())
        if (game::IsGun(*r)) r->visible = false;
    renderer.MeasurePasses(true);
    using Pass = desktop::SceneRenderer::Pass;
    auto skyFragments = [&] {
        return renderer.lastStats().passes[static_cast<std::size_t>(Pass::Sky)].fragments;
    };
    Render();
    const long long levelled = skyFragments();
    const int uncovered = UncoveredPixels();
    EXPECT_LE(levelled, uncovered) << "no sky over what the ground and the trees cover";
    EXPECT_GE(levelled * 100, uncovered * 95LL) << "and sky over the rest";
    EXPECT_LT(levelled, kWidth * kHeight * 6 / 10) << "the ground covers the lower half";
    EXPECT_GT(levelled, kWidth * kHeight / 4) << "the sky covers most of the upper half";
    EXPECT_GT(renderer.lastStats().passes[static_cast<std::size_t>(Pass::Terrain)].fragments,
              kWidth * kHeight / 3);

    // Looking down at ground that rises ahead: the view is all ground, and the sky draws nothing.
    auto* terrain = engine::Terrain::activeTerrain();
    ASSERT_NE(terrain, nullptr);
    terrain->heightAt = [](float, float z) { return z > 250 ? 40.0f : 5.0f; };
    LevelView({0, -0.8f, 1});
    Render();
    EXPECT_EQ(UncoveredPixels(), 0);
    EXPECT_EQ(skyFragments(), 0) << "covered everywhere: no sky pixel is worked out";
    renderer.MeasurePasses(false);
}

TEST_F(SceneViewTest, RaisedTheScopeShowsARoundViewWithACrosshairLoweredTheRifle) {
    Load(4);
    Frames(2);
    LevelView({0, 0, 1});
    sniper::Gun* gun = Guns()->CurrentGun();
    ASSERT_NE(gun, nullptr);

    Render();
    const std::vector<Rgb> lowered = pixels;
    for (engine::MeshRenderer* r : gun->gameObject().GetComponents<engine::MeshRenderer>())
        r->visible = false;
    Render();
    const std::vector<Rgb> noRifle = pixels;
    for (engine::MeshRenderer* r : gun->gameObject().GetComponents<engine::MeshRenderer>())
        r->visible = true;
    int rifleRight = 0, rifleLeft = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const auto i = static_cast<std::size_t>(y * kWidth + x);
            const bool changed = lowered[i].brightness() != noRifle[i].brightness();
            (x > kWidth / 2 && y > kHeight / 2 ? rifleRight : rifleLeft) += changed ? 1 : 0;
        }
    EXPECT_GT(rifleRight, kWidth * kHeight / 100) << "lowered: the rifle at the bottom right";
    EXPECT_EQ(rifleLeft, 0) << "and nowhere else";

    gun->SetScope(true);
    Frames(1);
    Render();
    const int cx = kWidth / 2, cy = kHeight / 2;
    const int r = static_cast<int>(0.46f * kHeight);
    struct Spot {
        const char* what;
        int x, y;
        bool dark;
    };
    const std::vector<Spot> spots = {
        {"top left corner", 2, 2, true},
        {"top right corner", kWidth - 3, 2, true},
        {"bottom left corner", 2, kHeight - 3, true},
        {"bottom right corner", kWidth - 3, kHeight - 3, true},
        {"left of the ring", cx - r - 10, cy + 20, true},
        {"centre", cx, cy, true},
        {"hair left of the centre", cx - r / 3, cy, true},
        {"hair right of the centre", cx + r / 3, cy, true},
        {"hair above the centre", cx, cy - r / 3, true},
        {"hair below the centre", cx, cy + r / 3, true},
        {"post at the left", cx - r + 20, cy, true},
        {"the view up and left", cx - r / 4, cy - r / 4, false},
        {"the view down and right", cx + r / 4, cy + r / 4, false},
        {"the view off the hair", cx + 6, cy - 6, false},
    };
    for (const Spot& s : spots) {
        if (s.dark)
            EXPECT_LT(At(s.x, s.y).brightness(), 12) << s.what;
        else
            EXPECT_GT(At(s.x, s.y).brightness(), 60) << s.what;
    }
    // The scope's own view has no rifle in it.
    EXPECT_LT(At(kWidth - 60, kHeight - 40).brightness(), 12);

    gun->SetScope(false);
    Frames(1);
    Render();
    EXPECT_GT(At(2, 2).brightness(), 60) << "lowered again: the corners show the sky";
}

// Rain streaks fall over the view while the storm's gloom darkens it; a flash brightens all.
TEST_F(SceneViewTest, TheStormsRainStreaksAndFlashesShowOverTheView) {
    Load(5);
    Frames(2);
    LevelView({0, 0, 1});
    auto* look = engine::SceneLook::active();
    ASSERT_NE(look, nullptr);
    look->rain = 0;
    look->flash = 0;
    Render();
    const std::vector<Rgb> dry = pixels;
    const long total = kWidth * kHeight;
    // Streaks: pixels clearly lighter than in the dry view; the rest's mean brightness.
    auto streaks = [&](double& restMean) {
        int n = 0;
        double rest = 0;
        for (std::size_t i = 0; i < dry.size(); ++i) {
            if (pixels[i].brightness() > dry[i].brightness() + 12) {
                ++n;
            } else {
                rest += pixels[i].brightness();
            }
        }
        restMean = rest / static_cast<double>(std::max<long>(total - n, 1));
        return n;
    };
    double dryMean = 0;
    for (const Rgb& p : dry) dryMean += p.brightness();
    dryMean /= static_cast<double>(total);
    struct Case {
        const char* what;
        float rain;
        int atLeast, atMost;  // streak pixels, as thousandths of the view
    };
    double gloom = dryMean;
    for (const Case& c : {Case{"light rain: thin streaks", 0.3f, 2, 100},
                          Case{"full rain: more streaks", 1, 8, 300}}) {
        look->rain = c.rain;
        Render();
        double restMean = 0;
        const int n = streaks(restMean);
        EXPECT_GE(n * 1000L, total * c.atLeast) << c.what;
        EXPECT_LE(n * 1000L, total * c.atMost) << c.what;
        EXPECT_LT(restMean, gloom) << c.what << ": the rain darkens the rest of the view";
        gloom = restMean;
    }
    look->rain = 0;
    look->flash = 1;
    Render();
    int changed = 0, brighter = 0;
    for (std::size_t i = 0; i < dry.size(); ++i)
        if (dry[i].brightness() != pixels[i].brightness()) {
            ++changed;
            brighter += pixels[i].brightness() > dry[i].brightness() ? 1 : 0;
        }
    EXPECT_GE(changed * 1000L, total * 900) << "a flash changes everything";
    EXPECT_GT(brighter, changed * 8 / 10) << "and lightens it";
    look->flash = 0;
    Render();
    changed = 0;
    for (std::size_t i = 0; i < dry.size(); ++i)
        changed += dry[i].brightness() != pixels[i].brightness() ? 1 : 0;
    EXPECT_EQ(changed, 0) << "over: the view is as before";
}

TEST_F(SceneViewTest, AKillingShotsBulletShowsInFlight) {
    Load(4);
    Frames(1);
    const scenes::WorldSettings world = scenes::WorldOne();
    engine::Camera* cam = engine::Camera::main();
    const Vec3 eye = cam->transform().position();
    const Vec3 at = scenes::GroundPoint(world, eye.x, eye.z + 40);
    engine::Ref<GameObject> deer = engine::Instantiate(scenes::DeerTemplate(1), at, Vec3{0, 90, 0});
    Frames(1);
    GameObject* head = deer->FindChild("Head");
    ASSERT_NE(head, nullptr);
    sniper::GunHandler* guns = Guns();
    guns->AimAt(head->transform().position());
    ASSERT_TRUE(guns->Fire());
    auto* follower = engine::FindObjectOfType<sniper::BulletTimeCamera>();
    ASSERT_TRUE(follower && follower->following()) << "a head shot is followed in bullet time";
    Frames(4);
    GameObject* bullet = follower->bulletObject();
    ASSERT_NE(bullet, nullptr);
    float px = 0, py = 0;
    ASSERT_TRUE(desktop::ProjectToScreen(bullet->transform().position(), kWidth, kHeight, px, py));
    Render();
    const Rgb seen = At(static_cast<int>(px), static_cast<int>(py));
    EXPECT_GT(seen.r, 200) << "the bright streak of the bullet";
    EXPECT_GT(seen.g, 160);

    for (int i = 0; i < 600 && follower->following(); ++i) Frames(1);
    EXPECT_FALSE(follower->bulletObject()) << "landed";
    Render();
    EXPECT_LT(At(static_cast<int>(px), static_cast<int>(py)).r, 200) << "and gone";
}

// A deer of each kind standing in the clearing, seen from a few metres away.
TEST_F(SceneViewTest, ADeerCoversItsProjectedPixelUntilItIsHiddenOrDestroyed) {
    struct Case {
        const char* what;
        int kind;
        bool ragdoll;
        bool destroy;  // else hidden
    };
    const std::vector<Case> cases = {
        {"doe, destroyed", 0, false, true},         {"stag, hidden", 1, false, false},
        {"grey, destroyed", 2, false, true},        {"bare-horn, hidden", 3, false, false},
        {"stag ragdoll, destroyed", 1, true, true},
    };
    for (const Case& c : cases) {
        SetUp();
        Load(4);
        Frames(1);
        const scenes::WorldSettings world = scenes::WorldOne();
        const Vec3 at = scenes::GroundPoint(world, world.clearing.x + 7, world.clearing.z + 3);
        const engine::Template t =
            c.ragdoll ? scenes::RagdollTemplate(c.kind) : scenes::DeerTemplate(c.kind);
        engine::Ref<GameObject> deer = engine::Instantiate(t, at, Vec3{0, 90, 0});
        ASSERT_TRUE(deer) << c.what;
        Frames(c.ragdoll ? 60 : 1);  // the dead body has fallen over by then
        const Vec3 middle = deer->transform().position() + Vec3{0, c.ragdoll ? 0.2f : 0.95f, 0};
        const Vec3 side = deer->transform().rotation() * Vec3::right();
        Aim(middle + side * 6 + Vec3{0, 1.5f, 0}, middle);
        float px = 0, py = 0;
        ASSERT_TRUE(desktop::ProjectToScreen(middle, kWidth, kHeight, px, py)) << c.what;
        EXPECT_NEAR(px, kWidth / 2.0f, 1) << c.what << ": the camera faces it";
        Render();
        const std::vector<Rgb> withDeer = pixels;
        auto* figure = deer->GetComponent<engine::MeshRenderer>();
        ASSERT_NE(figure, nullptr) << c.what;
        figure->visible = false;
        Render();
        const std::vector<Rgb> without = pixels;
        figure->visible = true;
        const int x0 = static_cast<int>(px), y0 = static_cast<int>(py);
        auto differ = [](Rgb a, Rgb b) {
            return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) > 24;
        };
        const auto centre = static_cast<std::size_t>(y0 * kWidth + x0);
        EXPECT_TRUE(differ(withDeer[centre], without[centre])) << c.what << ": it covers its pixel";

        if (c.destroy)
            engine::Destroy(deer.get());
        else
            deer->SetActive(false);
        // The clock held, so the grass's sway and the clouds' drift leave the view as it was.
        engine::Time::SetTimeScale(0);
        Frames(1);
        engine::Time::SetTimeScale(1);
        EXPECT_EQ(static_cast<bool>(deer), !c.destroy) << c.what;
        Render();
        // Nothing of it is left around where it stood: the view is the one without its figure.
        int covered = 0, left = 0;
        for (int y = y0 - 100; y < y0 + 100; ++y)
            for (int x = x0 - 150; x < x0 + 150; ++x) {
                const auto i = static_cast<std::size_t>(y * kWidth + x);
                covered += differ(withDeer[i], without[i]) ? 1 : 0;
                left += differ(pixels[i], without[i]) ? 1 : 0;
            }
        EXPECT_GT(covered, 1000) << c.what << ": the figure covers a patch of the view";
        EXPECT_EQ(left, 0) << c.what << ": no pixel of it once it is gone";
        TearDown();
    }
}

}  // namespace
}  // namespace desktop_test

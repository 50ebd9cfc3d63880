// What the window lays over a mission for a player at a mouse and keyboard, on its pixels: the
// aim mark, the markers towards deer out of view, the muzzle flash, the dust of a miss, the key
// captions of the HUD buttons; and the placing rules behind them.
#include "desktop/play_hud.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "app/scenario.h"
#include "desktop/shot_effects.h"
#include "hud/pause_manager.h"
#include "mission_fixture.h"
#include "platform/engine/camera.h"
#include "platform/sniper_kit/gun.h"
#include "platform/sniper_kit/input_state.h"

namespace {

using desktop::HudView;
using desktop::Picture;
using desktop_test::Describe;
using desktop_test::PushButton;
using engine::Rect;
using engine::Vec3;

// Pixels of the markers' orange in a rectangle.
int Orange(const Picture& p, int x0, int y0, int w, int h) {
    int n = 0;
    // The loops are clipped to the picture, so a rectangle that hangs over an edge counts just the
    // part inside and no pixel outside is read.
    for (int y = std::max(y0, 0); y < std::min(y0 + h, p.height); ++y)
        for (int x = std::max(x0, 0); x < std::min(x0 + w, p.width); ++x) {
            const auto c = p.At(x, y);
            // The band for green tells orange from red below it and yellow above it, and the low
            // blue keeps out white and pale sky.
            if (c.r > 215 && c.g > 120 && c.g < 185 && c.b < 90) ++n;
        }
    return n;
}

// Warm, bright pixels (a flash) in a rectangle.
int Flashing(const Picture& p, int x0, int y0, int w, int h) {
    int n = 0;
    for (int y = std::max(y0, 0); y < std::min(y0 + h, p.height); ++y)
        for (int x = std::max(x0, 0); x < std::min(x0 + w, p.width); ++x) {
            const auto c = p.At(x, y);
            // Blue has to be below green, so pure white, where the two are equal, does not count
            // as a flash.
            if (c.r > 235 && c.g > 170 && c.b < c.g) ++n;
        }
    return n;
}

// Adds to the mission fixture the geometry these tests need: turning the camera relative to a
// point in the world, and finding the pixel where the rifle's muzzle is drawn.
class PlayHudTest : public desktop_test::MissionTest {
protected:
    engine::Camera* Cam() { return guns->camera.get(); }
    // The yaw (degrees) from the eyes towards a point.
    float YawTowards(Vec3 at) {
        const Vec3 d = at - Cam()->transform().position();
        // Yaw 0 looks along +z and 90 along +x, so x goes first: an offset of (1, 0, 1) gives 45
        // degrees.
        return std::atan2(d.x, d.z) * 180 / 3.14159265f;
    }
    // Where the muzzle of the unscoped rifle is drawn in the 1280x720 view.
    static void MuzzleOnScreen(float& px, float& py) {
        const Vec3 m = desktop::MuzzleInEyes({});
        // Dividing by 360 and not 180 halves the angle as it turns it into radians, since the
        // projection needs the tangent of half the field of view.
        const float tanY = std::tan(desktop::kRifleFieldOfView * 3.14159265f / 360);
        // The muzzle's offset is divided by its depth and then by the tangent of the half view,
        // which gives -1 to 1 across the picture; 640 is both the centre and half the width. The y
        // line below subtracts, because pixels count downwards.
        px = 640 + (m.x / m.z) / (tanY * 1280.0f / 720) * 640;
        py = 360 - (m.y / m.z) / tanY * 360;
    }
};

TEST_F(PlayHudTest, TheAimMarkSitsInTheMiddleWhileUnscopedInPlay) {
    Frame();
    Picture p = Shot();
    const auto middle = p.At(640, 360);
    EXPECT_TRUE(desktop_test::Near(middle, 255, 255, 255, 20)) << Describe(middle);
    const auto ring = p.At(647, 360);  // its dark ring, so it reads on sky and grass alike
    // The sum of the three channels stays below 270, an average of 90 each, seven pixels to the
    // right of the white centre.
    EXPECT_LT(ring.r + ring.g + ring.b, 3 * 90) << Describe(ring);

    // Scoped, the scope's crosshair is the mark; paused, nothing is aimed.
    guns->CurrentGun()->SetScope(true);
    for (int i = 0; i < 30; ++i) Frame();
    p = Shot();
    EXPECT_FALSE(desktop_test::Near(p.At(640, 360), 255, 255, 255, 40)) << "scoped";
    // The scope is lowered and given time to settle before the pause, so that a missing mark can
    // be put down to the pause alone.
    guns->CurrentGun()->SetScope(false);
    for (int i = 0; i < 30; ++i) Frame();
    auto* pause = engine::FindObjectOfType<PauseControllerBase>();
    ASSERT_NE(pause, nullptr);
    pause->pauseGame();
    Frame();
    p = Shot();
    EXPECT_FALSE(desktop_test::Near(p.At(640, 360), 255, 255, 255, 40)) << "paused";
}

TEST_F(PlayHudTest, AMarkerAtTheEdgePointsTowardsADeerOutOfViewAndNoneWhileItIsInView) {
    engine::GameObject* deer = mission->enemies[0].get();
    ASSERT_NE(deer, nullptr);
    struct Case {
        const char* name;
        float turn;  // degrees the view is turned away from the deer (positive: to its left)
        bool right, left;
    };
    const Case cases[] = {
        {"the deer to the right", 70, true, false},
        {"the deer to the left", -70, false, true},
        {"the deer behind, a little to the right", 170, true, false},
        {"the deer in view", 0, false, false},
    };
    for (const Case& c : cases) {
        // Read anew for each case, because the deer may walk on while frames run. The 0.9 raises
        // the aim from the deer's origin towards its body.
        const Vec3 at = deer->transform().position() + Vec3{0, 0.9f, 0};
        // Taking the turn off the yaw swings the view to the left, which puts the deer on the
        // right: with 70 it stands 70 degrees to the right of the middle, with -70 as far to the
        // left. At 170 it is almost behind, and the shorter way round is still to the right.
        Cam()->transform().SetEulerAngles({0, YawTowards(at) - c.turn, 0});
        guns->CurrentGun()->SetScope(false);
        Frame();
        // The marker lies on the edge on the deer's side (and low: it stands below the hide).
        const Picture p = Shot();
        // Two strips of 380 pixels at the sides are searched, and the 520 in the middle are left
        // out. More than 40 orange pixels count as a marker, so a few stray ones do not.
        const int right = Orange(p, 900, 0, 380, 720), left = Orange(p, 0, 0, 380, 720);
        EXPECT_EQ(right > 40, c.right) << c.name << ": " << right << " orange pixels on the right";
        EXPECT_EQ(left > 40, c.left) << c.name << ": " << left << " orange pixels on the left";
    }
}

TEST_F(PlayHudTest, TheMuzzleFlashShowsOnTheFrameAfterAShotAndGoesWithinAFewFrames) {
    // Aimed at the empty sky, so no deer is hit and no bullet time starts.
    Cam()->transform().SetEulerAngles({-30, 0, 0});
    Frame();
    float mx = 0, my = 0;
    MuzzleOnScreen(mx, my);
    // The corner of a 120x120 box with the muzzle at its centre; all three counts use the same
    // box.
    const int x0 = static_cast<int>(mx) - 60, y0 = static_cast<int>(my) - 60;
    EXPECT_EQ(Flashing(Shot(), x0, y0, 120, 120), 0) << "no flash before the shot";
    PushButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 640, 360);
    Frame();
    ASSERT_EQ(guns->bulletsFired, 1);
    EXPECT_GT(Flashing(Shot(), x0, y0, 120, 120), 300)
        << "the flash at the muzzle at " << mx << ", " << my;
    for (int i = 0; i < 6; ++i) Frame();
    EXPECT_EQ(Flashing(Shot(), x0, y0, 120, 120), 0) << "gone a tenth of a second later";
}

TEST_F(PlayHudTest, AMissRaisesDustWhereItLandsAndChipsFromARock) {
    // Aimed at the ground a few metres ahead of the hide.
    Cam()->transform().SetEulerAngles({35, YawTowards(Vec3{}) + 180, 0});
    Frame();
    // Kept as the reference: the dust is found by how the same pixels change, so the camera must
    // not be aimed elsewhere before the second picture.
    const Picture before = Shot();
    PushButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 640, 360);
    Frame();
    const sniper::ShotResult& shot = guns->lastShot();
    ASSERT_TRUE(shot.delivered);
    ASSERT_TRUE(shot.receivers.empty()) << "aimed at the ground";
    ASSERT_TRUE(shot.impact.struck);
    EXPECT_TRUE(shot.impact.terrain);
    // A fifth of a second for the dust to rise and spread before it is counted.
    for (int i = 0; i < 12; ++i) Frame();
    ASSERT_EQ(view->effects().puffs().size(), 1u);
    EXPECT_FALSE(view->effects().puffs()[0].rock);
    // Built from the current camera and effects, so the point of impact lands on the pixel where
    // the window draws it.
    const HudView hud = HudView::Current(1280, 720, view->effects().Transients(), false);
    float px = 0, py = 0;
    ASSERT_TRUE(hud.Project(shot.impact.point, px, py));
    // The dust rises over where the bullet struck: the grass there turns sandy.
    const Picture after = Shot();
    int sandy = 0;
    // The box reaches 60 pixels above the impact and 10 below, because dust rises and y counts
    // downwards. A pixel is sandy when it has gained more than 25 in red and its red is no longer
    // well below its green, as it is in grass.
    for (int y = static_cast<int>(py) - 60; y < static_cast<int>(py) + 10; ++y)
        for (int x = static_cast<int>(px) - 40; x < static_cast<int>(px) + 40; ++x) {
            const auto a = after.At(x, y), b = before.At(x, y);
            if (a.r > b.r + 25 && a.r > a.g - 10) ++sandy;
        }
    EXPECT_GT(sandy, 200) << "around " << px << ", " << py;
    // The old puff has to be gone before the next shot, so that the count of 1 further down can
    // only be the rock's. The wait also gets past the gun's fire interval.
    for (int i = 0; i < 100; ++i) Frame();
    EXPECT_TRUE(view->effects().puffs().empty()) << "the dust settles";

    // A boulder gives chips of stone.
    const auto rocks = app::ScenarioContext::FindAll("Rocks/Rock3");
    ASSERT_EQ(rocks.size(), 1u);
    auto* rock = rocks[0]->GetComponent<engine::Collider>();
    ASSERT_NE(rock, nullptr);
    guns->AimAt(rock->bounds().center);
    PushButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 640, 360);
    Frame();
    ASSERT_EQ(guns->bulletsFired, 2);
    EXPECT_EQ(guns->lastShot().impact.tag, "Rock");
    ASSERT_EQ(view->effects().puffs().size(), 1u);
    EXPECT_TRUE(view->effects().puffs()[0].rock);
}

TEST_F(PlayHudTest, TheRoundButtonsShowTheirKeysWhileTheMouseAndKeyboardAreInUse) {
    // The fire button's key lies on its lower edge, at (1100, 520) 160x160.
    auto pillDark = [](const Picture& p) {
        int n = 0;
        for (int y = 668; y < 688; ++y)
            for (int x = 1140; x < 1220; ++x) {
                const auto c = p.At(x, y);
                if (c.r < 60 && c.g < 60 && c.b < 60) ++n;
            }
        return n;
    };
    Frame();
    EXPECT_LT(pillDark(Shot()), 50) << "no keys before anyone used them";
    // A move of a single pixel is enough to make mouse and keyboard the active device.
    desktop_test::PushMove(700, 360, 1, 0, false);
    Frame();
    EXPECT_EQ(sniper::ActiveInputDevice(), sniper::InputDevice::MouseKeyboard);
    EXPECT_GT(pillDark(Shot()), 400) << "LMB on the fire button";
    SDL_Event finger{};
    finger.type = SDL_FINGERDOWN;
    finger.tfinger.x = 0.5f;
    finger.tfinger.y = 0.5f;
    SDL_PushEvent(&finger);
    Frame();
    EXPECT_LT(pillDark(Shot()), 50) << "a finger on the screen: the keys go";
}

TEST_F(PlayHudTest, AScopedShotKicksTheViewUpAndItSettlesWithinHalfASecond) {
    guns->CurrentGun()->SetScope(true);
    Cam()->transform().SetEulerAngles({-30, 0, 0});
    Frame();
    PushButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 640, 360);
    Frame();
    ASSERT_EQ(guns->bulletsFired, 1);
    float most = 0;
    // With the frame of the shot these 29 make 30 frames, half a second. The kick is read before
    // each step, so the largest value seen includes the one right after the shot.
    for (int i = 0; i < 29; ++i) {
        most = std::max(most, view->effects().Transients().viewKickPitch);
        Frame();
    }
    EXPECT_GT(most, 0.5f) << "the view was thrown up";
    EXPECT_EQ(view->effects().Transients().viewKickPitch, 0) << "and has settled in 0.5 s";
    EXPECT_EQ(view->effects().Transients().gunKickBack, 0) << "the rifle is not seen scoped";
}

TEST(PlayHudPlacing, MarkersLieAtTheEdgeOfTheViewOrOfTheScope) {
    HudView v;
    v.valid = true;
    v.width = 1280;
    v.height = 720;
    // A view 60 degrees high: the tangent of 30 is about 0.577, and 16:9 makes it about 1.026
    // across.
    v.tanHalfY = std::tan(30 * 3.14159265f / 180);
    v.tanHalfX = v.tanHalfY * 1280 / 720;
    struct Case {
        const char* name;
        // Relative to the eyes: x to the right, y up, z ahead, so a negative z is behind.
        Vec3 eyes;
        // Radius of the scope's circle in pixels; 0 means the whole view counts.
        float scope;
        bool inView;
        float x, y;  // where the marker lies (when out of view)
    };
    // With a margin of 40 the edges lie at 40 and 1240. In the scope case 30 / 50 / 1.026 * 640 is
    // about 374 pixels from the middle: within the view but past the radius of 331, so the marker
    // sits at 331 - 40 = 291. The point at (2, 0, 50) is about 25 pixels out and inside. Straight
    // behind gives no side, and the right is taken.
    const Case cases[] = {
        {"ahead", {0, 0, 50}, 0, true, 0, 0},
        {"far to the right", {100, 0, 10}, 0, false, 1240, 360},
        {"far to the left", {-100, 0, 10}, 0, false, 40, 360},
        {"high above", {0, 100, 10}, 0, false, 640, 40},
        {"behind, to the right", {1, 0, -10}, 0, false, 1240, 360},
        {"straight behind", {0, 0, -10}, 0, false, 1240, 360},
        {"in the view, outside the scope", {30, 0, 50}, 331, false, 640 + 291, 360},
        {"in the scope", {2, 0, 50}, 331, true, 0, 0},
    };
    for (const Case& c : cases) {
        v.scopeRadius = c.scope;
        const desktop::EdgeMarker m = desktop::PlaceEdgeMarker(v, c.eyes, 40);
        EXPECT_EQ(m.inView, c.inView) << c.name;
        if (c.inView) continue;
        EXPECT_NEAR(m.x, c.x, 1) << c.name;
        EXPECT_NEAR(m.y, c.y, 1) << c.name;
        // The pointing direction has to have length 1, even for the point straight behind, where
        // the sideways offset is 0.
        EXPECT_NEAR(std::hypot(m.dirX, m.dirY), 1, 1e-4f) << c.name;
    }
    EXPECT_FLOAT_EQ(desktop::MarkerAlpha(10), 1);
    EXPECT_GT(desktop::MarkerAlpha(40), desktop::MarkerAlpha(80));
    EXPECT_FLOAT_EQ(desktop::MarkerAlpha(500), 0.3f);
}

TEST(PlayHudPlacing, AKillsWordsNeverCoverTheDeer) {
    const Rect screen{0, 0, 1280, 720};
    struct Case {
        const char* name;
        Rect deer;
        float w, h;
        bool roomLeft;  // there is a place that leaves the deer clear
    };
    // The deer's rects leave room in different places. One ending at y 500 leaves 220 pixels below
    // for words 90 high; one from y 0 to 700 leaves just 20 below but 400 on either side for words
    // 300 wide. The last covers the whole screen, so overlap cannot be avoided there.
    const Case cases[] = {
        {"a small deer in the middle", {600, 330, 80, 60}, 300, 90, true},
        {"a deer high up: the words go below", {560, 10, 160, 120}, 300, 90, true},
        {"a deer across the width: below it", {0, 0, 1280, 500}, 300, 90, true},
        {"a deer high and wide: beside it", {400, 0, 480, 700}, 300, 90, true},
        {"a deer filling the view", {-100, -100, 1500, 1000}, 300, 90, false},
    };
    for (const Case& c : cases) {
        const Rect r = desktop::PlaceBesides(c.deer, 640, 360, c.w, c.h, screen);
        // Staying on the screen is required in every case, also when the words have to cover the
        // deer.
        const bool inside = r.x >= 0 && r.y >= 0 && r.x + r.width <= 1280 && r.y + r.height <= 720;
        EXPECT_TRUE(inside) << c.name;
        // Rects that merely touch do not count as overlapping, as the comparisons are strict.
        const bool overlaps = r.x < c.deer.x + c.deer.width && c.deer.x < r.x + r.width &&
                              r.y < c.deer.y + c.deer.height && c.deer.y < r.y + r.height;
        EXPECT_EQ(overlaps, !c.roomLeft) << c.name;
    }
}

TEST(PlayHudPlacing, RangesKicksAndKeys) {
    // The range is rounded to whole metres, 61.6 to 62. Dashes stand in when there is no range,
    // and also for a value that is not a number even though it is marked as known.
    EXPECT_EQ(desktop::RangeText(61.6f, true), "62 m");
    EXPECT_EQ(desktop::RangeText(0, false), "--- m");
    EXPECT_EQ(desktop::RangeText(NAN, true), "--- m");
    // The curve peaks at 0.05 and is over at 0.45, counted from the shot and not from the peak.
    // Times before the shot and after the end give exactly 0.
    for (double t : {-0.1, 0.45, 0.5, 3.0}) EXPECT_EQ(desktop::KickCurve(t, 0.05, 0.45), 0) << t;
    EXPECT_FLOAT_EQ(desktop::KickCurve(0.05, 0.05, 0.45), 1);
    EXPECT_GT(desktop::KickCurve(0.1, 0.05, 0.45), desktop::KickCurve(0.3, 0.05, 0.45));
    EXPECT_STREQ(desktop::KeyCaptionOf("PauseButton"), "ESC");
    EXPECT_STREQ(desktop::KeyCaptionOf("SlowMotionButton"), "Q");
    EXPECT_STREQ(desktop::KeyCaptionOf("ZoomButton"), "RMB / Z");
    EXPECT_STREQ(desktop::KeyCaptionOf("FireButton"), "LMB");
    EXPECT_STREQ(desktop::KeyCaptionOf("Resume"), "");
}

}  // namespace

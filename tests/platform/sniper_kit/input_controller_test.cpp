// The input controllers: what a frame of input does to the look, walking and the guns, and
// that a switched-off controller does nothing.
#include <cmath>

#include "kit_test_support.h"

using namespace engine;
using namespace sniper;
using kit_test::KitTest;
using kit_test::MakePlayer;

namespace {

// Maps an angle from 0 to 360 onto -180 to 180, so 350 becomes -10. It takes off one turn at most,
// and 180 itself stays as it is.
float Signed(float degrees) { return degrees > 180 ? degrees - 360 : degrees; }

// Puts both controllers on one player, switched on. Most tests turn one off first, so that a
// single controller answers the input.
class InputTest : public KitTest {
protected:
    void SetUp() override {
        KitTest::SetUp();
        p = MakePlayer();
        keys = p.root->AddComponent<FPSInputController>();
        touch = p.root->AddComponent<FPSInputControllerMobile>();
        Engine::FlushAwake();
        // Runs one frame with no input, so the controllers have been through a frame before a test
        // measures anything.
        Frames(1);
    }
    // One frame with `feed` filling the input first.
    void Frame(const std::function<void(InputState&)>& feed) {
        // The input has to be filled before the step, because the step uses it up and clears it.
        feed(InputState::Current());
        Frames(1);
    }
    float Yaw() const { return Signed(p.camera->transform().eulerAngles().y); }
    // Tilting up gives a negative turn about x. Looking up 20 degrees reads as 340, which Signed
    // makes -20 and the minus sign turns back into 20.
    float LookUp() const { return -Signed(p.camera->transform().eulerAngles().x); }

    kit_test::Player p;
    FPSInputController* keys = nullptr;
    FPSInputControllerMobile* touch = nullptr;
};

TEST_F(InputTest, SwitchedOffControllersDoNothing) {
    struct Case {
        const char* name;
        std::function<void(InputState&)> feed;
    };
    const std::vector<Case> cases = {
        {"keyboard and mouse",
         [](InputState& in) {
             in.aimYaw = 30;
             in.aimPitch = 10;
             in.moveX = 1;
             in.moveZ = 1;
             in.fire = true;
             in.zoom = true;
         }},
        {"touch",
         [&](InputState& in) {
             in.touches.push_back({700, 300, 80, -40, false});  // aim
             in.touches.push_back({200, 400, 0, 0, true});      // move
             in.touches.push_back({1180, 600, 0, 0, true});     // shoot
             in.touches.push_back({1180, 420, 0, 0, true});     // zoom
         }},
    };
    for (const Case& c : cases) {
        keys->enabled = false;
        touch->enabled = false;
        // Taken after switching off and compared exactly below, so even a tiny turn or step by a
        // disabled controller fails.
        const Quat look = p.camera->transform().rotation();
        const Vec3 at = p.root->transform().position();
        // The input is fed anew each frame, which gives a controller that ignores its switch five
        // chances to act.
        for (int i = 0; i < 5; ++i) Frame(c.feed);
        const Quat now = p.camera->transform().rotation();
        EXPECT_EQ(now.x, look.x) << c.name;
        EXPECT_EQ(now.y, look.y) << c.name;
        EXPECT_EQ(now.w, look.w) << c.name;
        EXPECT_EQ(p.root->transform().position(), at) << c.name;
        EXPECT_EQ(p.handler->bulletsFired, 0) << c.name;
        EXPECT_FALSE(p.handler->CurrentGun()->isScoped) << c.name;
    }
}

// The frames build on each other: the turn to 90 degrees decides which way the later steps go, and
// the pitch must survive the walking.
TEST_F(InputTest, KeyboardAndMouseTurnWalkZoomAndFire) {
    touch->enabled = false;
    Frame([](InputState& in) { in.aimYaw = 90; });
    EXPECT_NEAR(Yaw(), 90, 1e-3f);
    Frame([](InputState& in) { in.aimPitch = 20; });
    EXPECT_NEAR(LookUp(), 20, 1e-3f);
    EXPECT_NEAR(Yaw(), 90, 1e-3f);
    // The sine of 20 degrees is about 0.34, so the view really points upwards and not only by its
    // reported angle.
    EXPECT_GT(p.camera->transform().forward().y, 0.3f);

    // Facing +x: walking forward goes along +x on the ground.
    Frame([](InputState& in) { in.moveZ = 1; });
    Vec3 at = p.root->transform().position();
    // One frame of walking covers the speed times a sixtieth of a second. The raised view must not
    // shorten the step.
    EXPECT_NEAR(at.x, keys->walkSpeed * kit_test::kFrame, 1e-4f);
    EXPECT_NEAR(at.z, 0, 1e-4f);
    EXPECT_EQ(at.y, 0) << "walking stays on x/z";
    Frame([](InputState& in) { in.moveX = 1; });  // strafing right now goes along -z
    EXPECT_NEAR(p.root->transform().position().z, -keys->walkSpeed * kit_test::kFrame, 1e-4f);

    Frame([](InputState& in) { in.zoom = true; });
    EXPECT_TRUE(p.handler->CurrentGun()->isScoped);
    Frame([](InputState& in) { in.fire = true; });
    EXPECT_EQ(p.handler->bulletsFired, 1);
}

TEST_F(InputTest, InputIsConsumedOnceAndThenCleared) {
    touch->enabled = false;
    Frame([](InputState& in) {
        in.aimYaw = 10;
        in.moveZ = 1;
        in.zoom = true;
    });
    const float yaw = Yaw();
    const Vec3 at = p.root->transform().position();
    EXPECT_EQ(InputState::Current().aimYaw, 0);
    EXPECT_FALSE(InputState::Current().zoom);
    // Three frames without new input. A zoom press that was not cleared would step on each frame
    // and end at step 3, and leftover aim or walking would move the player.
    Frames(3);
    EXPECT_NEAR(Yaw(), yaw, 1e-4f);
    EXPECT_EQ(p.root->transform().position(), at);
    EXPECT_TRUE(p.handler->CurrentGun()->isScoped) << "one press, one step";
    EXPECT_EQ(p.handler->CurrentGun()->zoomStep, 0);
}

TEST_F(InputTest, LookingUpAndDownStopsAtThePitchLimits) {
    touch->enabled = false;
    // Far more than the range allows, so the pitch must stop at the limit. The next frame does the
    // same downwards from there.
    Frame([](InputState& in) { in.aimPitch = 500; });
    EXPECT_NEAR(LookUp(), keys->maxPitch, 1e-3f);
    Frame([](InputState& in) { in.aimPitch = -500; });
    EXPECT_NEAR(LookUp(), keys->minPitch, 1e-3f);
    // A NaN that once got into the yaw would stay in every later sum, and an infinite move would
    // lose the player's place for good. Both must be kept out.
    Frame([](InputState& in) {
        in.aimYaw = NAN;
        in.moveX = INFINITY;
    });
    EXPECT_TRUE(std::isfinite(Yaw()));
    EXPECT_TRUE(std::isfinite(p.root->transform().position().x));
}

TEST_F(InputTest, AnAimSetElsewhereIsKept) {
    touch->enabled = false;
    // The point is level with the eyes and equally far along x and z, so the view ends up at a yaw
    // of 45 degrees.
    p.handler->AimAt({10, 1.6f, 10});
    const Vec3 f = p.camera->transform().forward();
    // Idle frames must not write back angles the controller held from before the aim was set.
    Frames(2);
    EXPECT_NEAR(Vec3::Dot(p.camera->transform().forward(), f), 1, 1e-6f);
    Frame([](InputState& in) { in.aimYaw = 5; });
    // 45 from the aim plus 5 from the input. A controller using its own old yaw would end at 5.
    EXPECT_NEAR(Yaw(), 50, 1e-3f) << "turning goes on from the aimed direction";
}

TEST_F(InputTest, TouchAreasAimWalkShootAndZoom) {
    keys->enabled = false;
    // Moving the finger up the screen gives a negative y, so -50 raises the view by 50 times the
    // sensitivity.
    Frame([](InputState& in) { in.touches.push_back({800, 300, 100, -50, false}); });
    EXPECT_NEAR(Yaw(), 100 * touch->touchSensitivity, 1e-3f);
    EXPECT_NEAR(LookUp(), 50 * touch->touchSensitivity, 1e-3f);

    // The top middle of the stick: full speed forward.
    const float yaw = Yaw();
    const Rect& stick = touch->moveArea;
    Frame([&](InputState& in) {
        in.touches.push_back({stick.x + stick.width / 2, stick.y, 0, 0, false});
    });
    Vec3 at = p.root->transform().position();
    const float step = touch->walkSpeed * kit_test::kFrame;
    // Walking follows the view, so the step splits into the sine of the yaw along x and the cosine
    // along z.
    EXPECT_NEAR(at.x, step * std::sin(yaw * 3.14159265f / 180), 1e-4f);
    EXPECT_NEAR(at.z, step * std::cos(yaw * 3.14159265f / 180), 1e-4f);

    const Rect& shoot = touch->shootArea;
    Frame([&](InputState& in) {
        // The last field tells a new touch from a held one. Only a new touch fires, so resting a
        // finger here spends no bullet.
        in.touches.push_back({shoot.x + 10, shoot.y + 10, 0, 0, false});  // held, not new
    });
    EXPECT_EQ(p.handler->bulletsFired, 0);
    Frame([&](InputState& in) { in.touches.push_back({shoot.x + 10, shoot.y + 10, 0, 0, true}); });
    EXPECT_EQ(p.handler->bulletsFired, 1);
    EXPECT_NEAR(Yaw(), yaw, 1e-4f) << "a touch on a button does not turn the view";

    const Rect& zoom = touch->zoomArea;
    // Carries a sideways movement of 30 on purpose: inside the zoom area it must not reach the
    // aim.
    Frame([&](InputState& in) { in.touches.push_back({zoom.x + 5, zoom.y + 5, 30, 0, true}); });
    EXPECT_TRUE(p.handler->CurrentGun()->isScoped);
    EXPECT_NEAR(Yaw(), yaw, 1e-4f);
}

}  // namespace

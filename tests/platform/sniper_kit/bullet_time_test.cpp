// Bullet time: a killing shot is flown in slow motion and lands when the bullet arrives.
#include <functional>

#include "kit_test_support.h"

using namespace engine;
using namespace sniper;
using kit_test::KitTest;
using kit_test::MakeBox;
using kit_test::MakePlayer;
using kit_test::MakeZone;
using kit_test::RecordingReceiver;

namespace {

// Fires shots at a lethal zone whose face is 100 m away and steps frames of 1/60 s to check the
// slowed flight, the delivery of the hit, the time scale and the view. A test builds its scene,
// calls Ready() to run the creation steps and one frame, and then fires. From there the flight is
// read in three places: the state of the bullet-time camera, the handler's last shot, and the hits
// recorded by the zone. The time scale is shared by the whole game, so the tests also check what
// is left of it once the shot has ended or been dropped.
constexpr float kEye = 1.6f;

// Tests with a table of cases call SetUp() again inside their loop, so p, follow and zone point
// into the newest world only. Pointers copied from them before that call must not be used after
// it.
class BulletTimeTest : public KitTest {
protected:
    void SetUp() override {
        KitTest::SetUp();
        p = MakePlayer();
        // The component sits on the player's root object, so hiding or destroying the player takes
        // it along in mid-flight.
        follow = p.root->AddComponent<BulletTimeCamera>();
        zone = MakeZone("Heart", {0, kEye, 100.25f});  // its face is 100 m away
        // A lethal first receiver is what makes a shot followed; tests that need a shot to resolve
        // inside Fire() clear this flag.
        zone->lethal = true;
    }
    void Ready() {
        Engine::FlushAwake();
        Frames(1);
    }
    // Steps frames until the shot lands; the number of frames it took, or -1.
    int FramesUntilDelivered(int most = 1000) {
        // Counting starts at the first frame stepped here, so callers add the frames they stepped
        // since firing. The shot watched is the latest fired, which need not be the one in flight.
        for (int i = 1; i <= most; ++i) {
            Frames(1);
            if (p.handler->lastShot().delivered) return i;
        }
        return -1;
    }
    kit_test::Player p;
    BulletTimeCamera* follow = nullptr;
    RecordingReceiver* zone = nullptr;
};

TEST_F(BulletTimeTest, AKillingShotSlowsTimeAndLandsWhenTheBulletArrives) {
    Ready();
    ASSERT_TRUE(p.handler->Fire());
    EXPECT_TRUE(follow->following());
    EXPECT_FLOAT_EQ(Time::timeScale(), 0.2f);
    EXPECT_TRUE(zone->taken.empty()) << "nothing lands before the bullet gets there";
    EXPECT_FALSE(p.handler->lastShot().delivered);
    EXPECT_TRUE(p.handler->lastShot().followed);
    ASSERT_NE(follow->bulletObject(), nullptr);
    // A Ref turns false once its object is destroyed, so it can still be tested after the landing,
    // when a raw pointer would dangle.
    Ref<GameObject> bullet(follow->bulletObject());

    // After 30 frames the bullet is at 40 m, well short of the face at 100 m, so nothing may have
    // landed yet.
    Frames(30);
    ASSERT_TRUE(bullet);
    // 30 frames of 1/60 s at a fifth of the speed of time, 400 m/s.
    EXPECT_NEAR(bullet->transform().position().z, 400 * 0.2f * 30 / 60, 0.05f);
    EXPECT_TRUE(zone->taken.empty());
    EXPECT_FLOAT_EQ(Time::timeScale(), 0.2f);

    // 100 m at 400 x 0.2 / 60 m a frame: 75 frames in all.
    int more = FramesUntilDelivered();
    EXPECT_EQ(30 + more, 75);
    ASSERT_EQ(zone->taken.size(), 1u);
    EXPECT_EQ(zone->taken[0].damage, 50);
    EXPECT_NEAR(zone->taken[0].distance, 100, 1e-3f);
    EXPECT_FALSE(follow->following());
    EXPECT_FLOAT_EQ(Time::timeScale(), 1);
    EXPECT_EQ(p.handler->lastShot().receivers.size(), 1u);
    Frames(1);
    EXPECT_FALSE(bullet) << "the visible bullet is gone";
}

TEST_F(BulletTimeTest, TheTimeScaleInForceBeforeIsRestored) {
    Ready();
    // A scale other than 1 is needed here: with 1, restoring the old value and simply resetting to
    // full speed would look the same.
    Time::SetTimeScale(0.5f);
    Frames(1);
    ASSERT_TRUE(p.handler->Fire());
    ASSERT_GT(FramesUntilDelivered(), 0);
    EXPECT_FLOAT_EQ(Time::timeScale(), 0.5f);
}

TEST_F(BulletTimeTest, APauseDuringTheFlightIsNotFought) {
    Ready();
    Time::SetTimeScale(0.5f);
    Frames(1);
    ASSERT_TRUE(p.handler->Fire());
    Frames(10);
    Time::SetTimeScale(0);  // the pause menu
    // The whole flight takes 75 frames at a scale of 0.2, so 200 frames would be ample for a
    // bullet that ignored the pause.
    Frames(200);
    EXPECT_TRUE(zone->taken.empty()) << "a frozen bullet does not arrive";
    EXPECT_TRUE(follow->following());
    EXPECT_FLOAT_EQ(Time::timeScale(), 0);
    // The scale before the shot was 0.5. Ending at 1 shows that the landing does not write the
    // remembered value over one set during the flight.
    Time::SetTimeScale(1);  // the pause ends at full speed
    ASSERT_GT(FramesUntilDelivered(), 0);
    EXPECT_EQ(zone->taken.size(), 1u);
    EXPECT_FLOAT_EQ(Time::timeScale(), 1) << "the scale set meanwhile is kept";
}

TEST_F(BulletTimeTest, ShotsResolveAtOnceWhenNotFollowed) {
    struct Case {
        const char* name;
        bool lethal;
        bool cameraEnabled;
        float timeScale;
        // How many times the zone is asked whether the shot kills: once for a shot that turns out
        // to wound, and not at all when the component is disabled.
        int killQuestions;
    };
    const std::vector<Case> cases = {
        {"shot that only wounds", false, true, 1, 1},
        {"bullet time switched off", true, false, 1, 0},
    };
    for (const Case& c : cases) {
        SetUp();  // each case in a world of its own
        zone->lethal = c.lethal;
        follow->enabled = c.cameraEnabled;
        Ready();
        Time::SetTimeScale(c.timeScale);
        ASSERT_TRUE(p.handler->Fire()) << c.name;
        EXPECT_EQ(zone->taken.size(), 1u) << c.name;
        EXPECT_TRUE(p.handler->lastShot().delivered) << c.name;
        EXPECT_FALSE(p.handler->lastShot().followed) << c.name;
        EXPECT_FALSE(follow->following()) << c.name;
        EXPECT_FLOAT_EQ(Time::timeScale(), c.timeScale) << c.name;
        EXPECT_EQ(follow->bulletObject(), nullptr) << c.name;
        EXPECT_EQ(zone->killQuestions, c.killQuestions) << c.name;
    }
}

TEST_F(BulletTimeTest, NoShotWhileTheGameIsFrozen) {
    // With a lethal zone the second Fire() would start a flight, and the hit expected right after
    // it would not be there yet.
    zone->lethal = false;  // resolves at once, without a followed flight
    Ready();
    Time::SetTimeScale(0);  // the pause
    EXPECT_FALSE(p.handler->Fire());
    EXPECT_TRUE(zone->taken.empty());
    EXPECT_EQ(p.handler->bulletsFired, 0);
    Time::SetTimeScale(1);
    EXPECT_TRUE(p.handler->Fire());
    EXPECT_EQ(zone->taken.size(), 1u);
}

TEST_F(BulletTimeTest, OnlyTheFirstReceiverIsAskedAndItsZoneKindIsPassed) {
    // The body spans 49 to 51 m and the head zone inside it starts at 49.25 m. The "Enemy" tag
    // lets the bullet through the body to reach the zone.
    auto* root = MakeBox("Deer", {0, kEye, 50}, {1, 1, 2});
    root->tag = "Enemy";
    auto* head = MakeZone("Head", {0, kEye, 49.5f}, root);
    head->isHeadZone = true;
    head->lethal = false;
    Ready();
    ASSERT_TRUE(p.handler->Fire());
    EXPECT_EQ(head->killQuestions, 1);
    EXPECT_TRUE(head->askedHead);
    EXPECT_EQ(zone->killQuestions, 0) << "the lethal zone behind is not the first";
    EXPECT_FALSE(follow->following());
    EXPECT_EQ(head->taken.size(), 1u);
    EXPECT_TRUE(zone->taken.empty()) << "the bullet ends in the first deer it hits";
}

TEST_F(BulletTimeTest, TheHitDecidedWhenFiredLandsWhereverTheTargetWent) {
    struct Case {
        const char* name;
        std::function<void(RecordingReceiver&)> during;  // 20 frames into the flight
        std::size_t taken;                               // hits on the aimed-at zone
        // Both bounds count from the shot, so the 20 frames stepped before the change are
        // included.
        int framesAtLeast, framesAtMost;                 // the whole flight
    };
    const std::vector<Case> cases = {
        {"stands still", [](RecordingReceiver&) {}, 1, 75, 75},
        {"stepped aside",
         [](RecordingReceiver& z) {
             // The bullet is at about 26.7 m by now and the face has moved to 5 m aside, 99.75 m
             // ahead. The bent path is still just under 100 m, hence 75 frames with one to spare.
             z.transform().SetPosition({5, kEye, 100});
         },
         1, 75, 76},
        {"ran further away",
         [](RecordingReceiver& z) {
             // The face is now at 139.75 m; at 1.333 m a frame that makes 105 frames, and the
             // bounds allow one either way.
             z.transform().SetPosition({0, kEye, 140});
         },
         1, 104, 106},
        {"something else moved into the line",
         [](RecordingReceiver&) {
             // This zone appears ahead of the bullet, which is at about 26.7 m, and would be
             // struck if the ray were cast again during the flight.
             MakeZone("Stranger", {0, kEye, 60})->lethal = true;
         },
         1, 75, 75},
        {"destroyed in flight", [](RecordingReceiver& z) { Destroy(&z.gameObject()); }, 0, 75, 75},
    };
    for (const Case& c : cases) {
        SetUp();  // each case in a world of its own
        Ready();
        // One case destroys the zone, so the later checks go through a Ref rather than the raw
        // pointer.
        Ref<RecordingReceiver> aimed(zone);
        ASSERT_TRUE(p.handler->Fire()) << c.name;
        Frames(20);
        c.during(*zone);
        const int rest = FramesUntilDelivered();
        ASSERT_GT(rest, 0) << c.name;
        EXPECT_GE(20 + rest, c.framesAtLeast) << c.name << ": the bullet flies to the target";
        EXPECT_LE(20 + rest, c.framesAtMost) << c.name;
        if (aimed) {
            EXPECT_EQ(aimed->taken.size(), c.taken) << c.name;
            // It strikes the face it was aimed at, where that face is now.
            const Vec3 off = aimed->lastImpactPoint() - aimed->transform().position();
            // The zone's centre was 100.25 m away and its face 100 m, so a hit on the face lies
            // 0.25 m from the centre wherever the zone has moved.
            EXPECT_NEAR(off.magnitude(), 0.25f, 1e-3f) << c.name;
        }
        // This check also covers the destroyed zone, which can no longer be asked for its own
        // hits.
        EXPECT_EQ(p.handler->lastShot().receivers.size(), c.taken) << c.name;
        if (auto* stranger = FindObjectNamed("Stranger")) {
            EXPECT_TRUE(stranger->GetComponent<RecordingReceiver>()->taken.empty()) << c.name;
        }
        EXPECT_FLOAT_EQ(Time::timeScale(), 1) << c.name;
    }
}

TEST_F(BulletTimeTest, ASecondShotDuringTheFlightResolvesAtOnce) {
    // The flight now takes 300 / 1.333 = 225 frames, which leaves room for a second shot while the
    // first is still on its way.
    zone->transform().SetPosition({0, kEye, 300.25f});
    Ready();
    p.handler->SwitchGun(5);  // mini gun: may fire again long before the bullet lands
    ASSERT_TRUE(p.handler->Fire());
    const int firstId = p.handler->lastShot().bullet.id;
    Frames(61);  // 0.2 s of slow time
    ASSERT_TRUE(follow->following());
    ASSERT_TRUE(p.handler->Fire());
    // Hits are recorded in the order they land, so entry 0 belongs to the second shot, which
    // overtakes the first.
    ASSERT_EQ(zone->taken.size(), 1u);
    const int secondId = zone->taken[0].id;
    EXPECT_NE(secondId, firstId);
    EXPECT_TRUE(follow->following());

    // FramesUntilDelivered() would not do here: lastShot() is the second shot, already delivered,
    // so it would return after one frame.
    for (int i = 0; i < 1000 && follow->following(); ++i) Frames(1);
    ASSERT_EQ(zone->taken.size(), 2u);
    EXPECT_EQ(zone->taken[1].id, firstId);
    EXPECT_EQ(p.handler->lastShot().bullet.id, secondId) << "the last shot is the latest fired";
    EXPECT_FLOAT_EQ(Time::timeScale(), 1);
}

TEST_F(BulletTimeTest, LosingThePlayerDropsTheBulletAndGivesTimeBack) {
    struct Case {
        const char* name;
        std::function<void(kit_test::Player&)> lose;
    };
    const std::vector<Case> cases = {
        {"player hidden", [](kit_test::Player& pl) { pl.root->SetActive(false); }},
        {"player destroyed",
         [](kit_test::Player& pl) {
             Destroy(pl.root);
             Frames(1);
         }},
    };
    for (const Case& c : cases) {
        SetUp();  // each case in a world of its own
        Ready();
        Time::SetTimeScale(0.5f);
        Frames(1);
        ASSERT_TRUE(p.handler->Fire()) << c.name;
        Ref<GameObject> bullet(follow->bulletObject());
        // Destroying the player destroys this component too, so its state is checked only if it
        // still exists.
        Ref<BulletTimeCamera> camera(follow);
        Frames(5);
        c.lose(p);
        if (camera) {
            EXPECT_FALSE(camera->following()) << c.name;
        }
        EXPECT_FLOAT_EQ(Time::timeScale(), 0.5f) << c.name;
        // This is longer than the full flight, so a hit that was merely delayed instead of dropped
        // would show up.
        Frames(200);
        EXPECT_FALSE(bullet) << c.name;
        EXPECT_TRUE(zone->taken.empty()) << c.name;
        EXPECT_TRUE(Log::Contains("bullet in flight was dropped")) << c.name;
    }
}

}  // namespace

namespace {

TEST_F(BulletTimeTest, TheViewFollowsTheBulletThenHoldsOnTheTargetAndGoesBackToTheShooter) {
    Ready();
    ASSERT_EQ(Camera::main(), p.camera);
    ASSERT_TRUE(p.handler->Fire());
    ASSERT_TRUE(follow->viewing());
    Camera* view = Camera::main();
    ASSERT_NE(view, p.camera) << "the shot's own camera is the view";
    ASSERT_EQ(view, follow->viewCamera());
    EXPECT_FALSE(p.camera->enabled);
    // In flight: just behind, above and beside the bullet, looking on to the target.
    for (int i = 0; i < 40; ++i) {
        // Forty frames take the bullet to about 53 m, still in the part of the flight where the
        // view keeps pace with it. A forward z above 0.99 keeps the view within about 8 degrees of
        // the line of fire.
        Frames(1);
        const Vec3 bullet = follow->bulletObject()->transform().position();
        const Vec3 eye = view->transform().position();
        EXPECT_NEAR(bullet.z - eye.z, follow->viewBehind, 0.05f) << "frame " << i;
        EXPECT_GT(eye.y, bullet.y) << "frame " << i;
        EXPECT_GT(eye.x, bullet.x) << "frame " << i;
        EXPECT_GT(view->transform().forward().z, 0.99f) << "frame " << i;
    }
    // It stops short of the target and watches the bullet go in.
    const int more = FramesUntilDelivered();
    ASSERT_GT(more, 0);
    const float stoppedAt = view->transform().position().z;
    // The bullet was stopShort + viewBehind from the target, the view viewBehind behind it
    // (give or take one frame of flight).
    EXPECT_NEAR(stoppedAt, 100 - follow->stopShort - 2 * follow->viewBehind, 1.5f);
    EXPECT_FLOAT_EQ(Time::timeScale(), 1) << "the hold is at full speed";
    // It holds there for its real seconds, then the shooter's camera is the view again.
    EXPECT_TRUE(follow->viewing());
    EXPECT_TRUE(follow->busy());
    const int holdFrames = static_cast<int>(follow->holdSeconds * 60);
    // The two steps bracket the end of the hold: the view must still be there two frames before it
    // and be gone two frames after it.
    Frames(holdFrames - 2);
    EXPECT_TRUE(follow->viewing());
    EXPECT_EQ(view->transform().position().z, stoppedAt);
    Frames(4);
    EXPECT_FALSE(follow->busy());
    EXPECT_EQ(Camera::main(), p.camera);
    EXPECT_TRUE(p.camera->enabled);
    EXPECT_EQ(follow->viewCamera(), nullptr);
}

TEST_F(BulletTimeTest, TheShootersViewComesBackWhateverEndsTheShot) {
    struct Case {
        const char* name;
        std::function<void()> end;
    };
    const std::vector<Case> cases = {
        {"a new shot during the hold",
         [this] {
             // A failed ASSERT inside a lambda leaves only the lambda, so the checks in the loop
             // below still run for that case.
             ASSERT_GT(FramesUntilDelivered(), 0);
             ASSERT_TRUE(follow->viewing());
             zone->lethal = false;  // this one resolves at once
             // The 75 frames of flight are only 0.25 s of scaled time. That is less than the
             // starting gun's interval of 1 s but more than the mini gun's 0.2 s.
             p.handler->SwitchGun(5);
             ASSERT_TRUE(p.handler->Fire());
         }},
        {"the player hidden in flight", [this] { p.root->SetActive(false); }},
        {"the bullet-time camera destroyed in flight", [this] { Destroy(follow); }},
    };
    for (const Case& c : cases) {
        SetUp();
        Ready();
        ASSERT_TRUE(p.handler->Fire()) << c.name;
        Frames(5);
        c.end();
        Ref<BulletTimeCamera> camera(follow);
        Frames(1);
        if (camera) {
            EXPECT_FALSE(camera->viewing()) << c.name;
        }
        EXPECT_TRUE(p.camera->enabled) << c.name;
        // A hidden player hides its camera as well, so only the enabled flag can be checked in
        // that case, not which camera is the main one.
        if (p.root->activeInHierarchy()) {
            EXPECT_EQ(Camera::main(), p.camera) << c.name;
        }
    }
}

TEST_F(BulletTimeTest, WithoutTheFollowViewTheShooterKeepsTheView) {
    // This turns off the moving view alone: time is still slowed and the bullet still flies, but
    // there is no hold after the landing.
    follow->followBullet = false;
    Ready();
    ASSERT_TRUE(p.handler->Fire());
    EXPECT_TRUE(follow->following());
    EXPECT_FALSE(follow->viewing());
    EXPECT_EQ(Camera::main(), p.camera);
    ASSERT_GT(FramesUntilDelivered(), 0);
    EXPECT_FALSE(follow->busy()) << "the shot is over as it lands";
}

}  // namespace

// Firing: the ray from the camera, bullets, hit zones, pass-through and the fire interval.
#include <functional>
#include <map>

#include "kit_test_support.h"
#include "platform/engine/audio.h"
#include "platform/engine/terrain.h"

using namespace engine;
using namespace sniper;
using kit_test::KitTest;
using kit_test::MakeBox;
using kit_test::MakePlayer;
using kit_test::MakeZone;
using kit_test::RecordingReceiver;

namespace {

// Fires along the camera's forward axis and checks which receivers a bullet reaches, in what
// order, at what distance and with what damage, and also the fire interval, the sounds and the
// record of landed shots. No bullet-time component is added to the player, and hits are delivered
// by the time Fire() returns, so the tests read lastShot() and the zones' hit lists straight away.
// A scene is built first, then Ready() runs its creation steps and one frame, and then the shot is
// fired. Tests that fire repeatedly in one world step frames in between, because a gun refuses to
// fire before its interval has passed.
constexpr float kEye = 1.6f;

// p belongs to the newest world. Tables that rebuild the world must assign it again before they
// use it, either through SetUp() or by calling MakePlayer() themselves.
class FireTest : public KitTest {
protected:
    void SetUp() override {
        KitTest::SetUp();
        p = MakePlayer();
    }
    // Finishes building the scene: creation steps and the first frame.
    void Ready() {
        Engine::FlushAwake();
        Frames(1);
    }
    // Names come in the order the bullet reached the receivers. A receiver destroyed since then
    // shows as "<gone>", which keeps its place in the list and avoids following an empty
    // reference.
    std::vector<std::string> HitNames() const {
        std::vector<std::string> out;
        for (auto& r : p.handler->lastShot().receivers)
            out.push_back(r ? r->gameObject().name : "<gone>");
        return out;
    }
    kit_test::Player p;
};

TEST_F(FireTest, AShotHitsTheReceiverOnTheRayWithTheGunsDamage) {
    auto* zone = MakeZone("Chest", {0, kEye, 20});
    Ready();
    ASSERT_TRUE(p.handler->Fire());
    ASSERT_EQ(zone->taken.size(), 1u);
    EXPECT_EQ(zone->taken[0].damage, 50);
    // Distances are measured to the face of a zone, not its centre: a centre at 20 m less half the
    // depth of 0.25 m gives 19.75 m.
    EXPECT_NEAR(zone->taken[0].distance, 19.75f, 1e-3f);
    EXPECT_GT(zone->taken[0].id, 0);
    EXPECT_EQ(zone->impacts(), 1u);
    EXPECT_NEAR(zone->lastImpactPoint().z, 19.75f, 1e-3f);
    EXPECT_EQ(p.handler->bulletsFired, 1);
    const ShotResult& shot = p.handler->lastShot();
    EXPECT_TRUE(shot.delivered);
    EXPECT_FALSE(shot.followed);
    EXPECT_EQ(shot.bullet.id, zone->taken[0].id);
    EXPECT_EQ(HitNames(), std::vector<std::string>{"Chest"});
    EXPECT_TRUE(Log::Contains("shot: starting gun"));
}

TEST_F(FireTest, DamageComesFromTheGunInHand) {
    auto* zone = MakeZone("Chest", {0, kEye, 20});
    Ready();
    for (int slot = 0; slot < kit_test::kGunSlots; ++slot) {
        p.handler->SwitchGun(slot);
        Frames(70);  // past every fire interval
        ASSERT_TRUE(p.handler->Fire()) << "slot " << slot;
        // The same zone takes the hits of all slots, so the count grows by one per slot: slot 0
        // expects 1 and slot 2 expects 3. The newest hit is the last entry.
        ASSERT_EQ(zone->taken.size(), static_cast<std::size_t>(slot + 1)) << "slot " << slot;
        EXPECT_EQ(zone->taken.back().damage, Gun::Preset(slot).damage) << "slot " << slot;
        EXPECT_TRUE(Log::Contains(std::string("shot: ") + Gun::Preset(slot).gunName))
            << "slot " << slot;
    }
}

TEST_F(FireTest, EveryBulletHasItsOwnIdentity) {
    auto* zone = MakeZone("Chest", {0, kEye, 20});
    Ready();
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(p.handler->Fire()) << i;
        // The starting gun may fire again after 60 frames at full speed, so 61 puts the next shot
        // past its interval.
        Frames(61);
    }
    ASSERT_EQ(zone->taken.size(), 4u);
    for (std::size_t i = 1; i < zone->taken.size(); ++i)
        EXPECT_GT(zone->taken[i].id, zone->taken[i - 1].id) << "shot " << i;
    EXPECT_EQ(p.handler->bulletsFired, 4);
}

TEST_F(FireTest, TheBulletPassesHullsAndFoliageAndEndsInTheFirstDeer) {
    struct Case {
        const char* name;
        std::function<void()> build;
        std::vector<std::string> hits;
        // Whether something ended the bullet's path. This can be true with an empty hit list, as
        // when a wall or the ground stops it.
        bool stopped;
    };
    // A deer 20 m ahead: its body collider (tagged, no receiver) around several hit zones.
    auto deer = [](bool tagged, int zones) {
        // The body reaches from 18.8 to 21.2 m, so the bullet meets it before any of the zones.
        auto* root = MakeBox("Deer", {0, kEye, 20}, {1, 1, 2.4f});
        // Without the tag the body is an ordinary obstacle and the bullet ends at its surface,
        // before the first zone.
        if (tagged) root->tag = "Enemy";
        // Zones are 0.5 m deep and 0.6 m apart, so they do not overlap: their centres are at 19.5,
        // 20.1, 20.7 and 21.3 m. The fourth lies on the ray too, and is left out only by the limit
        // of three receivers.
        for (int i = 0; i < zones; ++i)
            MakeZone("Zone" + std::to_string(i), {0, kEye, 19.5f + 0.6f * static_cast<float>(i)},
                     root);
        return root;
    };
    const std::vector<Case> cases = {
        {"body passed, three zones", [&] { deer(true, 3); }, {"Zone0", "Zone1", "Zone2"}, true},
        {"at most three receivers", [&] { deer(true, 4); }, {"Zone0", "Zone1", "Zone2"}, true},
        {"untagged body stops it", [&] { deer(false, 2); }, {}, true},
        {"wall between two zones",
         [] {
             MakeZone("Front", {0, kEye, 10});
             MakeBox("Wall", {0, kEye, 15}, {4, 4, 0.5f});
             MakeZone("Behind", {0, kEye, 20});
         },
         {"Front"},
         true},
        {"trigger in the way is ignored",
         [&] {
             // A 4 m wide box in the line of fire would stop the bullet if it were solid; as a
             // trigger it leaves the hit list unchanged.
             MakeBox("Mist", {0, kEye, 5}, {4, 4, 1})->GetComponent<BoxCollider>()->isTrigger =
                 true;
             deer(true, 1);
         },
         {"Zone0"},
         true},
        {"foliage in the way is passed",
         [&] {
             MakeBox("Bush", {0, kEye, 5}, {4, 4, 1})->tag = "Foliage";
             deer(true, 1);
         },
         {"Zone0"},
         true},
        {"the hull of a deer in front is passed",
         [&] {
             // This body has no zones of its own, so passing it must not count as having hit a
             // first deer.
             MakeBox("NearHull", {0, kEye, 8}, {1, 1, 1})->tag = "Enemy";
             deer(true, 1);
         },
         {"Zone0"},
         true},
        {"a deer overlapping the first one's far side is not reached",
         [&] {
             deer(true, 2);  // zones at 19.5 and 20.1
             auto* other = MakeBox("Other", {0, kEye, 20.5f}, {1, 1, 1});
             other->tag = "Enemy";
             // The ray enters Zone0 at 19.25 m, this zone at 19.55 m and Zone1 at 19.85 m. The
             // bullet ends where the second deer's zone begins, so Zone1 is not hit either,
             // although it belongs to the first deer.
             MakeZone("OtherHead", {0, kEye, 19.8f}, other);  // between the first deer's zones
         },
         {"Zone0"},
         true},
        {"two deer in a line",
         [] {
             // The zone lies inside its body, so the bullet passes the first body, hits A and must
             // not go on to the second deer.
             auto* a = MakeBox("DeerA", {0, kEye, 10}, {1, 1, 1});
             a->tag = "Enemy";
             MakeZone("A", {0, kEye, 10}, a);
             auto* b = MakeBox("DeerB", {0, kEye, 30}, {1, 1, 1});
             b->tag = "Enemy";
             MakeZone("B", {0, kEye, 30}, b);
         },
         {"A"},
         true},
        {"zone off the line is missed",
         [] {
             MakeZone("Aside", {3, kEye, 20});
             // The wall behind gives the bullet something to end on, so the case tells a missed
             // zone from a shot that met nothing at all.
             MakeBox("Wall", {0, kEye, 40}, {4, 4, 1});
         },
         {},
         true},
        {"terrain stops it",
         [] {
             auto* t = GameObject::Create("Ground")->AddComponent<Terrain>();
             t->transform().SetPosition({-500, 0, -500});
             // A ridge 5 m high from 10 to 12 m ahead of the player.
             t->heightAt = [](float, float z) { return z > 510 && z < 512 ? 5.0f : 0.0f; };
             MakeZone("Beyond", {0, kEye, 20});
         },
         {},
         true},
    };
    for (const Case& c : cases) {
        KitTest::SetUp();  // each case in a world of its own
        p = MakePlayer();
        c.build();
        Ready();
        ASSERT_TRUE(p.handler->Fire()) << c.name;
        EXPECT_EQ(HitNames(), c.hits) << c.name;
        EXPECT_EQ(p.handler->lastShot().stopped, c.stopped) << c.name;
    }
}

TEST_F(FireTest, ZonesOfOneDeerAreHitNearestFirstWithTheirDistances) {
    auto* root = MakeBox("Deer", {0, kEye, 20}, {1, 1, 2});
    root->tag = "Enemy";
    // The far zone is created first on purpose of the check: creation order would give Rump before
    // Chest, so the expected order can only come from sorting by distance.
    auto* far = MakeZone("Rump", {0, kEye, 20.5f}, root);
    auto* nearZone = MakeZone("Chest", {0, kEye, 19.5f}, root);
    Ready();
    ASSERT_TRUE(p.handler->Fire());
    EXPECT_EQ(HitNames(), (std::vector<std::string>{"Chest", "Rump"}));
    ASSERT_EQ(nearZone->taken.size(), 1u);
    ASSERT_EQ(far->taken.size(), 1u);
    EXPECT_NEAR(nearZone->taken[0].distance, 19.25f, 1e-3f);
    EXPECT_NEAR(far->taken[0].distance, 20.25f, 1e-3f);
    EXPECT_EQ(nearZone->taken[0].id, far->taken[0].id) << "one bullet through both zones";
    EXPECT_EQ(nearZone->Root(), root);
    EXPECT_EQ(nearZone->rootObject.get(), root) << "the default root is the top-most parent";
}

TEST_F(FireTest, FireWaitsForTheGunsIntervalInScaledTime) {
    struct Case {
        const char* name;
        int slot;
        float timeScale;
        // The interval runs in scaled time: 60 frames are 1 s at full speed, and at half speed the
        // same second takes 120 frames.
        int framesToWait;  // frames of 1/60 s until the gun may fire again
    };
    const std::vector<Case> cases = {
        {"bolt gun", 0, 1, 60},
        {"mini gun", 5, 1, 12},
        {"bolt gun in half time", 0, 0.5f, 120},
    };
    MakeZone("Chest", {0, kEye, 20});
    Ready();
    for (const Case& c : cases) {
        p.handler->SwitchGun(c.slot);
        Time::SetTimeScale(1);
        // This wait at full speed clears the interval left by the last shot of the case before, so
        // the first Fire() below is not refused.
        Frames(200);
        Time::SetTimeScale(c.timeScale);
        Frames(1);  // the scale takes effect on the next frame
        const int before = p.handler->bulletsFired;
        ASSERT_TRUE(p.handler->Fire()) << c.name;
        EXPECT_FALSE(p.handler->Fire()) << c.name << ": same frame";
        Frames(c.framesToWait - 1);
        // A refused attempt must not start the interval again; otherwise the shot one frame later
        // would be refused too.
        EXPECT_FALSE(p.handler->Fire()) << c.name << ": one frame early";
        Frames(1);
        EXPECT_TRUE(p.handler->Fire()) << c.name << ": on time";
        EXPECT_EQ(p.handler->bulletsFired, before + 2) << c.name;
    }
}

TEST_F(FireTest, AimAtTurnsTheCameraOntoTheTarget) {
    // The zone is to the side and above the eye, so a shot along the camera's starting direction
    // would miss it.
    auto* zone = MakeZone("Aside", {8, 3, 25});
    Ready();
    p.handler->AimAt({8, 3, 25});
    ASSERT_TRUE(p.handler->Fire());
    EXPECT_EQ(zone->taken.size(), 1u);
    Vec3 f = p.camera->transform().forward();
    Vec3 want = (Vec3{8, 3, 25} - Vec3{0, kEye, 0}).normalized();
    // Both vectors have length 1, so their dot product is the cosine of the angle between them.
    // The tolerance of 1e-4 allows less than one degree.
    EXPECT_NEAR(Vec3::Dot(f, want), 1, 1e-4f);
}

TEST_F(FireTest, FiringWithoutAGunOrCameraSendsNoShot) {
    struct Case {
        const char* name;
        std::function<void()> breakIt;
        const char* log;
    };
    // These cases change the scene after Ready(), so the handler first runs with a complete player
    // and then loses a part.
    const std::vector<Case> cases = {
        {"no gun in hand", [&] { p.handler->currentGun = 9; }, "fire with no gun in hand"},
        {"gun destroyed",
         [&] {
             Destroy(&p.guns[0]->gameObject());
             // A frame is stepped so that the destruction has taken effect before the shot.
             Frames(1);
         },
         "fire with no gun in hand"},
        {"camera destroyed",
         [&] {
             Destroy(&p.camera->gameObject());
             Frames(1);
         },
         "fire with no camera"},
    };
    for (const Case& c : cases) {
        KitTest::SetUp();  // each case in a world of its own
        p = MakePlayer();
        Ready();
        c.breakIt();
        EXPECT_FALSE(p.handler->Fire()) << c.name;
        EXPECT_EQ(p.handler->bulletsFired, 0) << c.name;
        EXPECT_TRUE(Log::Contains(c.log)) << c.name;
    }
}

TEST_F(FireTest, TheImpactSoundPlaysThroughTheZonesSource) {
    auto* target = GameObject::Create("Target");
    auto* zone = MakeZone("Chest", {0, kEye, 20}, target);
    zone->gameObject().AddComponent<AudioSource>();
    zone->impactClip = MakeClip("impact", 0.3f);
    auto* silent = MakeZone("Far", {0, kEye, 21}, target);  // no clip: nothing to play
    // Sounds are recorded globally, so the list is emptied to make the counts below cover this
    // shot alone.
    Audio::Clear();
    Ready();
    ASSERT_TRUE(p.handler->Fire());
    EXPECT_EQ(Audio::CountPlayed("impact"), 1);
    // The zone without a clip still receives its impact; what is missing is the sound, so the
    // total below stays at one.
    EXPECT_EQ(silent->impacts(), 1u);
    EXPECT_EQ(Audio::Played().size(), 1u);
}

}  // namespace

namespace {

TEST_F(FireTest, EveryShotPlaysItsGunsReportAndARefusedOneNone) {
    // Every gun gets a source, so whether a shot is heard depends on its clip alone.
    for (Gun* gun : p.guns) gun->gameObject().AddComponent<AudioSource>();
    p.guns[0]->fireClip = MakeClip("gunshot starting gun", 1.2f);
    p.guns[0]->fireVolume = 0.8f;
    p.guns[4]->fireClip = MakeClip("gunshot mk14", 1.2f);
    Ready();
    ASSERT_TRUE(p.handler->Fire());
    EXPECT_FALSE(p.handler->Fire()) << "the fire interval";
    // The list still has one entry after the refused attempt, which shows that the sound is tied
    // to a shot that was really fired.
    ASSERT_EQ(Audio::Played().size(), 1u);
    EXPECT_EQ(Audio::Played()[0].clip, "gunshot starting gun");
    EXPECT_EQ(Audio::Played()[0].object, "Player/Gun0");
    EXPECT_FLOAT_EQ(Audio::Played()[0].volume, 0.8f);
    EXPECT_TRUE(Audio::Played()[0].oneShot);
    EXPECT_TRUE(Log::Contains("play sound: gunshot starting gun on Player/Gun0"));
    p.handler->SwitchGun(4);
    Frames(61);  // the interval of the shot before
    ASSERT_TRUE(p.handler->Fire());
    EXPECT_EQ(Audio::CountPlayed("gunshot mk14"), 1);
    p.handler->SwitchGun(1);  // a gun without a report fires silently
    Frames(61);
    ASSERT_TRUE(p.handler->Fire());
    // The third shot added nothing: its gun has a source but no clip.
    EXPECT_EQ(Audio::Played().size(), 2u);
}

TEST_F(FireTest, AMissTellsWhereItLandedAndWhatItStruck) {
    struct Case {
        const char* name;
        std::function<void()> build;
        bool struck;
        const char* tag;
        // The distance to the struck face: the boulder's centre at 30 m less half its depth of 1 m
        // is 29, and the wall's 12 less 0.5 is 11.5.
        float z;
    };
    const std::vector<Case> cases = {
        {"a boulder",
         [] {
             MakeBox("Boulder", {0, kEye, 30}, {2, 2, 2})->tag = "Rock";
         },
         true, "Rock", 29},
        {"a wall without a tag",
         [] {
             MakeBox("Wall", {0, kEye, 12}, {4, 4, 1});
         },
         true, "Untagged", 11.5f},
        {"a deer: a hit, no impact",
         [] {
             MakeZone("Chest", {0, kEye, 20});
         },
         false, "", 0},
        {"nothing on the way", [] {}, false, "", 0},
    };
    for (const Case& c : cases) {
        SetUp();
        c.build();
        Ready();
        ASSERT_TRUE(p.handler->Fire()) << c.name;
        const Impact& impact = p.handler->lastShot().impact;
        EXPECT_EQ(impact.struck, c.struck) << c.name;
        // Where nothing was struck, the tag and distance in the table are mere fillers and are not
        // compared.
        if (!c.struck) continue;
        EXPECT_EQ(impact.tag, c.tag) << c.name;
        EXPECT_FALSE(impact.terrain) << c.name;
        EXPECT_NEAR(impact.point.z, c.z, 1e-3f) << c.name;
        // The shot travels along +z, so the normal of a face turned towards the shooter has a z of
        // -1.
        EXPECT_NEAR(impact.normal.z, -1, 1e-3f) << c.name << ": facing the shooter";
    }
}

TEST_F(FireTest, LandedShotsAreKeptInTheOrderTheyLanded) {
    auto* zone = MakeZone("Chest", {0, kEye, 20});
    Ready();
    p.handler->SwitchGun(5);  // the mini gun fires five times a second
    // Three shots more than the list keeps are fired, so that the oldest ones have to drop out.
    for (int i = 0; i < static_cast<int>(GunHandler::kLandedKept) + 3; ++i) {
        ASSERT_TRUE(p.handler->Fire()) << i;
        // The mini gun's interval is 12 frames; 13 leaves one to spare, so no shot in the loop is
        // refused.
        Frames(13);
    }
    // The counter covers shots already dropped from the list, while the list itself stays at its
    // limit.
    EXPECT_EQ(p.handler->shotsLanded(), static_cast<std::int64_t>(GunHandler::kLandedKept) + 3);
    ASSERT_EQ(p.handler->landedShots().size(), GunHandler::kLandedKept);
    EXPECT_EQ(p.handler->landedShots().back().bullet.id, zone->taken.back().id);
    // Rising ids show that the list runs from oldest to newest without repeats, since bullet ids
    // grow with each shot.
    for (std::size_t i = 1; i < p.handler->landedShots().size(); ++i)
        EXPECT_GT(p.handler->landedShots()[i].bullet.id, p.handler->landedShots()[i - 1].bullet.id);
}

}  // namespace

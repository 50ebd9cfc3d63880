// Shot scoring: head and body shots through the game's hit zones, the damage receiver, the
// report of a taken deer, its ragdoll and score, and the head-shot statistics.
#include "mission_scene.h"

namespace mission_test {
namespace {

using engine::Audio;
using engine::LogStream;

// Adds shortcuts for getting one live deer and reading its damage state. Shots go straight to a
// hit zone in most tests, so no aiming is involved.
class ShotScoringTest : public MissionSceneTest {
protected:
    // Mission 1 (2 deer) with its first deer on the field.
    GameObject* FirstDeer(SceneOptions o = {}) {
        Load(std::move(o));
        // A null result means that no deer came in time; callers assert on it before using the
        // deer.
        if (!WaitForDeer(1)) return nullptr;
        Frames(1);  // the deer's own first frame
        return Deer().front();
    }
    static DamageManager* Damage(GameObject* deer) { return deer->GetComponent<DamageManager>(); }
    static std::string LastDebugLine() {
        // Searches from the newest line backwards, because each counted hit writes such a line and
        // the tests want the latest.
        for (auto it = engine::Log::Lines().rbegin(); it != engine::Log::Lines().rend(); ++it)
            if (it->stream == LogStream::Debug &&
                it->text.find("kithay hit hoi hai") != std::string::npos)
                return it->text;
        return "";
    }
};

TEST_F(ShotScoringTest, AHeadShotTakesAFreshDeer) {
    Ref<GameObject> deer = FirstDeer();
    ASSERT_TRUE(deer);
    auto* speaker = sounds->GetComponent<engine::AudioSource>();
    // Lowered first, so the full volume seen after the shot must have been set by the shot itself.
    speaker->volume = 0.3f;
    Shoot(deer.get(), "hit_head", 25);  // a head shot is 100 whatever the gun
    EXPECT_FLOAT_EQ(speaker->volume, 1) << "shot sounds play at full volume";
    EXPECT_EQ(Audio::CountPlayed("headshot"), 1);
    EXPECT_EQ(Audio::CountPlayed("bodyshot"), 0);
    // The gun's 25 is replaced by 100, which takes a fresh deer from 100 to exactly 0, and 0
    // already counts as dead.
    EXPECT_EQ(Damage(deer.get())->hp, 0);
    EXPECT_EQ(LastDebugLine(), " === ++++++++++++ kithay hit hoi hai bullet==== 0");
    EXPECT_EQ(manager->targetHunt, 1);
    EXPECT_EQ(Int(keys::kAllTotalHunt), 1);
    EXPECT_EQ(Int(keys::kCheckHeadShot), 1);
    EXPECT_EQ(Int(keys::kDeerTotalHunt), 1);
    EXPECT_EQ(headText->text, "1");
    EXPECT_EQ(targetsText->text, "1/2");
    // The list is cleared of the deer in the shot itself; no frame has passed since.
    EXPECT_TRUE(Deer().empty()) << "the taken deer leaves the list";
    EXPECT_FALSE(deer->activeSelf()) << "hidden at once";
    EXPECT_EQ(Int(keys::kDeerTotalCoin), 10) << "the kit's score keeper adds the score";
    EXPECT_FALSE(manager->isGameOver);
    // The kit's impact effect still runs.
    EXPECT_EQ(Zone(deer.get(), "hit_head")->impacts(), 1u);
}

TEST_F(ShotScoringTest, TheRagdollTakesThePoseAndBothGoLater) {
    Ref<GameObject> deer = FirstDeer();
    ASSERT_TRUE(deer);
    deer->transform().SetPosition({3, 0, 4});
    deer->transform().SetEulerAngles({0, 45, 0});
    // Moves the head away from where the template puts it. A ragdoll that only took over the
    // root's position and turn would fail the checks below.
    deer->FindChild("Head")->transform().localPosition = {0, 2, 2};
    // Read before the shot, while the deer is still in its pose. It is a world position, so the
    // root's move and turn are part of it.
    const Vec3 headAt = deer->FindChild("Head")->transform().position();
    Shoot(deer.get(), "hit_head", 100);
    Ref<GameObject> ragdoll = engine::FindObjectNamed("Ragdoll");
    ASSERT_TRUE(ragdoll);
    EXPECT_FLOAT_EQ(ragdoll->transform().position().x, 3);
    EXPECT_FLOAT_EQ(ragdoll->transform().position().z, 4);
    EXPECT_NEAR(ragdoll->transform().eulerAngles().y, 45, 1e-3);
    const Vec3 ragHead = ragdoll->FindChild("Head")->transform().position();
    EXPECT_NEAR(ragHead.x, headAt.x, 1e-4);
    EXPECT_NEAR(ragHead.y, headAt.y, 1e-4);
    EXPECT_NEAR(ragHead.z, headAt.z, 1e-4);
    Seconds(1 - 2 * kFrame);
    EXPECT_TRUE(deer);
    // 58 frames have passed, and three more go just beyond the one second after which the deer is
    // removed.
    Frames(3);
    EXPECT_FALSE(deer) << "the deer goes 1 s after its death";
    EXPECT_TRUE(ragdoll);
    // Together with the 61 frames before, this makes 301 frames, one more than the ragdoll's five
    // seconds.
    Seconds(4);
    EXPECT_FALSE(ragdoll) << "the ragdoll goes 5 s after";
}

TEST_F(ShotScoringTest, BodyShotsWoundFirstAndTheSecondBulletTakesTheDeer) {
    Ref<GameObject> deer = FirstDeer();
    ASSERT_TRUE(deer);
    auto* ems = deer->GetComponent<EnemyMovementScript>();
    Shoot(deer.get(), "hit_body", 60);
    EXPECT_EQ(Audio::CountPlayed("bodyshot"), 1);
    EXPECT_EQ(CountLines(LogStream::Error, "bodyshot+++++++++++aya"), 1);
    // 100 - 60 leaves 40. The deer survives, so the target count and the hunt totals below must
    // not move, but it is alerted and cries out.
    EXPECT_EQ(Damage(deer.get())->hp, 40);
    EXPECT_EQ(LastDebugLine(), " === ++++++++++++ kithay hit hoi hai bullet==== 40");
    EXPECT_TRUE(ems->isAlerted);
    EXPECT_EQ(Audio::CountPlayed("hit_thud"), 1);
    EXPECT_EQ(Audio::CountPlayed("bark"), 1);
    EXPECT_EQ(manager->targetHunt, 2);
    EXPECT_EQ(Int(keys::kAllTotalHunt), -999);
    Seconds(2.1f);
    EXPECT_EQ(ems->enemyState, EnemyState::running);

    Shoot(deer.get(), "hit_body", 60);
    // 40 - 60 gives -20: the health is not held at zero. That helps below, because a further
    // bullet that still did damage would show in the number.
    EXPECT_EQ(Damage(deer.get())->hp, -20);
    EXPECT_EQ(LastDebugLine(), " === ++++++++++++ kithay hit hoi hai bullet==== -20");
    EXPECT_EQ(manager->targetHunt, 1);
    EXPECT_EQ(Int(keys::kAllTotalHunt), 1);
    EXPECT_EQ(Int(keys::kCheckHeadShot), -999) << "a body shot is no head shot";
    // The key for deer taken goes up only together with the head-shot count, while the overall
    // total rises for a body shot too.
    EXPECT_EQ(Int(keys::kDeerTotalHunt), -999);
    EXPECT_EQ(headText->text, "0");
    EXPECT_EQ(targetsText->text, "1/2");
    // Further bullets find it dead.
    Shoot(deer.get(), "hit_head", 100);
    EXPECT_EQ(Damage(deer.get())->hp, -20);
    EXPECT_EQ(manager->targetHunt, 1);
}

TEST_F(ShotScoringTest, OneBulletThroughTwoZonesDamagesOnce) {
    Ref<GameObject> deer = FirstDeer();
    ASSERT_TRUE(deer);
    const Vec3 body = Zone(deer.get(), "hit_body")->transform().position();
    const Vec3 head = Zone(deer.get(), "hit_head")->transform().position();
    // A kit bullet that enters the body from behind and leaves through the head.
    sniper::Bullet bullet;
    bullet.id = sniper::Bullet::NextId();
    bullet.damage = 30;
    // Points from the centre of the body zone to that of the head. Starting 10 units behind the
    // body makes the path cross both boxes, body first.
    bullet.direction = (head - body).normalized();
    bullet.origin = body - bullet.direction * 10;
    // This goes through the kit's own tracing instead of calling a zone directly, so it also shows
    // that the colliders and zones are set up to be found.
    sniper::ShotResult shot = sniper::DeliverShot(bullet);
    ASSERT_EQ(shot.receivers.size(), 2u) << "the bullet reaches both zones";
    EXPECT_EQ(Damage(deer.get())->hp, 70) << "the body's 30 count, the head with it does not";
    // The receiver remembers the id of the last bullet it counted. The head zone brings the same
    // id and is ignored, so 100 - 30 = 70 stands.
    EXPECT_EQ(Damage(deer.get())->id, bullet.id);
    EXPECT_EQ(Audio::CountPlayed("bodyshot"), 1);
    EXPECT_EQ(Audio::CountPlayed("headshot"), 1) << "each zone still plays its sound";
    EXPECT_EQ(Audio::CountPlayed("hit_thud"), 1) << "one wound, one cry";
    EXPECT_EQ(manager->targetHunt, 2);

    // Head first: the head shot takes the deer and the body zone finds it done.
    sniper::Bullet through;
    through.id = sniper::Bullet::NextId();
    through.damage = 30;
    Hit(deer.get(), "hit_head", through);
    Hit(deer.get(), "hit_body", through);
    // The head shot takes 100 from the remaining 70. The body zone then adds nothing, or the
    // number would be -60.
    EXPECT_EQ(Damage(deer.get())->hp, -30);
    EXPECT_EQ(manager->targetHunt, 1);
    EXPECT_EQ(Int(keys::kAllTotalHunt), 1);
}

// A head shot enters the statistics only while the last completed mission is below the next one.
// With 4 and 5 it counts; with 7 and 3, or 5 and 5, it does not. The target and the overall total
// go up regardless.
TEST_F(ShotScoringTest, TheHeadShotGuardFollowsTheProgressKeys) {
    struct Case {
        const char* name;
        int next;
        int last;
        const char* zone;
        bool counted;
    };
    const std::vector<Case> cases = {
        {"playing the next mission", 5, 4, "hit_head", true},
        {"replaying an old mission", 3, 7, "hit_head", false},
        {"last equals next", 5, 5, "hit_head", false},
        {"a body shot", 5, 4, "hit_body", false},
    };
    for (const Case& c : cases) {
        Fresh();
        // Written before the scene loads, since the next mission number also decides which mission
        // is played and how many targets it has.
        progress::Prefs::SetInt(keys::kNextMissionNum, c.next);
        progress::Prefs::SetInt(keys::kLastMissionCompleted, c.last);
        progress::Prefs::SetInt(keys::kCheckHeadShot, 7);
        progress::Prefs::SetInt(keys::kDeerTotalHunt, 20);
        GameObject* deer = FirstDeer();
        ASSERT_NE(deer, nullptr) << c.name;
        // Damage of 100 makes the body shot fatal as well, so each case takes a deer and differs
        // only in what is counted.
        Shoot(deer, c.zone, 100);
        EXPECT_EQ(manager->targetHunt, data->targetHunt - 1) << c.name << ": the target counts";
        EXPECT_EQ(Int(keys::kAllTotalHunt), 1) << c.name;
        EXPECT_EQ(Int(keys::kCheckHeadShot), c.counted ? 8 : 7) << c.name;
        EXPECT_EQ(Int(keys::kDeerTotalHunt), c.counted ? 21 : 20) << c.name;
        EXPECT_EQ(headText->text, c.counted ? "8" : "7") << c.name;
    }
}

TEST_F(ShotScoringTest, ADeerTakenAfterGameOverCountsButEndsNothing) {
    Ref<GameObject> deer = FirstDeer();
    ASSERT_TRUE(deer);
    // Called from outside after the first deer has appeared. The result keys are written now, with
    // no deer taken, and the shots that follow must leave them alone.
    manager->Gameover();  // a give-up with both targets open
    ASSERT_EQ(Int(keys::kDidUserWin), 0);
    Shoot(deer.get(), "hit_head", 100);
    EXPECT_EQ(manager->targetHunt, 1);
    EXPECT_EQ(Int(keys::kAllTotalHunt), 1);
    EXPECT_EQ(Int(keys::kCheckHeadShot), 1);
    EXPECT_EQ(headText->text, "1");
    EXPECT_EQ(targetsText->text, "1/2");
    ASSERT_TRUE(WaitForDeer(1));
    Shoot(Deer().front(), "hit_head", 100);
    // The last target falls after the game is over. Reaching zero must not start a second game
    // over, which would turn the stored loss into a win.
    EXPECT_EQ(manager->targetHunt, 0);
    EXPECT_EQ(targetsText->text, "2/2");
    // The result keys of the game over stand.
    EXPECT_EQ(Int(keys::kDidUserWin), 0);
    EXPECT_EQ(Int(keys::kTotalTargetHunt), 0);
    EXPECT_EQ(Int(keys::kMissionTargetHunt), 0);
    EXPECT_EQ(CountLines(LogStream::Error, "++++++++kahan se gameover hoa hai ?"), 1);
}

TEST_F(ShotScoringTest, OnlyTheTwoZoneTagsScore) {
    Ref<GameObject> deer = FirstDeer();
    ASSERT_TRUE(deer);
    // The zone is fetched before its tag changes, because Zone() finds it by that tag.
    Hit_Body* zone = Zone(deer.get(), "hit_body");
    zone->gameObject().tag = "Untagged";
    sniper::Bullet bullet;
    bullet.id = sniper::Bullet::NextId();
    bullet.damage = 100;
    zone->OnHit(engine::RaycastHit{}, bullet);
    EXPECT_EQ(Damage(deer.get())->hp, 100);
    // The sounds depend on the tag just as the damage does, so an untagged zone is silent too.
    EXPECT_EQ(Audio::CountPlayed("bodyshot") + Audio::CountPlayed("headshot"), 0);
    EXPECT_EQ(zone->impacts(), 1u) << "the kit's impact effect runs anyway";
}

// WouldKill() answers without dealing the damage. A head shot counts as 100, so even a gun of 10
// kills a fresh deer; a body shot uses the gun's damage and kills when the health reaches zero or
// less.
TEST_F(ShotScoringTest, WouldKillAnswersForTheNextBullet) {
    struct Case {
        const char* name;
        int hp;
        int lastId;
        int damage;
        bool head;
        bool kills;
    };
    const std::vector<Case> cases = {
        {"head shot on a fresh deer", 100, 0, 10, true, true},
        {"weak body shot", 100, 0, 60, false, false},
        {"body shot that finishes", 40, 0, 60, false, true},
        {"exactly to zero", 60, 0, 60, false, true},
        {"bullet already counted", 40, 77, 60, false, false},
        {"already dead", 0, 0, 100, true, false},
    };
    Ref<GameObject> deer = FirstDeer();
    ASSERT_TRUE(deer);
    for (const Case& c : cases) {
        // Health and last bullet id are written directly, so each row starts from its own state
        // and one deer serves the whole table.
        Damage(deer.get())->hp = c.hp;
        Damage(deer.get())->id = c.lastId;
        sniper::Bullet bullet;
        // Fixed, so a row can name the same id as already counted. There 40 health against 60
        // damage would kill, but the answer is no.
        bullet.id = 77;
        bullet.damage = c.damage;
        const char* tag = c.head ? "hit_head" : "hit_body";
        EXPECT_EQ(Zone(deer.get(), tag)->WouldKill(bullet, c.head), c.kills) << c.name;
    }
}

// The sound manager, score keeper and ragdoll are all left out. Their absence costs only the
// sound, the score and the body; the target still counts and the deer is still hidden and removed.
TEST_F(ShotScoringTest, MissingSceneContentIsReportedAndTheShotStillCounts) {
    SceneOptions o;
    o.withSoundManager = false;
    o.withScoreKeeper = false;
    o.deer.withRagdoll = false;
    Ref<GameObject> deer = FirstDeer(o);
    ASSERT_TRUE(deer);
    Shoot(deer.get(), "hit_head", 100);
    EXPECT_EQ(CountLines(LogStream::Error, "no SoundManager"), 1);
    EXPECT_EQ(CountLines(LogStream::Error, "no ragdoll"), 1);
    EXPECT_EQ(manager->targetHunt, 1);
    EXPECT_FALSE(deer->activeSelf()) << "hidden even without a ragdoll";
    EXPECT_EQ(Int(keys::kDeerTotalCoin), -999) << "no score keeper, no score";
    // Longer than the second the deer stays after its death, so its removal has happened and would
    // have logged a second line if it repeated the death step.
    Seconds(2);
    EXPECT_FALSE(deer);
    EXPECT_EQ(CountLines(LogStream::Error, "no ragdoll"), 1) << "the death step ran once";
}

// Both zones must lead to the same receiver, because the rule that one bullet damages once rests
// on the id stored there.
TEST_F(ShotScoringTest, AHitZoneFindsItsDeerThroughTheKitsRoot) {
    Ref<GameObject> deer = FirstDeer();
    ASSERT_TRUE(deer);
    for (const char* tag : {"hit_head", "hit_body"})
        EXPECT_EQ(Zone(deer.get(), tag)->damageManage.get(), Damage(deer.get())) << tag;
}

}  // namespace
}  // namespace mission_test

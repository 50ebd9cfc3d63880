// The four deer templates and their ragdolls: parts, clips, kinds, hit zones, and the pose a
// ragdoll takes from the deer it replaces.
#include "scenes/deer_templates.h"

#include <set>

#include "game/catalogue.h"
#include "game/looks.h"
#include "mission/damage_manager.h"
#include "mission/destroer_deer.h"
#include "mission/enemy_movement_script.h"
#include "mission/hit_body.h"
#include "platform/engine/animation.h"
#include "platform/engine/nav_agent.h"
#include "platform/engine/renderer.h"
#include "platform/sniper_kit/gun.h"
#include "scene_fixture.h"

namespace scenes_test {
namespace {

// One row for each deer kind. The kind number is passed to DeerTemplate and also indexes the
// figures array in the figure test, so the rows must keep to 0..3. The name is checked on the
// placed deer and, with "_Ragdoll" added, is used to look up its ragdoll.
struct KindCase {
    int kind;
    const char* name;
    int kindField;  // which of Deer1..Deer4 holds the name (1..4)
    float walkFactor;
};

// ComeInSpawnPointOrder spells out the same four names by itself, so a renamed or reordered kind
// has to be changed in both places.
const std::vector<KindCase> kKinds = {
    {0, "Deer_World", 1, 1.0f},
    {1, "Stag", 2, 1.5f},
    {2, "Deer_male_prefab", 3, 1.1f},
    {3, "Deer_BareHorn", 4, 2.0f},
};

class DeerTemplateTest : public SceneTest {
protected:
    // MissionManager::Instance() is used without a null check, so the scene must be loaded before
    // either flag is set. gameOver is already up during the first frame, and isGameOver follows
    // after it.
    void SetUp() override {
        SceneTest::SetUp();
        // The first world's scene with its controller held, so that only the tests' deer exist and
        // no kill or clock ends the mission under them.
        Load(4);
        MissionManager::Instance()->gameOver = true;
        Frames(1);
        MissionManager::Instance()->isGameOver = true;
    }
    // The heading is a turn about the vertical axis in degrees. The kind is passed on unchecked,
    // which the unknown-kind test relies on when it asks for -1, 4 and 99.
    static GameObject* Place(int kind, Vec3 at, float heading = 0) {
        return engine::Instantiate(scenes::DeerTemplate(kind), at, Vec3{0, heading, 0});
    }
    static GameObject* Part(GameObject* deer, std::string_view name) {
        return deer->FindChild(name);
    }
    // Collects the names of direct children only. As a set it ignores their order, and two
    // children sharing a name count once.
    static std::set<std::string> PartNames(const GameObject* root) {
        std::set<std::string> names;
        for (const GameObject* c : root->children()) names.insert(c->name);
        return names;
    }
};

// Comparing whole vectors catches a missing, extra or swapped template. No scene is loaded, since
// only the templates themselves are read.
TEST(DeerTemplates, ComeInSpawnPointOrder) {
    std::vector<std::string> names;
    for (const auto& t : scenes::DeerTemplates()) {
        EXPECT_TRUE(t.valid()) << t.name;
        names.push_back(t.name);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"Deer_World", "Stag", "Deer_male_prefab",
                                               "Deer_BareHorn"}));
}

// Places one deer of each kind in turn and checks it component by component. ASSERT guards each
// pointer before it is used, so a missing component ends the whole test at that kind; SCOPED_TRACE
// puts the kind's name in the failure.
TEST_F(DeerTemplateTest, EachKindCarriesEverythingADeerNeeds) {
    for (const KindCase& c : kKinds) {
        SCOPED_TRACE(c.name);
        GameObject* deer = Place(c.kind, {200, 12, 200});
        ASSERT_NE(deer, nullptr);
        EXPECT_EQ(deer->name, c.name);
        EXPECT_EQ(deer->tag, "Enemy");

        auto* hull = deer->GetComponent<engine::BoxCollider>();
        ASSERT_NE(hull, nullptr);
        EXPECT_FALSE(hull->isTrigger) << "the hull must make contacts and leave triggers";
        auto* body = deer->GetComponent<engine::Rigidbody>();
        ASSERT_NE(body, nullptr);
        EXPECT_TRUE(body->isKinematic);
        // The hull has to belong to the deer's own kinematic body, not merely exist beside it.
        EXPECT_EQ(hull->attachedRigidbody(), body);

        EXPECT_NE(deer->GetComponent<engine::NavMeshAgent>(), nullptr);
        EXPECT_NE(deer->GetComponent<engine::AudioSource>(), nullptr);
        EXPECT_NE(deer->GetComponent<DestroerDeer>(), nullptr);

        auto* clips = deer->GetComponent<engine::Animation>();
        ASSERT_NE(clips, nullptr);
        for (const scenes::DeerClip& clip : scenes::kDeerClips) {
            ASSERT_TRUE(clips->HasClip(clip.name)) << clip.name;
            EXPECT_FLOAT_EQ((*clips)[clip.name].length, clip.length) << clip.name;
            EXPECT_EQ((*clips)[clip.name].loop, clip.loop) << clip.name;
        }
        EXPECT_EQ(clips->current(), "idle");

        auto* ems = deer->GetComponent<EnemyMovementScript>();
        ASSERT_NE(ems, nullptr);
        // Exactly one of the four fields may hold a name. For the Stag kindField is 2, so the pass
        // with f = 1 expects "Stag" in Deer2 and the other passes expect empty strings.
        const std::string fields[4] = {ems->Deer1, ems->Deer2, ems->Deer3, ems->Deer4};
        for (int f = 0; f < 4; ++f)
            EXPECT_EQ(fields[f], f + 1 == c.kindField ? c.name : "") << "Deer" << f + 1;
        // Starts at 0, which is no kind's factor, so a KindFactor that returned true without
        // writing its result would still fail the comparison below.
        float factor = 0;
        ASSERT_TRUE(ems->KindFactor(factor));
        EXPECT_FLOAT_EQ(factor, c.walkFactor);
        // The same bounds hold for all four kinds, so normalSpeed must not already include the
        // walk factor: for Deer_BareHorn even 1.5 times 2.0 would give 3, above the limit of 2.
        EXPECT_GE(ems->normalSpeed, 1.5f);
        EXPECT_LE(ems->normalSpeed, 2.0f);
        EXPECT_GE(ems->runningSpeed, 8.0f);
        EXPECT_FALSE(ems->allosaurus);
        // Must point at this deer's own Animation, so a copy still referring to the template's
        // component fails here.
        EXPECT_EQ(ems->animationComponent.get(), clips);
        EXPECT_TRUE(ems->DeerEscapeMusic && ems->DeerDeath && ems->HitBoady && ems->Bark);

        auto* damage = deer->GetComponent<DamageManager>();
        ASSERT_NE(damage, nullptr);
        ASSERT_EQ(damage->deadbody.size(), 1u);
        EXPECT_TRUE(damage->deadbody[0].valid());
        EXPECT_EQ(damage->deadbody[0].name, std::string(c.name) + "_Ragdoll");

        struct Zone {
            std::string_view part;
            const char* tag;
            bool head;
        };
        for (const Zone z : {Zone{scenes::kHeadPart, "hit_head", true},
                             Zone{scenes::kBodyPart, "hit_body", false}}) {
            GameObject* zone = Part(deer, z.part);
            ASSERT_NE(zone, nullptr) << z.part;
            EXPECT_EQ(zone->tag, z.tag);
            auto* box = zone->GetComponent<engine::BoxCollider>();
            ASSERT_NE(box, nullptr) << z.part;
            EXPECT_FALSE(box->isTrigger) << "bullets skip triggers";
            auto* receiver = zone->GetComponent<Hit_Body>();
            ASSERT_NE(receiver, nullptr) << z.part;
            EXPECT_EQ(receiver->isHeadZone, z.head) << z.part;
            // The zone must report the placed copy as its root; a link left on the template would
            // send hits to the wrong deer.
            EXPECT_EQ(receiver->Root(), deer) << z.part;
            // A head shot kills a fresh deer, so the kit follows it in bullet time; a body shot
            // of the starting gun does not.
            sniper::Bullet bullet;
            bullet.id = sniper::Bullet::NextId();
            // The damage comes from the first gun in the catalogue, so the body expectation
            // depends on that figure: a starting gun strong enough to kill with one body shot
            // would fail here.
            bullet.damage = game::kGuns[0].figures.damage;
            EXPECT_EQ(receiver->WouldKill(bullet, receiver->isHeadZone), z.head) << z.part;
        }
        engine::Destroy(deer);
        Frames(1);
    }
}

TEST_F(DeerTemplateTest, TheHeadSitsAboveTheBodyInsideTheHull) {
    for (const KindCase& c : kKinds) {
        SCOPED_TRACE(c.name);
        GameObject* deer = Place(c.kind, {150, 12, 150}, 90);
        const engine::Bounds hull = deer->GetComponent<engine::BoxCollider>()->bounds();
        const engine::Bounds head =
            Part(deer, scenes::kHeadPart)->GetComponent<engine::BoxCollider>()->bounds();
        const engine::Bounds body =
            Part(deer, scenes::kBodyPart)->GetComponent<engine::BoxCollider>()->bounds();
        // A shot from above at the head cannot pass through the body on its way in.
        EXPECT_GT(head.min().y, body.max().y);
        // The boxes are axis-aligned, so a zone whose lowest and highest corners both lie in the
        // hull lies in it entirely.
        for (const engine::Bounds& zone : {head, body}) {
            EXPECT_TRUE(hull.Contains(zone.min()));
            EXPECT_TRUE(hull.Contains(zone.max()));
        }
        engine::Destroy(deer);
        Frames(1);
    }
}

// Kills through the head zone's OnHit, the path a bullet takes, and compares the ragdoll's parts
// with positions noted just before the hit.
TEST_F(DeerTemplateTest, AKilledDeerLeavesARagdollInItsPose) {
    for (const KindCase& c : kKinds) {
        SCOPED_TRACE(c.name);
        // Held by Ref because the deer is destroyed during the test: the Ref then reads as false,
        // where a raw pointer would dangle. The heading of 35 makes the pose check cover the turn
        // as well as the place.
        Ref<GameObject> deer = Place(c.kind, {180, 12, 190}, 35);
        Frames(1);
        const Vec3 headAt = Part(deer.get(), scenes::kHeadPart)->transform().position();
        const Vec3 bodyAt = Part(deer.get(), scenes::kBodyPart)->transform().position();

        sniper::Bullet bullet;
        bullet.id = sniper::Bullet::NextId();
        bullet.damage = 50;
        engine::RaycastHit hit;
        hit.point = headAt;
        Part(deer.get(), scenes::kHeadPart)->GetComponent<Hit_Body>()->OnHit(hit, bullet);

        EXPECT_FALSE(deer->activeInHierarchy()) << "the dead deer is hidden at once";
        GameObject* ragdoll = At(std::string(c.name) + "_Ragdoll");
        ASSERT_NE(ragdoll, nullptr);
        // The hidden deer is still there to be read at this point, because no frame has run since
        // the hit.
        EXPECT_EQ(PartNames(ragdoll), PartNames(deer.get()));
        const Vec3 head = ragdoll->FindChild(scenes::kHeadPart)->transform().position();
        const Vec3 body = ragdoll->FindChild(scenes::kBodyPart)->transform().position();
        EXPECT_LT(Vec3::Distance(head, headAt), 1e-3f);
        EXPECT_LT(Vec3::Distance(body, bodyAt), 1e-3f);

        // 5.5 s covers both delays, the deer's one second and the ragdoll's five. Only the end
        // state is checked, so the exact moment of either removal is not pinned.
        Seconds(5.5f);
        EXPECT_FALSE(deer) << "the deer is removed a second after its death";
        EXPECT_EQ(At(std::string(c.name) + "_Ragdoll"), nullptr) << "the ragdoll after five";
    }
}

// How many deer figures a front end would draw now.
int ShownFigures() {
    int n = 0;
    // Counts over every renderer in the world, so the expected totals of 1 and 0 hold only because
    // SetUp keeps other deer out.
    for (const engine::MeshRenderer* r : engine::MeshRenderer::all())
        n += r->shown() && game::IsDeer(*r) ? 1 : 0;
    return n;
}

TEST_F(DeerTemplateTest, TheFigurePassesFromTheKilledDeerToItsRagdollAndGoesWithIt) {
    // Listed by kind number, since the checks below read figures[c.kind].
    const game::DeerKind figures[] = {game::DeerKind::Doe, game::DeerKind::Stag,
                                      game::DeerKind::Grey, game::DeerKind::BareHorn};
    for (const KindCase& c : kKinds) {
        SCOPED_TRACE(c.name);
        Ref<GameObject> deer = Place(c.kind, {180, 12, 190}, 35);
        Frames(1);
        auto* figure = deer->GetComponent<engine::MeshRenderer>();
        ASSERT_NE(figure, nullptr) << "on the deer's root";
        EXPECT_TRUE(game::IsDeer(*figure));
        EXPECT_EQ(game::DeerKindOf(*figure), figures[c.kind]);
        EXPECT_FLOAT_EQ(figure->size.y, scenes::DeerKindAt(c.kind).scale);
        EXPECT_EQ(ShownFigures(), 1);

        // Damage goes straight to the DamageManager here, without a hit zone. The figure pointer
        // stays usable on the next line because the deer is hidden first and removed later.
        deer->GetComponent<DamageManager>()->ApplyDamage(1000, 0, true, sniper::Bullet::NextId());
        EXPECT_FALSE(figure->shown()) << "the dead deer's figure is gone at once";
        GameObject* ragdoll = At(std::string(c.name) + "_Ragdoll");
        ASSERT_NE(ragdoll, nullptr);
        auto* body = ragdoll->GetComponent<engine::MeshRenderer>();
        ASSERT_NE(body, nullptr);
        EXPECT_EQ(game::DeerKindOf(*body), figures[c.kind]);
        // The count is taken a frame after the kill. A total of 1 shows both that the ragdoll is
        // drawn and that the deer no longer is.
        Frames(1);
        EXPECT_EQ(ShownFigures(), 1) << "the ragdoll's figure instead";
        auto* fall = ragdoll->GetComponent<engine::Animation>();
        ASSERT_NE(fall, nullptr);
        EXPECT_TRUE(fall->IsPlaying("death")) << "it falls over";

        Seconds(5.5f);
        EXPECT_EQ(ShownFigures(), 0) << "nothing left once the ragdoll is removed";
    }
}

// Tries the values just below and just above the valid range 0..3, and one far outside it.
TEST_F(DeerTemplateTest, AnUnknownKindBuildsADoeAndSaysSo) {
    for (int kind : {-1, 4, 99}) {
        // Remembers the length of the log so that the search below sees only lines written by this
        // Place call.
        const std::size_t from = engine::Log::Lines().size();
        GameObject* deer = Place(kind, {170, 12, 170});
        ASSERT_NE(deer, nullptr) << kind;
        EXPECT_EQ(deer->name, "Deer_World") << kind;
        EXPECT_TRUE(
            engine::Log::Contains("deer templates: no deer kind " + std::to_string(kind), from))
            << kind;
        EXPECT_EQ(scenes::DeerKindAt(kind).name, "Deer_World") << kind;
        engine::Destroy(deer);
    }
}

}  // namespace
}  // namespace scenes_test

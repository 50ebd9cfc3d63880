/*
 * Builds small scenes of GameObjects with colliders and checks the events, pairs and hits that the
 * physics step and the query functions give for them. Recorder components turn each callback into
 * text and append it to one list in the fixture, which StepEvents clears before a frame and hands
 * back after it. The event tests therefore keep to an order: build, step, change, step again,
 * compare. Ray, sphere and ground queries mostly run straight after the scene is built, with no
 * step between. The large random scenes set the engine's answer against a plain double loop over
 * every pair, from fixed seeds so that a failure can be repeated.
 */
#include "platform/engine/physics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/engine/terrain.h"
#include "platform/engine/world.h"

namespace engine {
namespace {

constexpr float kDt = 1.0f / 60;

// Writes every physics event its object gets as "<object> enter|exit|hit <other>".
class Recorder : public Component {
public:
    // Borrowed from the fixture. It must be set before the first event arrives, because Add writes
    // through it without a check; Box sets it as soon as the component is added.
    std::vector<std::string>* events = nullptr;
    // Kept beside the text because the event lines leave out the point, the tag and the body of a
    // contact. StepEvents does not clear it, so it gathers contacts over the whole life of the
    // object.
    std::vector<Collision> contacts;

    void OnTriggerEnter(Collider& other) override { Add("enter", other); }
    void OnTriggerExit(Collider& other) override { Add("exit", other); }
    // Copies the whole contact before writing its line, so a test can look at it after the step
    // has ended.
    void OnCollisionEnter(const Collision& contact) override {
        contacts.push_back(contact);
        Add("hit", *contact.collider);
    }

private:
    // The object that hears the event comes first, so one overlap gives two different lines: "Zone
    // enter Deer" was heard by Zone and "Deer enter Zone" by Deer. A missing second line means
    // that one side was not told.
    void Add(const char* what, Collider& other) {
        events->push_back(gameObject().name + " " + what + " " + other.gameObject().name);
    }
};

// Holds the world and the event list that its Recorders share. Tests with a table of cases may
// call SetUp again inside their loop, so that no collider or pair of one case is left for the
// next.
class PhysicsTest : public ::testing::Test {
protected:
    // An optional, so that emplace can end the old world before it constructs the next one in the
    // same place; two worlds do not exist side by side in the fixture.
    std::optional<engine::World> world_;

    // Object pointers taken before a repeated call belong to the world that emplace ends here, so
    // a case has to build its objects after it.
    void SetUp() override {
        world_.emplace();
        Log::SetEcho(false);
    }

    // The box reaches half its size to each side of the position: the default size at x = 5 spans
    // 4.5 to 5.5. It gets no Rigidbody, so two solid boxes made here overlap without an event
    // until a test adds a body to one of them.
    GameObject* Box(const std::string& name, Vec3 position, Vec3 size = Vec3::one(),
                    bool trigger = false) {
        GameObject* g = GameObject::Create(name);
        g->transform().SetPosition(position);
        auto* box = g->AddComponent<BoxCollider>();
        box->size = size;
        box->isTrigger = trigger;
        g->AddComponent<Recorder>()->events = &events;
        return g;
    }

    // The events of one frame.
    std::vector<std::string> StepEvents() {
        // Whatever was recorded before this call is dropped, including events raised by a change
        // made between two frames. A test that wants those as well has to clear the list itself
        // before the change.
        events.clear();
        Engine::Step(kDt);
        return events;
    }

    // One list for all the Recorders of a test, so that a comparison covers the order in which
    // different objects hear of things as well as the lines themselves.
    std::vector<std::string> events;
};

using Events = std::vector<std::string>;

// The zone reaches from -2 to 2 and the deer half a metre to each side, so they overlap while the
// deer's x is less than 2.5 from 0. Hence 1.5 and -1.5 are inside and 2.6 is just out. The lists
// here and in the later tests expect the object made first to hear first.
TEST_F(PhysicsTest, TriggerReportsEnterOnceAndExitToBothObjects) {
    GameObject* zone = Box("Zone", {0, 0, 0}, {4, 4, 4}, true);
    GameObject* deer = Box("Deer", {10, 0, 0});

    EXPECT_EQ(StepEvents(), Events{});
    deer->transform().SetPosition({1.5f, 0, 0});
    EXPECT_EQ(StepEvents(), (Events{"Zone enter Deer", "Deer enter Zone"}));
    deer->transform().SetPosition({-1.5f, 0, 0});
    EXPECT_EQ(StepEvents(), Events{}) << "still inside: no new event";
    deer->transform().SetPosition({2.6f, 0, 0});
    EXPECT_EQ(StepEvents(), (Events{"Zone exit Deer", "Deer exit Zone"}));
    EXPECT_EQ(StepEvents(), Events{});
    EXPECT_EQ(zone->GetComponent<Collider>()->isTrigger, true);
}

// The wall and the head both carry a Rigidbody and the zone is a trigger, so without queriesOnly
// the move at the end would raise a contact as well as an enter.
TEST_F(PhysicsTest, QueryOnlyCollidersMeetRaysButNoTriggerOrContact) {
    Box("Zone", {0, 0, 0}, {10, 10, 10}, true);
    GameObject* wall = Box("Wall", {3, 0, 0});
    wall->AddComponent<Rigidbody>();
    GameObject* head = Box("Head", {10, 0, 0});
    head->GetComponent<BoxCollider>()->queriesOnly = true;
    head->AddComponent<Rigidbody>();
    // Takes up the wall's own enter into the zone, so that the next step can show only what the
    // head brings about. At x = 10 the head is still outside the zone, which ends at 5.
    StepEvents();
    head->transform().SetPosition({3, 0, 0.5f});  // inside the zone and touching the wall
    EXPECT_EQ(StepEvents(), Events{});
    RaycastHit hit;
    // The head's near face lies at z = 1 and the wall's at 0.5, so a ray coming from z = 20 meets
    // the head first. Had the head been left out of queries too, the wall would be the hit.
    ASSERT_TRUE(Physics::Raycast({3, 0, 20}, {0, 0, -1}, hit));
    EXPECT_EQ(&hit.collider->gameObject(), head) << "rays still find it, nearest first";
}

// Destroys its object in its first Update, after that frame's physics step.
class SelfDestruct : public Component {
public:
    void Update() override { Destroy(&gameObject()); }
};

TEST_F(PhysicsTest, LeavingATriggerInAnyWayRaisesOneExit) {
    struct Case {
        std::string name;
        std::function<void(GameObject* zone, GameObject* deer)> leave;
        Events expected;
    };
    // The expected lists differ by when the object goes. A deer destroyed before the step still
    // hears its own exit, since the destruction is carried out only at the end of the frame. One
    // destroyed from its own Update has already been through that frame's physics step, so only
    // the side that stays is told.
    const std::vector<Case> cases = {
        {"deer walks out",
         [](GameObject*, GameObject* d) {
             d->transform().SetPosition({9, 0, 0});
         },
         {"Zone exit Deer", "Deer exit Zone"}},
        {"deer hidden",
         [](GameObject*, GameObject* d) { d->SetActive(false); },
         {"Zone exit Deer", "Deer exit Zone"}},
        {"deer's parent hidden",
         [](GameObject*, GameObject* d) { d->parent()->SetActive(false); },
         {"Zone exit Deer", "Deer exit Zone"}},
        {"deer collider disabled",
         [](GameObject*, GameObject* d) { d->GetComponent<Collider>()->enabled = false; },
         {"Zone exit Deer", "Deer exit Zone"}},
        {"zone hidden",
         [](GameObject* z, GameObject*) { z->SetActive(false); },
         {"Zone exit Deer", "Deer exit Zone"}},
        {"deer destroyed before the step",
         [](GameObject*, GameObject* d) { Destroy(d); },
         {"Zone exit Deer", "Deer exit Zone"}},
        {"deer destroyed by its own update",
         [](GameObject*, GameObject* d) { d->AddComponent<SelfDestruct>(); },
         {"Zone exit Deer"}},
        {"deer collider destroyed",
         [](GameObject*, GameObject* d) { Destroy(d->GetComponent<Collider>()); },
         {"Zone exit Deer", "Deer exit Zone"}},
        {"zone destroyed by its own update",
         [](GameObject* z, GameObject*) { z->AddComponent<SelfDestruct>(); },
         {"Deer exit Zone"}},
    };
    for (const Case& c : cases) {
        SetUp();  // each case in a world of its own
        GameObject* zone = Box("Zone", {0, 0, 0}, {4, 4, 4}, true);
        GameObject* herd = GameObject::Create("Herd");
        GameObject* deer = Box("Deer", {0, 0, 0});
        // The deer needs a parent for the case that hides the parent and leaves the deer's own
        // active flag alone.
        deer->SetParent(herd);
        ASSERT_EQ(StepEvents(), (Events{"Zone enter Deer", "Deer enter Zone"})) << c.name;

        // Cleared before the change and not by StepEvents, so that an exit raised at once by the
        // change itself would be counted together with those of the step.
        events.clear();
        c.leave(zone, deer);
        Engine::Step(kDt);  // a destruction is carried out at the end of this frame
        EXPECT_EQ(events, c.expected) << c.name;
        EXPECT_EQ(StepEvents(), Events{}) << c.name << ": one exit only";
        // A pair left over here would still refer to a collider that is hidden, switched off or
        // destroyed.
        EXPECT_EQ(Physics::pairCount(), 0u) << c.name;
    }
}

// The deer stands inside the zone throughout, so the switch alone decides. It is turned off before
// the first step, which means no pair has begun and no exit is due; turning it on again must look
// like a fresh enter.
TEST_F(PhysicsTest, SwitchedOffCollidersRaiseNothingUntilSwitchedOn) {
    struct Case {
        std::string name;
        std::function<void(GameObject* zone, GameObject* deer, bool on)> set;
    };
    const std::vector<Case> cases = {
        {"trigger disabled",
         [](GameObject* z, GameObject*, bool on) { z->GetComponent<Collider>()->enabled = on; }},
        {"other disabled",
         [](GameObject*, GameObject* d, bool on) { d->GetComponent<Collider>()->enabled = on; }},
        {"other hidden", [](GameObject*, GameObject* d, bool on) { d->SetActive(on); }},
        {"trigger hidden", [](GameObject* z, GameObject*, bool on) { z->SetActive(on); }},
    };
    for (const Case& c : cases) {
        SetUp();  // each case in a world of its own
        GameObject* zone = Box("Zone", {0, 0, 0}, {4, 4, 4}, true);
        GameObject* deer = Box("Deer", {1, 0, 0});
        c.set(zone, deer, false);
        // More than one step, to show that the silence lasts and is not just an event that comes a
        // frame late.
        for (int i = 0; i < 3; ++i) EXPECT_EQ(StepEvents(), Events{}) << c.name;
        EXPECT_EQ(Physics::pairCount(), 0u) << c.name;
        c.set(zone, deer, true);
        EXPECT_EQ(StepEvents(), (Events{"Zone enter Deer", "Deer enter Zone"})) << c.name;
    }
}

// The bullet starts well clear at x = -5. Moved to -0.5 it spans -0.6 to -0.4 and so straddles the
// deer's face at -0.5. One body on either side is enough for both to be told, and two bodies do
// not double the report.
TEST_F(PhysicsTest, SolidContactsNeedARigidbody) {
    struct Case {
        std::string name;
        bool bodyOnBullet;
        bool bodyOnDeer;
        bool deerIsTrigger;
        Events expected;
    };
    const std::vector<Case> cases = {
        {"no rigid body", false, false, false, {}},
        {"body on the mover", true, false, false, {"Bullet hit Deer", "Deer hit Bullet"}},
        {"body on the still one", false, true, false, {"Bullet hit Deer", "Deer hit Bullet"}},
        {"bodies on both", true, true, false, {"Bullet hit Deer", "Deer hit Bullet"}},
        {"a trigger is never a contact",
         true,
         false,
         true,
         {"Bullet enter Deer", "Deer enter Bullet"}},
    };
    for (const Case& c : cases) {
        SetUp();  // each case in a world of its own
        GameObject* bullet = Box("Bullet", {-5, 0, 0}, {0.2f, 0.2f, 0.2f});
        GameObject* deer = Box("Deer", {0, 0, 0}, {1, 1, 1}, c.deerIsTrigger);
        if (c.bodyOnBullet) bullet->AddComponent<Rigidbody>();
        if (c.bodyOnDeer) deer->AddComponent<Rigidbody>();
        EXPECT_EQ(StepEvents(), Events{}) << c.name;
        bullet->transform().SetPosition({-0.5f, 0, 0});
        EXPECT_EQ(StepEvents(), c.expected) << c.name;
        EXPECT_EQ(StepEvents(), Events{}) << c.name << ": a lasting contact is reported once";
        // Holds for the case without a body as well: pairCount counts overlaps, whether or not
        // they raise an event.
        EXPECT_EQ(Physics::pairCount(), 1u) << c.name;
    }
}

// The bullet spans x 0.45 to 0.65 and the deer ends at 0.5, so they share a thin slab in which the
// reported point has to lie. Each side's Collision describes the other object, not the one that
// receives it.
TEST_F(PhysicsTest, ContactNamesTheOtherObjectAndWhereTheyMet) {
    GameObject* deer = Box("Deer", {0, 0, 0}, {1, 2, 3});
    deer->tag = "Enemy";
    GameObject* bullet = Box("Bullet", {0.55f, 0.5f, 0}, {0.2f, 0.2f, 0.2f});
    bullet->tag = "Bullet";
    bullet->AddComponent<Rigidbody>();
    Engine::Step(kDt);

    auto& onBullet = bullet->GetComponent<Recorder>()->contacts;
    auto& onDeer = deer->GetComponent<Recorder>()->contacts;
    ASSERT_EQ(onBullet.size(), 1u);
    ASSERT_EQ(onDeer.size(), 1u);
    EXPECT_TRUE(onBullet[0].gameObject().CompareTag("Enemy"));
    EXPECT_TRUE(onDeer[0].gameObject().CompareTag("Bullet"));
    // The body given is that of the other collider: the deer sees the bullet's, while the bullet
    // gets null because the deer has none.
    EXPECT_EQ(onDeer[0].rigidbody(), bullet->GetComponent<Rigidbody>());
    EXPECT_EQ(onBullet[0].rigidbody(), nullptr);
    // The point lies where the two boxes overlap: x in [0.45, 0.5], y in [0.4, 0.6].
    Vec3 p = onBullet[0].point;
    EXPECT_GE(p.x, 0.45f);
    EXPECT_LE(p.x, 0.5f);
    EXPECT_NEAR(p.y, 0.5f, 0.1f);
}

// A trigger whose handler destroys the first visitor and hides the second.
class Trap : public Component {
public:
    // Picks the action, so the test relies on visitors being reported in the order they were made:
    // Deer1 is destroyed, Deer2 hidden and Deer3 left alone.
    int seen = 0;
    // Changes the scene while the events of the step are still being handed out, so the delivery
    // has to cope with colliders that are switched off or marked for destruction halfway through.
    void OnTriggerEnter(Collider& other) override {
        ++seen;
        if (seen == 1) Destroy(&other.gameObject());
        if (seen == 2) other.gameObject().SetActive(false);
    }
};

TEST_F(PhysicsTest, HandlersMayDestroyAndHideWhatTheyTouch) {
    GameObject* zone = Box("Zone", {0, 0, 0}, {10, 4, 10}, true);
    auto* trap = zone->AddComponent<Trap>();
    // A Ref turns false when its object is destroyed. A plain pointer to Deer1 would dangle after
    // the first frame and could not be tested.
    Ref<GameObject> first = Box("Deer1", {-3, 0, 0});
    GameObject* second = Box("Deer2", {0, 0, 0});
    Box("Deer3", {3, 0, 0});

    // Deer1's destruction is carried out at the end of this same frame, so the zone's exit from it
    // is already in this list. The lines are looked up one by one, which leaves their order open.
    auto frame1 = StepEvents();
    EXPECT_EQ(trap->seen, 3);
    // Every visitor heard its own enter, though the trap hid or destroyed them on the way.
    for (const char* e :
         {"Deer1 enter Zone", "Deer2 enter Zone", "Deer3 enter Zone", "Zone exit Deer1"})
        EXPECT_NE(std::find(frame1.begin(), frame1.end(), e), frame1.end()) << e;
    EXPECT_FALSE(first);
    EXPECT_FALSE(second->activeInHierarchy());

    // Deer2 was only hidden, so its exit waits for the next step and reaches both sides. After it
    // the zone and Deer3 are the one pair left.
    EXPECT_EQ(StepEvents(), (Events{"Zone exit Deer2", "Deer2 exit Zone"}));
    EXPECT_EQ(Physics::pairCount(), 1u);
}

// Three colliders overlap here: the deer's box, the hearing sphere on the same object, and the
// head's box, which has no body of its own and moves with the deer's. Without the rule the trigger
// sphere would report an enter for its own body at every spawn.
TEST_F(PhysicsTest, ColliderOfOneObjectOrBodyNeverPairWithEachOther) {
    GameObject* deer = Box("Deer", {0, 0, 0}, {1, 1, 2});
    deer->AddComponent<Rigidbody>();
    auto* hearing = deer->AddComponent<SphereCollider>();
    hearing->radius = 5;
    hearing->isTrigger = true;
    GameObject* head = Box("Head", {0, 0.5f, 1}, {0.4f, 0.4f, 0.4f});
    head->SetParent(deer);

    EXPECT_EQ(StepEvents(), Events{});
    EXPECT_EQ(Physics::pairCount(), 0u);

    // Its near face is at z = 3.5, within the hearing radius of 5 but beyond the deer's box, which
    // ends at 1, and the head, which ends at 1.2. The single enter therefore comes from the
    // sphere.
    Box("Hunter", {0, 0, 4});
    EXPECT_EQ(StepEvents(), (Events{"Deer enter Hunter", "Hunter enter Deer"}));
}

// The overlap exists from the start, but at time scale 0 the step must not record it. If it were
// noted silently, the enter would be missing once time runs again.
TEST_F(PhysicsTest, NothingHappensWhileTimeIsFrozen) {
    Box("Zone", {0, 0, 0}, {4, 4, 4}, true);
    Box("Deer", {1, 0, 0});
    Time::SetTimeScale(0);
    EXPECT_EQ(StepEvents(), Events{});
    Time::SetTimeScale(1);
    EXPECT_EQ(StepEvents(), (Events{"Zone enter Deer", "Deer enter Zone"}));
}

TEST_F(PhysicsTest, BoundsFollowPositionScaleAndTurn) {
    struct Case {
        std::string name;
        // Called after the transform is set, and returns the collider it added so that its bounds
        // can be read at once.
        std::function<Collider*(GameObject*)> make;
        Vec3 position, scale, euler;
        Vec3 center, size;
    };
    // Local values are scaled before they are placed: centre 1 times scale 2 plus position 10
    // gives 12. A quarter turn swaps x and z, so 1 by 4 becomes 4 by 1, while a pitch of 30
    // degrees changes nothing. A sphere takes the largest axis, radius 1 times 3, which is 6
    // across. A capsule's height includes its round ends, so 3 along x is the whole length.
    const std::vector<Case> cases = {
        {"box moved and scaled",
         [](GameObject* g) {
             auto* b = g->AddComponent<BoxCollider>();
             b->center = {1, 0, 0};
             b->size = {1, 2, 3};
             return b;
         },
         {10, 0, 0},
         {2, 1, 1},
         {},
         {12, 0, 0},
         {2, 2, 3}},
        {"box turned a quarter",
         [](GameObject* g) {
             auto* b = g->AddComponent<BoxCollider>();
             b->size = {1, 2, 4};
             return b;
         },
         {0, 0, 0},
         Vec3::one(),
         {0, 90, 0},
         {0, 0, 0},
         {4, 2, 1}},
        {"box pitch is ignored",
         [](GameObject* g) {
             auto* b = g->AddComponent<BoxCollider>();
             b->size = {1, 2, 4};
             return b;
         },
         {0, 0, 0},
         Vec3::one(),
         {30, 0, 0},
         {0, 0, 0},
         {1, 2, 4}},
        {"sphere takes the largest scale",
         [](GameObject* g) {
             auto* s = g->AddComponent<SphereCollider>();
             s->radius = 1;
             return s;
         },
         {0, 5, 0},
         {1, 3, 2},
         {},
         {0, 5, 0},
         {6, 6, 6}},
        {"capsule lying along x",
         [](GameObject* g) {
             auto* c = g->AddComponent<CapsuleCollider>();
             c->radius = 0.5f;
             c->height = 3;
             c->direction = 0;
             return c;
         },
         {0, 0, 0},
         Vec3::one(),
         {},
         {0, 0, 0},
         {3, 1, 1}},
    };
    for (const Case& c : cases) {
        GameObject* g = GameObject::Create(c.name);
        g->transform().SetPosition(c.position);
        g->transform().localScale = c.scale;
        g->transform().SetEulerAngles(c.euler);
        // Read without a step in between, so bounds() has to reflect the transform and the fields
        // as they are now.
        Bounds b = c.make(g)->bounds();
        for (int i = 0; i < 3; ++i) {
            const float got[2][3] = {{b.center.x, b.center.y, b.center.z},
                                     {b.size.x, b.size.y, b.size.z}};
            const float want[2][3] = {{c.center.x, c.center.y, c.center.z},
                                      {c.size.x, c.size.y, c.size.z}};
            EXPECT_NEAR(got[0][i], want[0][i], 1e-4f) << c.name << " centre axis " << i;
            EXPECT_NEAR(got[1][i], want[1][i], 1e-4f) << c.name << " size axis " << i;
        }
    }
}

// At 45 degrees the log's bounds reach (0.5 + 5) * 0.707, about 3.9, along x and z, and so take in
// the stone at (3, -3). The log itself points along (1, 1), where (3, 3) is 4.2 from its middle
// and within its half length of 5; (3, -3) is just as far off but straight to the side.
TEST_F(PhysicsTest, TurnedBoxesOverlapByTheirTrueShape) {
    // A long box turned 45 degrees: its bounds reach the corner, its shape does not.
    GameObject* log = Box("Log", {0, 0, 0}, {1, 1, 10});
    log->transform().SetEulerAngles({0, 45, 0});
    GameObject* stone = Box("Stone", {3, 0, -3}, {1, 1, 1});
    EXPECT_TRUE(log->GetComponent<Collider>()->bounds().Intersects(
        stone->GetComponent<Collider>()->bounds()));
    EXPECT_FALSE(
        Physics::Overlaps(*log->GetComponent<Collider>(), *stone->GetComponent<Collider>()));
    stone->transform().SetPosition({3, 0, 3});  // along the log's length
    EXPECT_TRUE(
        Physics::Overlaps(*log->GetComponent<Collider>(), *stone->GetComponent<Collider>()));
}

// A box that the ray starts in is passed over: from x = 5, inside Near, the hit is Far's face at
// 9.5, which is 4.5 away. The limit itself still counts as in reach, so 4.5 hits where 4.4 does
// not. Distances are in metres whatever the length of the direction, as the case with length 7
// shows.
TEST_F(PhysicsTest, RaycastFindsTheNearestFittingCollider) {
    struct Case {
        std::string name;
        Vec3 origin, direction;
        float maxDistance;
        bool hitTriggers;
        std::string expected;  // "" for no hit
        float distance;
        Vec3 normal;
    };
    // Near (x 4.5..5.5) and Far (x 9.5..10.5) boxes; a trigger Mist (x 1.5..2.5) in front.
    const std::vector<Case> cases = {
        {"nearest of two", {0, 0, 0}, {1, 0, 0}, INFINITY, false, "Near", 4.5f, {-1, 0, 0}},
        {"from the far side", {20, 0, 0}, {-1, 0, 0}, INFINITY, false, "Far", 9.5f, {1, 0, 0}},
        {"trigger asked for", {0, 0, 0}, {1, 0, 0}, INFINITY, true, "Mist", 1.5f, {-1, 0, 0}},
        {"too short", {0, 0, 0}, {1, 0, 0}, 4.4f, false, "", 0, {}},
        {"just long enough", {0, 0, 0}, {1, 0, 0}, 4.5f, false, "Near", 4.5f, {-1, 0, 0}},
        {"pointing away", {0, 0, 0}, {-1, 0, 0}, INFINITY, false, "", 0, {}},
        {"direction not of unit length",
         {0, 0, 0},
         {7, 0, 0},
         INFINITY,
         false,
         "Near",
         4.5f,
         {-1, 0, 0}},
        {"down onto a box", {5, 10, 0}, {0, -1, 0}, INFINITY, false, "Near", 9.5f, {0, 1, 0}},
        {"starting inside a box", {5, 0, 0}, {1, 0, 0}, INFINITY, false, "Far", 4.5f, {-1, 0, 0}},
        {"passing above", {0, 0.6f, 0}, {1, 0, 0}, INFINITY, false, "", 0, {}},
    };
    // One scene serves every case, since a ray changes nothing in it. No step has run yet, so the
    // query must find colliders that were only just added.
    Box("Near", {5, 0, 0});
    Box("Far", {10, 0, 0});
    Box("Mist", {2, 0, 0}, Vec3::one(), true);
    for (const Case& c : cases) {
        RaycastHit hit;
        bool got = Physics::Raycast(c.origin, c.direction, hit, c.maxDistance, c.hitTriggers);
        // ASSERT and not EXPECT, because the checks below read a hit that is filled in only when
        // the ray met something.
        ASSERT_EQ(got, !c.expected.empty()) << c.name;
        if (!got) continue;
        EXPECT_EQ(hit.collider->gameObject().name, c.expected) << c.name;
        EXPECT_EQ(hit.transform(), &hit.collider->transform()) << c.name;
        EXPECT_NEAR(hit.distance, c.distance, 1e-4f) << c.name;
        // Worked out from the expected distance and not from hit.distance, so that the point is
        // checked on its own. Normalizing matters for the direction of length 7, which would
        // otherwise put the point seven times too far.
        Vec3 point = c.origin + c.direction.normalized() * c.distance;
        EXPECT_NEAR(Vec3::Distance(hit.point, point), 0, 1e-4f) << c.name;
        EXPECT_NEAR(Vec3::Distance(hit.normal, c.normal), 0, 1e-4f) << c.name;
    }
}

// The three shapes stand 20 m apart along z, so each case is aimed at one of them. The misses pass
// by a narrow margin, such as x = 1.01 against a radius of 1, to catch a shape tested by something
// larger than itself.
TEST_F(PhysicsTest, RaysHitSpheresCapsulesAndTurnedBoxes) {
    struct Case {
        std::string name;
        Vec3 origin, direction;
        float distance;  // < 0 for a miss
        Vec3 normal;
    };
    GameObject* ball = GameObject::Create("Ball");
    ball->transform().SetPosition({0, 0, 20});
    ball->AddComponent<SphereCollider>()->radius = 1;
    GameObject* deer = GameObject::Create("Deer");  // upright capsule, 2 m tall
    deer->transform().SetPosition({0, 0, 40});
    // Left at its defaults, which the cases rely on: a radius of 0.5 puts the side at x = -0.5,
    // 4.5 from the start at -5, and the top lies at y = 1, 4 below the start at 5.
    deer->AddComponent<CapsuleCollider>();
    GameObject* log = GameObject::Create("Log");  // 4 m long along x once turned
    log->transform().SetPosition({0, 0, 60});
    log->transform().SetEulerAngles({0, 90, 0});
    log->AddComponent<BoxCollider>()->size = {1, 1, 4};
    const std::vector<Case> cases = {
        {"sphere head on", {0, 0, 10}, {0, 0, 1}, 9, {0, 0, -1}},
        {"sphere grazed off", {1.01f, 0, 10}, {0, 0, 1}, -1, {}},
        {"capsule body", {-5, 0.3f, 40}, {1, 0, 0}, 4.5f, {-1, 0, 0}},
        {"capsule top", {0, 5, 40}, {0, -1, 0}, 4, {0, 1, 0}},
        {"capsule missed above", {-5, 1.01f, 40}, {1, 0, 0}, -1, {}},
        {"turned box, end on", {-10, 0, 60}, {1, 0, 0}, 8, {-1, 0, 0}},
        {"turned box, side on", {1.5f, 0, 70}, {0, 0, -1}, 9.5f, {0, 0, 1}},
        {"turned box, past its end", {2.1f, 0, 70}, {0, 0, -1}, -1, {}},
    };
    for (const Case& c : cases) {
        RaycastHit hit;
        // The limit of 15 keeps a miss a miss: the ray that grazes past the ball at x = 1.01 also
        // clears the deer, but would go on to hit the log, which spans x from -2 to 2.
        bool got = Physics::Raycast(c.origin, c.direction, hit, 15);
        ASSERT_EQ(got, c.distance >= 0) << c.name;
        if (!got) continue;
        EXPECT_NEAR(hit.distance, c.distance, 1e-3f) << c.name;
        EXPECT_NEAR(Vec3::Distance(hit.normal, c.normal), 0, 1e-3f) << c.name;
    }
}

// Both boxes in front lie squarely on the ray, with faces at 1.5 and 3.5, so a hit on the one at
// 5.5 shows that hiding and disabling each take a collider out of queries.
TEST_F(PhysicsTest, RaysSkipHiddenAndDisabledColliders) {
    GameObject* hidden = Box("Hidden", {2, 0, 0});
    GameObject* off = Box("Off", {4, 0, 0});
    Box("Shown", {6, 0, 0});
    hidden->SetActive(false);
    off->GetComponent<Collider>()->enabled = false;
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {1, 0, 0}, hit));
    EXPECT_EQ(hit.collider->gameObject().name, "Shown");
}

// The boxes are made out of order along the ray, so a list in creation order would give C first.
// With a limit of 7, C drops out because its face is at 8.5, and Mist at 4.5 falls between A at
// 2.5 and B at 5.5.
TEST_F(PhysicsTest, RaycastAllListsEachHitNearestFirst) {
    Box("C", {9, 0, 0});
    Box("A", {3, 0, 0});
    Box("Mist", {5, 0, 0}, Vec3::one(), true);
    Box("B", {6, 0, 0});
    Box("Aside", {6, 5, 0});
    auto names = [](const std::vector<RaycastHit>& hits) {
        Events out;
        for (auto& h : hits) out.push_back(h.collider->gameObject().name);
        return out;
    };
    EXPECT_EQ(names(Physics::RaycastAll({0, 0, 0}, {1, 0, 0})), (Events{"A", "B", "C"}));
    EXPECT_EQ(names(Physics::RaycastAll({0, 0, 0}, {1, 0, 0}, 7, true)),
              (Events{"A", "Mist", "B"}));
}

// A zero direction cannot be normalized, and comparisons with NaN come out false, so such input
// has no meaningful nearest hit. The query has to return false with a log line, and the last check
// shows that a refusal leaves nothing behind that spoils the next ray.
TEST_F(PhysicsTest, BadRaysAreRefusedWithALogLine) {
    Box("Target", {5, 0, 0});
    RaycastHit hit;
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 0}, hit));
    EXPECT_TRUE(Log::Contains("raycast with a zero or invalid direction"));
    Log::Clear();
    EXPECT_FALSE(Physics::Raycast({NAN, 0, 0}, {1, 0, 0}, hit));
    EXPECT_TRUE(Log::Contains("raycast from an invalid origin"));
    EXPECT_TRUE(Physics::Raycast({0, 0, 0}, {1, 0, 0}, hit)) << "a good ray still works";
}

TEST_F(PhysicsTest, ABrokenColliderIsLeftOutAndReportedOnce) {
    GameObject* broken = Box("Broken", {NAN, 0, 0});
    Box("Zone", {0, 0, 0}, {4, 4, 4}, true);
    Box("Deer", {0, 0, 0});
    // Several steps, so that a report repeated on each frame would show up in the count.
    for (int i = 0; i < 3; ++i) Engine::Step(kDt);
    std::size_t reports = 0;
    for (const auto& line : Log::Lines())
        if (line.text.find("collider on Broken has an invalid position") != std::string::npos)
            ++reports;
    EXPECT_EQ(reports, 1u);
    // Just Zone and Deer. The third collider must not take the others down with it.
    EXPECT_EQ(Physics::pairCount(), 1u);
    broken->transform().SetPosition({0, 0, 0});
    Engine::Step(kDt);
    // With a valid position the collider joins in again: three boxes at one spot make three pairs.
    // The two solid ones count as a pair although neither has a body.
    EXPECT_EQ(Physics::pairCount(), 3u);
}

// Near's face is at 1.5, inside the radius of 1.6. The closest corner of Corner is (1.2, 1.2),
// about 1.7 away, so only a test of bounds against bounds would let it in. The result is not
// sorted by distance: Near comes before Mist, although the sphere's centre lies in Mist.
TEST_F(PhysicsTest, OverlapSphereFindsShapesItTouches) {
    Box("Near", {2, 0, 0});
    Box("Corner", {1.7f, 1.7f, 0});  // its bounds reach into the sphere, its corner does not
    Box("Mist", {0, 0, 0}, Vec3::one(), true);
    Box("Far", {10, 0, 0});
    auto names = [](const std::vector<Collider*>& found) {
        Events out;
        for (auto* c : found) out.push_back(c->gameObject().name);
        return out;
    };
    EXPECT_EQ(names(Physics::OverlapSphere({0, 0, 0}, 1.6f)), (Events{"Near"}));
    EXPECT_EQ(names(Physics::OverlapSphere({0, 0, 0}, 1.6f, true)), (Events{"Near", "Mist"}));
}

class TerrainRayTest : public PhysicsTest {
protected:
    // 100 m square from (-50, 2, -50); the ground rises 0.1 m per metre along x.
    Terrain* MakeSlope() {
        GameObject* g = GameObject::Create("Ground");
        g->transform().SetPosition({-50, 2, -50});
        auto* t = g->AddComponent<Terrain>();
        t->size = {100, 20, 100};
        // The function takes coordinates measured from the terrain's own corner, and the object's
        // height is added to its result. World x = 0 thus asks for x = 50, gets 5, and lies at
        // height 2 + 5 = 7.
        t->heightAt = [](float x, float) { return 0.1f * x; };
        return t;
    }
};

TEST_F(TerrainRayTest, RaysMeetTheGround) {
    struct Case {
        std::string name;
        Vec3 origin, direction;
        float distance;  // < 0 for a miss
    };
    Terrain* ground = MakeSlope();
    const float groundAt0 = 2 + 0.1f * 50;  // world height of the ground under x = 0
    // The slanting ray falls as fast as it moves along z, so dropping 13 m from 20 to 7 takes 13 *
    // sqrt(2), about 18.4 m. The one along the slope starts 10 m outside the terrain and must
    // still find it. Ground is met from above only: a ray rising from below it goes through.
    const std::vector<Case> cases = {
        {"straight down", {0, 50, 0}, {0, -1, 0}, 50 - groundAt0},
        {"along the slope", {-60, 10, 0}, {1, 0, 0}, 90},  // 2 + 0.1 (x + 50) = 10 at x = 30
        {"slanting down", {0, 20, 0}, {0, -1, 1}, (20 - groundAt0) * std::sqrt(2.0f)},
        {"up from underground", {0, 3, 0}, {0, 1, 0}, -1},
        {"going up", {0, 10, 0}, {0.2f, 1, 0}, -1},
        {"beside the terrain", {60, 50, 0}, {0, -1, 0}, -1},
    };
    for (const Case& c : cases) {
        RaycastHit hit;
        bool got = Physics::Raycast(c.origin, c.direction, hit);
        ASSERT_EQ(got, c.distance >= 0) << c.name;
        if (!got) continue;
        EXPECT_NEAR(hit.distance, c.distance, 0.01f) << c.name;
        // Ground has no Collider, so code that handles a hit has to allow for null here and use
        // transform() to learn what was struck.
        EXPECT_EQ(hit.collider, nullptr) << c.name;
        EXPECT_EQ(hit.transform(), &ground->transform()) << c.name;
        EXPECT_NEAR(hit.point.y, 2 + 0.1f * (hit.point.x + 50), 0.01f) << c.name;
        // Ground rising 0.1 per metre along x leans its normal back by the same amount, hence
        // (-0.1, 1, 0) brought to unit length.
        Vec3 slopeNormal = Vec3{-0.1f, 1, 0}.normalized();
        EXPECT_NEAR(Vec3::Distance(hit.normal, slopeNormal), 0, 1e-3f) << c.name;
    }
}

TEST_F(TerrainRayTest, ABoxOnTheGroundComesFirstAndHiddenGroundIsMissed) {
    Terrain* ground = MakeSlope();
    // Stands exactly on the ground, from y = 7 to y = 9, so a ray from 50 meets its top after 41 m
    // and the ground beneath it 2 m later.
    Box("Rock", {0, 8, 0}, {2, 2, 2});
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 50, 0}, {0, -1, 0}, hit));
    EXPECT_EQ(hit.collider->gameObject().name, "Rock");
    EXPECT_NEAR(hit.distance, 41, 1e-4f);
    auto all = Physics::RaycastAll({0, 50, 0}, {0, -1, 0});
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[1].transform(), &ground->transform());

    ground->gameObject().SetActive(false);
    ASSERT_TRUE(Physics::Raycast({0, 50, 0}, {0, -1, 0}, hit));
    // With the ground hidden the list shrinks to the rock alone, so the filter applies to terrain
    // as it does to colliders.
    EXPECT_EQ(Physics::RaycastAll({0, 50, 0}, {0, -1, 0}).size(), 1u);
}

TEST_F(TerrainRayTest, TheGroundUnderAPointIsTheFirstShownTerrainThere) {
    Terrain* slope = MakeSlope();
    GameObject* g = GameObject::Create("Meadow");  // overlaps the slope's east half
    g->transform().SetPosition({0, 0, -50});
    auto* meadow = g->AddComponent<Terrain>();
    // No height function is set, so this ground is flat at the height of its object, which is 0.
    meadow->size = {200, 10, 100};

    float h = 0;
    // The y of the point plays no part: from 99 as from 0, the slope at x = 10 is 2 + 0.1 * 60 =
    // 8. Both terrains lie here, and the slope wins because it was made first.
    ASSERT_TRUE(Physics::TerrainHeight({10, 99, 0}, h));
    EXPECT_NEAR(h, 8, 1e-4f);
    EXPECT_EQ(Physics::TerrainAt({10, 0, 0}), slope);
    EXPECT_EQ(Physics::TerrainAt({10, 0, 0}, meadow), meadow) << "a hint that holds the point";
    EXPECT_EQ(Physics::TerrainAt({-10, 0, 0}, meadow), slope) << "a hint that does not";
    EXPECT_EQ(Physics::TerrainAt({120, 0, 0}), meadow);
    ASSERT_TRUE(Physics::TerrainHeight({120, 99, 0}, h));
    EXPECT_EQ(h, 0);
    EXPECT_EQ(Physics::TerrainAt({260, 0, 0}), nullptr);
    EXPECT_FALSE(Physics::TerrainHeight({260, 0, 0}, h));

    slope->gameObject().SetActive(false);
    EXPECT_EQ(Physics::TerrainAt({10, 0, 0}, slope), meadow) << "a hidden hint is passed over";
}

// The grid must find exactly the pairs a test of every pair against every other finds.
TEST_F(PhysicsTest, GridFindsTheSamePairsAsTestingEveryPair) {
    // A fixed seed gives the same scene on each run with the same library. The draws come from one
    // sequence, so an extra draw anywhere changes everything that is placed after it.
    std::mt19937 rng(20240611u);
    auto uniform = [&](float lo, float hi) {
        return std::uniform_real_distribution<float>(lo, hi)(rng);
    };
    std::vector<Collider*> all;
    for (int i = 0; i < 1200; ++i) {
        GameObject* g = GameObject::Create("C" + std::to_string(i));
        // A braced list is evaluated from left to right, which keeps the order of the draws fixed.
        // The arguments of an ordinary call would not guarantee that.
        g->transform().SetPosition({uniform(-150, 150), uniform(-3, 3), uniform(-150, 150)});
        g->transform().SetEulerAngles({0, uniform(0, 360), 0});
        Collider* c = nullptr;
        switch (i % 4) {
            case 0:
            case 1: {
                auto* b = g->AddComponent<BoxCollider>();
                b->size = {uniform(0.5f, 8), uniform(0.5f, 4), uniform(0.5f, 8)};
                // A multiple k of 97 is a box when k % 4 is 0 or 1, which makes seven of these,
                // the last at i = 1164. They can be as wide as the scene and so cover far more
                // ground than the rest.
                if (i % 97 == 0) b->size = {uniform(80, 300), 2, uniform(80, 300)};  // huge
                c = b;
                break;
            }
            case 2: {
                auto* s = g->AddComponent<SphereCollider>();
                s->radius = uniform(0.3f, 5);
                c = s;
                break;
            }
            default: {
                auto* k = g->AddComponent<CapsuleCollider>();
                k->radius = uniform(0.3f, 2);
                k->height = uniform(1, 8);
                k->direction = i % 3;
                c = k;
            }
        }
        // Five shares no factor with the four of the switch above, so each kind of shape occurs
        // both as trigger and as solid.
        c->isTrigger = i % 5 == 0;
        all.push_back(c);
    }
    auto brute = [&] {
        // The bounds are taken once for each collider, since the loop below visits 1200 * 1199 / 2
        // = 719,400 pairs. Each pair is stored with the earlier collider first and the sets are
        // compared as they stand, so OverlappingPairs has to use that order too.
        std::vector<Bounds> box;
        for (Collider* c : all) box.push_back(c->bounds());
        std::set<std::pair<Collider*, Collider*>> out;
        for (std::size_t i = 0; i < all.size(); ++i)
            for (std::size_t j = i + 1; j < all.size(); ++j)
                if (box[i].Intersects(box[j]) && Physics::Overlaps(*all[i], *all[j]))
                    out.emplace(all[i], all[j]);
        return out;
    };
    // The first round meets colliders that are all new; the second finds a third of them moved and
    // the others where they were.
    for (int round = 0; round < 2; ++round) {
        Engine::Step(kDt);
        auto found = Physics::OverlappingPairs();
        std::set<std::pair<Collider*, Collider*>> grid(found.begin(), found.end());
        EXPECT_EQ(grid.size(), found.size()) << "round " << round << ": a pair came twice";
        auto expected = brute();
        // Guards the comparison below, which two empty sets would pass as well.
        EXPECT_GT(expected.size(), 100u) << "round " << round << ": the scene is too sparse";
        EXPECT_EQ(grid, expected) << "round " << round;
        EXPECT_EQ(Physics::pairCount(), expected.size()) << "round " << round;
        // Move a third of them and look again.
        for (std::size_t i = 0; i < all.size(); i += 3)
            all[i]->transform().Translate({uniform(-10, 10), 0, uniform(-10, 10)});
    }
}

// Colliders that stay as they were keep their shapes, cells and pairs from the step before; a
// change of any kind made in place (no move: a new size or centre, the trigger flag, switched
// off or hidden, a parent moving it) must still give exactly the pairs of testing every pair.
TEST_F(PhysicsTest, ChangesInPlaceGiveTheSamePairsAsTestingEveryPair) {
    std::mt19937 rng(4242u);
    auto uniform = [&](float lo, float hi) {
        return std::uniform_real_distribution<float>(lo, hi)(rng);
    };
    std::vector<GameObject*> parents;
    for (int i = 0; i < 6; ++i) {
        parents.push_back(GameObject::Create("P" + std::to_string(i)));
        parents.back()->transform().SetPosition({uniform(-60, 60), 0, uniform(-60, 60)});
    }
    std::vector<Collider*> all;
    for (int i = 0; i < 600; ++i) {
        GameObject* g = GameObject::Create("C" + std::to_string(i),
                                           i % 10 == 0 ? parents[i % parents.size()] : nullptr);
        // A local position, so a collider under a parent is scattered around that parent and moves
        // along when the parent does.
        g->transform().localPosition = {uniform(-80, 80), uniform(-2, 2), uniform(-80, 80)};
        Collider* c;
        if (i % 3 == 0) {
            auto* sphere = g->AddComponent<SphereCollider>();
            sphere->radius = uniform(0.5f, 4);
            c = sphere;
        } else {
            auto* box = g->AddComponent<BoxCollider>();
            box->size = {uniform(0.5f, 6), uniform(0.5f, 3), uniform(0.5f, 6)};
            if (i == 7) box->size = {150, 2, 150};  // larger than the grid takes
            c = box;
        }
        c->isTrigger = i % 4 == 0;
        all.push_back(c);
    }
    // Asks participating(), because in this test colliders get disabled or hidden and then must
    // not pair. It also skips the bounds check, so that stale bounds could not hide an overlap
    // from both sides of the comparison.
    auto brute = [&] {
        std::set<std::pair<Collider*, Collider*>> out;
        for (std::size_t i = 0; i < all.size(); ++i)
            for (std::size_t j = i + 1; j < all.size(); ++j) {
                Collider* a = all[i];
                Collider* b = all[j];
                if (a->participating() && b->participating() && Physics::Overlaps(*a, *b))
                    out.emplace(a, b);
            }
        return out;
    };
    for (int round = 0; round < 8; ++round) {
        Engine::Step(kDt);
        auto found = Physics::OverlappingPairs();
        std::set<std::pair<Collider*, Collider*>> pairs(found.begin(), found.end());
        EXPECT_EQ(pairs.size(), found.size()) << "round " << round << ": a pair came twice";
        EXPECT_EQ(pairs, brute()) << "round " << round;
        // Change about one in eight in place, each in one way.
        for (std::size_t i = round % 8; i < all.size(); i += 8) {
            // The stride of 8 from a start that shifts with the round touches 75 colliders each
            // time, and each collider in one round only. The kind of change goes round with i / 8:
            // in round 2, i = 10 gives (1 + 2) % 5 = 3 and is disabled, while i = 18 gives 4 and
            // is hidden.
            Collider* c = all[i];
            switch ((i / 8 + static_cast<std::size_t>(round)) % 5) {
                case 0:
                    // Whatever is not a box is taken for a sphere by the unchecked static_cast,
                    // here and in the next case. That holds only while the scene has just these
                    // two shapes; a third would need a branch of its own.
                    if (auto* box = dynamic_cast<BoxCollider*>(c))
                        box->size = {uniform(0.5f, 9), 2, uniform(0.5f, 9)};
                    else
                        static_cast<SphereCollider*>(c)->radius = uniform(0.5f, 6);
                    break;
                case 1:
                    if (auto* box = dynamic_cast<BoxCollider*>(c))
                        box->center = {uniform(-4, 4), 0, uniform(-4, 4)};
                    else
                        static_cast<SphereCollider*>(c)->center = {uniform(-4, 4), 0, 0};
                    break;
                case 2:
                    // Changes what an overlap raises but not whether it exists, so the expected
                    // pairs stay the same.
                    c->isTrigger = !c->isTrigger;
                    break;
                case 3:
                    c->enabled = !c->enabled;
                    break;
                default:
                    c->gameObject().SetActive(!c->gameObject().activeSelf());
            }
        }
        // The colliders below the parent move without any change to their own fields, so the step
        // can notice it only through the parents.
        parents[static_cast<std::size_t>(round) % parents.size()]->transform().Translate(
            {uniform(-8, 8), 0, uniform(-8, 8)});
    }
}

// Triggers spanning many grid cells are tested apart from the grid; the enters and exits they
// raise must still be exactly those that testing every pair gives, step after step.
TEST_F(PhysicsTest, HugeTriggersRaiseTheSameEventsAsTestingEveryPair) {
    std::mt19937 rng(77u);
    auto uniform = [&](float lo, float hi) {
        return std::uniform_real_distribution<float>(lo, hi)(rng);
    };
    std::vector<Collider*> all;
    // The first covers -200 to 200 on x and z and overlaps the other two, so there are pairs of
    // two huge triggers as well. The small boxes are scattered out to 260, which leaves room for
    // some beyond all three.
    const Vec3 hugeAt[] = {{0, 0, 0}, {-120, 0, 0}, {120, 0, 60}};
    const Vec3 hugeSize[] = {{400, 20, 400}, {150, 10, 300}, {180, 6, 120}};
    for (int i = 0; i < 3; ++i)
        all.push_back(Box("Huge" + std::to_string(i), hugeAt[i], hugeSize[i], true)
                          ->GetComponent<BoxCollider>());
    for (int i = 0; i < 400; ++i) {
        GameObject* g =
            Box("S" + std::to_string(i), {uniform(-260, 260), uniform(-8, 8), uniform(-260, 260)},
                {uniform(0.5f, 6), uniform(0.5f, 4), uniform(0.5f, 6)}, i % 7 == 0);
        g->transform().SetEulerAngles({0, uniform(0, 360), 0});
        all.push_back(g->GetComponent<BoxCollider>());
    }
    // The trigger pairs overlapping now, by testing every pair.
    auto brute = [&] {
        // Names in place of pointers, because they are compared with lines of text. Pairs of two
        // solid boxes are left out: nothing in this scene has a Rigidbody, so they raise no event.
        std::set<std::pair<std::string, std::string>> out;
        for (std::size_t i = 0; i < all.size(); ++i)
            for (std::size_t j = i + 1; j < all.size(); ++j)
                if ((all[i]->isTrigger || all[j]->isTrigger) &&
                    all[i]->bounds().Intersects(all[j]->bounds()) &&
                    Physics::Overlaps(*all[i], *all[j]))
                    out.emplace(all[i]->gameObject().name, all[j]->gameObject().name);
        return out;
    };
    // Empty at the start, so the first round expects an enter for each overlap of the scene as
    // built.
    std::set<std::pair<std::string, std::string>> before;
    for (int round = 0; round < 4; ++round) {
        Events got = StepEvents();
        auto after = brute();
        ASSERT_GT(after.size(), 300u) << "round " << round << ": too few pairs to tell";
        // The expected lines follow from the two sets alone: a pair only in the old one gives two
        // exits, one only in the new one gives two enters, and one in both must stay silent.
        Events expected;
        for (const auto& [a, b] : before)
            if (!after.count({a, b})) {
                expected.push_back(a + " exit " + b);
                expected.push_back(b + " exit " + a);
            }
        for (const auto& [a, b] : after)
            if (!before.count({a, b})) {
                expected.push_back(a + " enter " + b);
                expected.push_back(b + " enter " + a);
            }
        // Sorting makes this a check of which events came and how often, duplicates included, but
        // not of their order.
        std::sort(got.begin(), got.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(got, expected) << "round " << round;
        before = after;
        // Move the huge ones and a share of the small ones, some far out of every trigger.
        for (int i = 0; i < 3; ++i) all[i]->transform().Translate({uniform(-40, 40), 0, 0});
        // Starts at 3 to skip the huge triggers at the front of the list. Half of the small boxes
        // stay put, so their events come from the triggers moving over them.
        for (std::size_t i = 3; i < all.size(); i += 2)
            all[i]->transform().Translate({uniform(-90, 90), 0, uniform(-90, 90)});
    }
}

// Which Rigidbody a collider moves with is remembered between steps; every change of parents or
// bodies must still be seen by the next step. Two colliders sharing one body never pair.
TEST_F(PhysicsTest, BodyChangesAreSeenByTheNextStep) {
    struct Case {
        const char* name;
        std::function<void(GameObject& a, GameObject& b, GameObject& holder)> change;
        bool paired;  // after the change
    };
    // A and B overlap before and after each change, so the body they move with is what decides.
    // Some cases take a step halfway through, so that the earlier state has been remembered when
    // the last change comes.
    const std::vector<Case> cases = {
        {"both moved under an object with a body",
         [](GameObject& a, GameObject& b, GameObject& holder) {
             a.SetParent(&holder);
             b.SetParent(&holder);
         },
         false},
        {"a body added to their common parent",
         [](GameObject& a, GameObject& b, GameObject& holder) {
             GameObject* parent = GameObject::Create("Parent");
             a.SetParent(parent);
             b.SetParent(parent);
             (void)holder;
             parent->AddComponent<Rigidbody>();
         },
         false},
        {"the shared body destroyed",
         [](GameObject& a, GameObject& b, GameObject& holder) {
             a.SetParent(&holder);
             b.SetParent(&holder);
             // Lets the engine see both under the shared body first. Without this step the body
             // would go before its effect had been taken in, and an outdated answer could not show
             // up.
             Engine::Step(kDt);
             Destroy(holder.GetComponent<Rigidbody>());
         },
         true},
        {"one moved away from the body again",
         [](GameObject& a, GameObject& b, GameObject& holder) {
             a.SetParent(&holder);
             b.SetParent(&holder);
             Engine::Step(kDt);
             b.SetParent(nullptr);
         },
         true},
        {"a deep chain whose top gains the body",
         [](GameObject& a, GameObject& b, GameObject& holder) {
             GameObject* top = GameObject::Create("Top");
             GameObject* at = top;
             // Nine links below the top put the body ten parents above A and B, so the search has
             // to go the whole way up and notice a change far from the colliders.
             for (int i = 0; i < 9; ++i) at = GameObject::Create("Link", at);
             a.SetParent(at);
             b.SetParent(at);
             Engine::Step(kDt);
             (void)holder;
             top->AddComponent<Rigidbody>();
         },
         false},
    };
    for (const Case& c : cases) {
        SetUp();  // each case in a world of its own
        GameObject* a = Box("A", {0, 0, 0});
        GameObject* b = Box("B", {0.5f, 0, 0});
        GameObject* holder = GameObject::Create("Holder");
        // Has a body but no collider, so it forms no pair itself and the count of 1 below is A
        // with B.
        holder->AddComponent<Rigidbody>();
        Engine::Step(kDt);
        ASSERT_EQ(Physics::pairCount(), 1u) << c.name;
        c.change(*a, *b, *holder);
        // Two steps, because a destroyed component is removed at the end of the first and only the
        // second runs without it.
        Engine::Step(kDt);
        Engine::Step(kDt);
        EXPECT_EQ(Physics::pairCount(), c.paired ? 1u : 0u) << c.name;
    }
}

// A collider whose parent gains a Rigidbody turns a plain overlap into a contact, and both sides
// hear of it on the next step.
TEST_F(PhysicsTest, AParentGainingABodyStartsAContact) {
    GameObject* a = Box("A", {0, 0, 0});
    Box("B", {0.5f, 0, 0});
    GameObject* parent = GameObject::Create("Parent");
    a->SetParent(parent);
    // Silent although the two overlap already: without a body the pair exists but is not a
    // contact. The later hit thus has to come from a pair that was known before, not from a new
    // overlap.
    EXPECT_EQ(StepEvents(), Events{});
    parent->AddComponent<Rigidbody>();
    Events got = StepEvents();
    // Sorted, so that the check is that both sides hear of it once, in whichever order.
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, (Events{"A hit B", "B hit A"}));
}

}  // namespace
}  // namespace engine

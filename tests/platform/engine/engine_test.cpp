// Objects, components, the frame order, destruction and references.
#include "platform/engine/engine.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/engine/world.h"

using namespace engine;

namespace {

// Shared by the tests and the recorders, which have no link to the fixture. SetUp empties it so
// that steps from an earlier test do not count in the next.
std::vector<std::string> journal;

class EngineTest : public ::testing::Test {
protected:
    // The world the objects live in; emplacing it in SetUp gives every test a new one.
    std::optional<engine::World> world_;

    void SetUp() override {
        world_.emplace();
        Log::SetEcho(false);
        journal.clear();
    }
};

// Writes every step it gets to the journal.
class Recorder : public Component {
public:
    // Prefix of this recorder's entries, needed to tell several recorders apart in one journal.
    std::string id = "r";
    void Awake() override { journal.push_back(id + ".Awake"); }
    void OnEnable() override { journal.push_back(id + ".OnEnable"); }
    void Start() override {
        journal.push_back(id + ".Start");
        // The flag is read here only, so it has to be set before the first frame in which the
        // object is shown.
        if (startRoutine) StartCoroutine(Ticks());
    }
    void Update() override { journal.push_back(id + ".Update"); }
    void OnDisable() override { journal.push_back(id + ".OnDisable"); }
    void OnDestroy() override { journal.push_back(id + ".OnDestroy"); }
    // Waits before it writes, so it adds nothing in the frame that starts it and one entry in each
    // later frame. It has no end of its own and stops with its component.
    Routine Ticks() {
        for (;;) {
            co_await NextFrame();
            journal.push_back(id + ".routine");
        }
    }
    bool startRoutine = false;
};

TEST_F(EngineTest, FrameOrderOfOneFrame) {
    auto* go = GameObject::Create("A");
    auto* r = go->AddComponent<Recorder>();
    r->startRoutine = true;
    // The delay of 0.01 s is shorter than the 1/60 s frame, so the call falls due in the very
    // first step, after Update.
    r->Invoke(
        "late", [] { journal.push_back("invoke"); }, 0.01f);
    // Posted last but run first: input is handled before the creation steps of the frame.
    Engine::PostInput([] { journal.push_back("input"); });
    EXPECT_TRUE(journal.empty()) << "creation waits for the flush or the next frame";

    Engine::Step(1.0f / 60);
    EXPECT_EQ(journal, (std::vector<std::string>{"input", "r.Awake", "r.OnEnable", "r.Start",
                                                 "r.Update", "invoke"}));
    journal.clear();
    // Only marks the object. In the next step it still gets its Update and its routine, and is
    // taken down at the end.
    Destroy(go);
    Engine::Step(1.0f / 60);
    EXPECT_EQ(journal,
              (std::vector<std::string>{"r.Update", "r.routine", "r.OnDisable", "r.OnDestroy"}));
}

TEST_F(EngineTest, UpdatesRunInCreationOrder) {
    // Names out of alphabetical order, so that sorting by name could not pass for creation order.
    for (auto name : {"c", "a", "b"}) GameObject::Create(name)->AddComponent<Recorder>()->id = name;
    Engine::Step(0.1f);
    // Drops the creation steps and first updates; only the plain second frame is compared.
    journal.clear();
    Engine::Step(0.1f);
    EXPECT_EQ(journal, (std::vector<std::string>{"c.Update", "a.Update", "b.Update"}));
}

TEST_F(EngineTest, HiddenObjectAwakesAndStartsWhenFirstShown) {
    auto* panel = GameObject::Create("Panel");
    auto* child = GameObject::Create("Bar", panel);
    child->AddComponent<Recorder>()->id = "bar";
    panel->SetActive(false);
    Engine::FlushAwake();
    Engine::Step(0.1f);
    EXPECT_TRUE(journal.empty());

    // Awake and OnEnable run inside this call, while Start waits for the next frame and comes just
    // before the first Update.
    panel->SetActive(true);
    EXPECT_EQ(journal, (std::vector<std::string>{"bar.Awake", "bar.OnEnable"}));
    Engine::Step(0.1f);
    EXPECT_EQ(journal,
              (std::vector<std::string>{"bar.Awake", "bar.OnEnable", "bar.Start", "bar.Update"}));
    EXPECT_TRUE(child->activeInHierarchy());
}

TEST_F(EngineTest, DisabledComponentGetsNoUpdate) {
    auto* r = GameObject::Create("A")->AddComponent<Recorder>();
    Engine::Step(0.1f);
    journal.clear();
    // The journal stays wholly empty afterwards, so setting the flag stops Update without bringing
    // an OnDisable in that frame.
    r->enabled = false;
    Engine::Step(0.1f);
    EXPECT_TRUE(journal.empty());
}

TEST_F(EngineTest, DestroyIsDeferredToTheEndOfTheFrame) {
    // Destroys its victim from within Update and looks at it straight away, which a check made
    // between frames could not do.
    struct Killer : Component {
        GameObject* victim = nullptr;
        bool sawAliveAfterDestroy = false;
        void Update() override {
            if (!victim) return;
            Destroy(victim);
            sawAliveAfterDestroy = victim->alive() && victim->GetComponent<Recorder>() != nullptr;
            // Forgotten at once: the object is freed at the end of this frame and a later Update
            // must not reach it.
            victim = nullptr;
        }
    };
    // Created before the killer, so its Update comes earlier in the frame than the Destroy call.
    auto* victim = GameObject::Create("Victim");
    victim->AddComponent<Recorder>()->id = "v";
    auto* killer = GameObject::Create("Killer")->AddComponent<Killer>();
    Engine::Step(0.1f);
    journal.clear();
    killer->victim = victim;
    Ref<GameObject> ref(victim);
    Engine::Step(0.1f);
    EXPECT_TRUE(killer->sawAliveAfterDestroy);
    EXPECT_FALSE(ref) << "gone at the end of the frame";
    // The victim still ran its Update in the frame it was destroyed.
    EXPECT_EQ(journal, (std::vector<std::string>{"v.Update", "v.OnDisable", "v.OnDestroy"}));
}

TEST_F(EngineTest, ReferencesToDestroyedObjectsReadAsEmpty) {
    auto* parent = GameObject::Create("Parent");
    auto* child = GameObject::Create("Child", parent);
    auto* comp = child->AddComponent<Recorder>();
    Ref<GameObject> parentRef(parent), childRef(child);
    Ref<Recorder> compRef(comp);
    // A reference to a derived component converts to one of its base, and must empty together with
    // the original.
    Ref<Component> baseRef = compRef;
    Ref<Recorder> never;
    EXPECT_TRUE(parentRef && childRef && compRef && baseRef);
    EXPECT_FALSE(never);

    Destroy(parent);
    Engine::Step(0.1f);
    EXPECT_FALSE(parentRef);
    EXPECT_FALSE(childRef) << "children go with their parent";
    EXPECT_FALSE(compRef);
    EXPECT_FALSE(baseRef);
    EXPECT_EQ(compRef.get(), nullptr);
    // Destroying the parent alone has emptied the world, so no child is left behind without an
    // owner.
    EXPECT_EQ(Engine::ObjectCount(), 0u);
}

TEST_F(EngineTest, DestroyAfterDelayUsesScaledTime) {
    auto* go = GameObject::Create("A");
    Ref<GameObject> ref(go);
    Destroy(go, 1.0f);
    Time::SetTimeScale(0);
    // 12 s of frames, far beyond the 1 s delay, but at scale 0 none of it counts.
    for (int i = 0; i < 120; ++i) Engine::Step(0.1f);
    EXPECT_TRUE(ref) << "a frozen clock holds the delayed destroy";
    Time::SetTimeScale(1);
    // 0.9 s of scaled time, just short of the delay.
    for (int i = 0; i < 9; ++i) Engine::Step(0.1f);
    EXPECT_TRUE(ref);
    Engine::Step(0.1f);
    // An eleventh step, so that rounding in ten sums of 0.1 does not decide the result.
    Engine::Step(0.1f);
    EXPECT_FALSE(ref);
}

TEST_F(EngineTest, DestroyingAComponentLeavesItsObject) {
    auto* go = GameObject::Create("A");
    auto* r = go->AddComponent<Recorder>();
    Ref<Recorder> ref(r);
    Engine::Step(0.1f);
    // Given a component, Destroy removes just that; the object stays alive and usable.
    Destroy(r);
    Engine::Step(0.1f);
    EXPECT_FALSE(ref);
    EXPECT_EQ(go->GetComponent<Recorder>(), nullptr);
    EXPECT_TRUE(go->alive());
}

TEST_F(EngineTest, FindByTagAndKindSeesOnlyActiveObjects) {
    auto* a = GameObject::Create("A");
    a->tag = "Enemy";
    auto* b = GameObject::Create("B");
    b->tag = "Enemy";
    b->AddComponent<Recorder>()->id = "b";
    auto* hiddenParent = GameObject::Create("H");
    auto* c = GameObject::Create("C", hiddenParent);
    c->tag = "Enemy";
    c->AddComponent<Recorder>()->id = "c";
    // "C" is still active in itself, but a hidden parent takes it out of every search.
    hiddenParent->SetActive(false);

    EXPECT_EQ(FindGameObjectsWithTag("Enemy"), (std::vector<GameObject*>{a, b}));
    EXPECT_EQ(FindWithTag("enemy"), nullptr) << "tags compare exactly";
    ASSERT_NE(FindObjectOfType<Recorder>(), nullptr);
    EXPECT_EQ(FindObjectOfType<Recorder>()->id, "b");
    EXPECT_EQ(FindObjectsOfType<Recorder>().size(), 1u);
    hiddenParent->SetActive(true);
    // Searches look at the present state, so the component is found again without a frame in
    // between.
    EXPECT_EQ(FindObjectsOfType<Recorder>().size(), 2u);
}

TEST_F(EngineTest, ChildrenByIndexAndPath) {
    auto* root = GameObject::Create("Root");
    auto* a = GameObject::Create("A", root);
    auto* b = GameObject::Create("B", root);
    auto* leaf = GameObject::Create("Leaf", b);
    EXPECT_EQ(root->childCount(), 2u);
    EXPECT_EQ(root->GetChild(0), a);
    EXPECT_EQ(root->GetChild(1), b);
    // An index past the end gives null, so callers can probe without checking the count.
    EXPECT_EQ(root->GetChild(2), nullptr);
    // The search path is relative to the object it is called on, whereas Path() starts with the
    // topmost name.
    EXPECT_EQ(root->FindChild("B/Leaf"), leaf);
    EXPECT_EQ(root->FindChild("B/None"), nullptr);
    EXPECT_EQ(leaf->Path(), "Root/B/Leaf");
}

TEST_F(EngineTest, TransformFollowsItsParent) {
    auto* root = GameObject::Create("Root");
    root->transform().SetPosition({10, 0, 0});
    root->transform().SetEulerAngles({0, 90, 0});
    auto* child = GameObject::Create("Child", root);
    child->transform().localPosition = {0, 0, 1};
    // A yaw of 90 degrees turns the child's local +z towards world +x, so (0, 0, 1) becomes (1, 0,
    // 0) and the parent's 10 makes it 11.
    Vec3 p = child->transform().position();
    EXPECT_NEAR(p.x, 11, 1e-4);
    EXPECT_NEAR(p.z, 0, 1e-4);
    // Takes a world position, which must be turned back through the parent's rotation and offset
    // to read the same again.
    child->transform().SetPosition({10, 5, 2});
    EXPECT_NEAR(child->transform().position().y, 5, 1e-4);
    EXPECT_NEAR(child->transform().position().z, 2, 1e-4);
    // The child has no rotation of its own, so its world yaw is that of the parent.
    EXPECT_NEAR(child->transform().eulerAngles().y, 90, 1e-3);
}

TEST_F(EngineTest, EulerAnglesRoundTrip) {
    struct Case {
        Vec3 euler;
    };
    // The 350 case requires angles to come back in the 0 to 360 range and not as -10.
    for (auto [e] : {Case{{0, 0, 0}}, Case{{0, 90, 0}}, Case{{30, 45, 0}}, Case{{10, 200, 20}},
                     Case{{350, 10, 5}}}) {
        Vec3 back = Quat::Euler(e).eulerAngles();
        // Converts the result once more, to show that the angles settle and do not drift with each
        // round trip.
        Vec3 again = Quat::Euler(back).eulerAngles();
        EXPECT_NEAR(back.x, e.x, 1e-2) << e.x << "," << e.y << "," << e.z;
        EXPECT_NEAR(back.y, e.y, 1e-2) << e.x << "," << e.y << "," << e.z;
        EXPECT_NEAR(back.z, e.z, 1e-2) << e.x << "," << e.y << "," << e.z;
        EXPECT_NEAR(again.y, back.y, 1e-2);
    }
}

TEST_F(EngineTest, TemplatesBuildATreeAtAPositionAndRotation) {
    // The function builds the whole tree and returns its root, to which Instantiate then applies
    // the position and rotation.
    Template deer{"deer", [] {
                      auto* root = GameObject::Create("Deer");
                      root->tag = "Enemy";
                      GameObject::Create("Head", root)->tag = "hit_head";
                      root->AddComponent<Recorder>()->id = "deer";
                      return root;
                  }};
    GameObject* a = Instantiate(deer, {1, 2, 3}, Vec3{0, 90, 0});
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->transform().position(), (Vec3{1, 2, 3}));
    EXPECT_NEAR(a->transform().eulerAngles().y, 90, 1e-3);
    EXPECT_EQ(a->FindChild("Head")->tag, "hit_head");
    // No flush or step has run here, unlike with objects made directly by GameObject::Create,
    // whose creation steps wait.
    EXPECT_EQ(journal, (std::vector<std::string>{"deer.Awake", "deer.OnEnable"}))
        << "a template's copy runs its creation step when placed";

    // A template without a build function yields null and a log line, so callers have to check the
    // result.
    EXPECT_EQ(Instantiate(Template{}, {}, Vec3{}), nullptr);
    EXPECT_TRUE(Log::Contains("template"));
}

TEST_F(EngineTest, FrameEndHookSeesTheFinishedFrameAndOutlivesReset) {
    std::vector<std::string> seen;
    GameObject* doomed = GameObject::Create("Doomed");
    Engine::SetFrameEndHook([&] {
        // Notes the frame number, and whether the object can still be found at that point in the
        // frame.
        seen.push_back(std::to_string(Time::frameCount()) +
                       (FindObjectNamed("Doomed") ? " doomed" : ""));
    });
    Engine::Step(0.1f);
    Destroy(doomed);
    Engine::Step(0.1f);
    Engine::Reset();
    Engine::Step(0.1f);
    // The object is seen in frame 1 and already gone when the hook runs in frame 2. Reset starts
    // the frame count over, hence the second 1.
    EXPECT_EQ(seen, (std::vector<std::string>{"1 doomed", "2", "1"}))
        << "the hook runs after the frame's destroys and survives Reset";
    // The hook refers to the local `seen` and outlives a reset, so it must be removed before this
    // test returns.
    Engine::SetFrameEndHook({});
    Engine::Step(0.1f);
    EXPECT_EQ(seen.size(), 3u);
}

}  // namespace

namespace {

// Counts its updates and the scaled time its routine has waited through.
class Ticker : public Component {
public:
    int updates = 0;
    int wakes = 0;
    void Start() override { StartCoroutine(Wake()); }
    void Update() override { ++updates; }
    // Gains one wake for each 0.5 s of scaled time, while Update counts frames whatever the scale.
    Routine Wake() {
        for (;;) {
            co_await WaitForSeconds(0.5f);
            ++wakes;
        }
    }
};

TEST_F(EngineTest, HeldGameTimeStandsStillAndKeepsTheTimeScale) {
    auto* ticker = GameObject::Create("Ticker")->AddComponent<Ticker>();
    Engine::FlushAwake();
    Time::SetTimeScale(0.5f);  // bullet time, say
    // 70 frames of 1/60 s at half speed are about 0.58 s of game time: past the first wake at 0.5
    // s and well before the second.
    for (int i = 0; i < 70; ++i) Engine::Step(1.0f / 60);
    EXPECT_EQ(ticker->wakes, 1);

    struct Case {
        const char* name;
        std::vector<const char*> hold, release;
        bool held;
    };
    // Holds go by name and are not counted, so one release undoes two holds under the same name.
    // Time stands still while at least one name is left, and releasing an unknown name changes
    // nothing.
    const Case cases[] = {
        {"one holder", {"advert"}, {}, true},
        {"held twice under one name, released once", {"advert", "advert"}, {"advert"}, false},
        {"two holders, one released", {"advert", "card"}, {"card"}, true},
        {"released by a name that never held", {"advert"}, {"card"}, true},
    };
    for (const Case& c : cases) {
        for (const char* h : c.hold) Engine::HoldGameTime(h, true);
        for (const char* r : c.release) Engine::HoldGameTime(r, false);
        EXPECT_EQ(Engine::GameTimeHeld(), c.held) << c.name;
        // Taken after the holds are in place, so the 120 frames below are measured from the moment
        // time stopped.
        const double at = Time::time();
        const int updates = ticker->updates, wakes = ticker->wakes;
        for (int i = 0; i < 120; ++i) Engine::Step(1.0f / 60);
        EXPECT_EQ(ticker->updates, updates + 120) << c.name << ": frames go on";
        if (c.held) {
            EXPECT_EQ(Time::time(), at) << c.name;
            EXPECT_EQ(Time::deltaTime(), 0) << c.name;
            EXPECT_EQ(ticker->wakes, wakes) << c.name << ": waits on game time wait";
        } else {
            EXPECT_GT(Time::time(), at) << c.name;
        }
        EXPECT_FLOAT_EQ(Time::timeScale(), 0.5f) << c.name << ": the game's scale is kept";
        // Both names are let go whichever the case used, so that no hold carries over into the
        // next one.
        Engine::HoldGameTime("advert", false);
        Engine::HoldGameTime("card", false);
    }
    EXPECT_FALSE(Engine::GameTimeHeld());
    // Released, game time goes on from where it stood.
    const double at = Time::time();
    Engine::Step(0.1f);
    // A 0.1 s frame at the kept scale of 0.5 moves game time by 0.05, with no jump to make up for
    // the held frames.
    EXPECT_NEAR(Time::time() - at, 0.05, 1e-6);

    Engine::HoldGameTime("advert", true);
    Engine::Reset();
    EXPECT_FALSE(Engine::GameTimeHeld()) << "a reset lets go of every hold";
}

}  // namespace

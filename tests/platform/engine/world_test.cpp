// The world value: which world is current, its per-world values, the order in which it ends,
// and two worlds made one after the other that share nothing.
#include "platform/engine/world.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/audio.h"
#include "platform/engine/camera.h"
#include "platform/engine/engine.h"
#include "platform/engine/link_opener.h"
#include "platform/engine/log.h"
#include "platform/engine/physics.h"
#include "platform/engine/renderer.h"
#include "platform/engine/screen.h"
#include "platform/engine/terrain.h"
#include "platform/engine/ui.h"

namespace {

using namespace engine;

// What happened as worlds ended, in order.
std::vector<std::string> journal;

// Starts at 0 by its default, so a world that makes its own Counter reads 0 whatever number
// another world's Counter holds.
struct Counter {
    int value = 0;
};

// A world value that writes down when it goes.
struct Noted {
    // The default name would appear in the journal as "value destroyed" if a Noted were made
    // without being renamed.
    std::string name = "value";
    ~Noted() { journal.push_back(name + " destroyed"); }
};

// Writes down its destruction step, and which world was current then.
class Ending : public Component {
public:
    World* expected = nullptr;
    void OnDestroy() override {
        // The world is compared by address, so the line reads "in its world" just when the
        // object's own world is current during the call.
        journal.push_back(gameObject().name + " ends" +
                          (&World::Current() == expected ? " in its world" : " elsewhere"));
        // Get makes a value that is absent, so a Noted destroyed ahead of the objects would be
        // made afresh here and its extra lines would upset the journal's expected order.
        World::Current().Get<Noted>();  // still there while objects end
    }
};

class Sleeper : public Component {
public:
    // The wait is far longer than the two 0.1 steps that follow its start, so the routine is still
    // pending when its world ends.
    Routine Nap() { co_await WaitForSeconds(100); }
};

TEST(World, TheNewestWorldIsCurrentUntilItGoes) {
    World& outer = World::Current();  // the test's own
    {
        World first;
        EXPECT_EQ(&World::Current(), &first);
        {
            World second;
            EXPECT_EQ(&World::Current(), &second);
        }
        EXPECT_EQ(&World::Current(), &first);
    }
    EXPECT_EQ(&World::Current(), &outer);

    // Destroyed out of turn: the newer one stays current and later falls back past it.
    std::optional<World> older, newer;
    // Holding the worlds in optionals lets the test end the older one first, an order that nested
    // blocks cannot produce.
    older.emplace();
    newer.emplace();
    // The address is taken while the newer world exists and is compared after the older one has
    // gone.
    World* const newest = &*newer;
    older.reset();
    EXPECT_EQ(&World::Current(), newest);
    newer.reset();
    // The older world was current when the newer one was made, but it has ended since, so the
    // fallback has to reach the outer world.
    EXPECT_EQ(&World::Current(), &outer);
}

TEST(World, EachWorldMakesItsOwnValuesOnFirstUse) {
    World& outer = World::Current();
    // This look must come before the first Get, which makes the value; after it Find would no
    // longer return null.
    EXPECT_EQ(outer.Find<Counter>(), nullptr) << "nothing is made by looking";
    outer.Get<Counter>().value = 3;
    EXPECT_EQ(&outer.Get<Counter>(), outer.Find<Counter>()) << "one value per world";
    {
        World inner;
        EXPECT_EQ(inner.Find<Counter>(), nullptr);
        EXPECT_EQ(inner.Get<Counter>().value, 0);
        // Inner's Counter goes from 0 to 8 and ends with the block, while outer's still reads 3.
        inner.Get<Counter>().value = 8;
    }
    EXPECT_EQ(outer.Get<Counter>().value, 3);
}

TEST(World, EndingDestroysEveryObjectInItsWorldThenItsValuesNewestFirst) {
    // The journal is shared by the whole program, so lines left by worlds that ended earlier are
    // dropped first.
    journal.clear();
    {
        World world;
        Log::SetEcho(false);
        // Made before Newer, so it has to be the last to go.
        world.Get<Noted>().name = "older value";
        for (const char* name : {"Kept", "Plain"}) {
            GameObject* g = GameObject::Create(name);
            g->AddComponent<Ending>()->expected = &world;
            // Only "Kept" is marked to outlive scene loads; it must still end together with its
            // world.
            if (std::string(name) == "Kept") DontDestroyOnLoad(g);
        }
        // A separate type gets a value of its own beside Noted. It inherits Noted's destructor,
        // which writes the name set here, giving "newer value destroyed".
        struct Newer : Noted {
            Newer() { name = "newer value"; }
        };
        world.Get<Newer>();
        Engine::Step(0.1f);
    }
    // Compared after the block because the world ends at its closing brace, and that is what fills
    // the journal.
    EXPECT_EQ(journal,
              (std::vector<std::string>{"Kept ends in its world", "Plain ends in its world",
                                        "newer value destroyed", "older value destroyed"}));
}

// Everything a world holds stays in it: objects and their registries, scenes, queues, clocks,
// random numbers, the log, sounds, links, frame services and the screen setting.
TEST(World, ASecondWorldSeesNothingOfTheFirst) {
    // Lives outside both worlds, so a service that leaked into the second one would raise the
    // count past 2.
    int serviceRuns = 0;
    float firstDraw = 0;
    {
        World first;
        Log::SetEcho(false);
        // The scene's function creates FieldRoot, the name that the second world later searches
        // for and must not find.
        SceneManager::SetBuildList({{0, "Field", [] { GameObject::Create("FieldRoot"); }}});
        SceneManager::LoadScene(0);
        Engine::ApplySceneLoadNow();
        GameObject* rig = GameObject::Create("Rig");
        rig->tag = "MainCamera";
        rig->AddComponent<Camera>();
        rig->AddComponent<Image>();
        rig->AddComponent<MeshRenderer>();
        rig->AddComponent<SceneLook>();
        rig->AddComponent<Terrain>()->size = {10, 1, 10};
        rig->AddComponent<BoxCollider>();
        // With the collider on Rig this makes the one pair asserted below.
        GameObject::Create("Other")->AddComponent<BoxCollider>();
        rig->AddComponent<Sleeper>();
        rig->AddComponent<AudioSource>()->clip = MakeClip("shot");
        Engine::AddFrameService("count", [&serviceRuns](float) { ++serviceRuns; });
        Engine::FlushAwake();
        rig->GetComponent<Sleeper>()->StartCoroutine(rig->GetComponent<Sleeper>()->Nap());
        rig->GetComponent<AudioSource>()->Play();
        LinkOpener::Open("https://deerhunt.example/store");
        Screen::SetSleepTimeout(Screen::NeverSleep);
        Time::SetTimeScale(0.5f);
        // Seed 9 and one draw move this world's generator away from the state a new world is
        // expected to have.
        Random::InitState(9);
        Random::value();
        Engine::Step(0.1f);
        Engine::Step(0.1f);
        // These four checks make sure the first world really holds something; otherwise the zeros
        // and nulls expected later would prove nothing.
        ASSERT_EQ(serviceRuns, 2);
        ASSERT_EQ(Physics::pairCount(), 1u);
        ASSERT_NE(Camera::main(), nullptr);
        ASSERT_GT(Engine::PendingRoutineWaits(), 0u);
        Log::Debug("from the first world");
    }
    {
        // The first world has gone, so this seeds the outer world's generator. The second world is
        // never seeded by the test and must still give the same first number.
        Random::InitState(12345u);
        firstDraw = Random::value();  // what a fresh generator draws first
    }

    World second;
    EXPECT_EQ(Engine::ObjectCount(), 0u);
    EXPECT_EQ(Engine::ComponentCount(), 0u);
    EXPECT_EQ(Engine::PendingRoutineWaits(), 0u);
    EXPECT_TRUE(SceneManager::BuildList().empty());
    EXPECT_FALSE(SceneManager::GetActiveScene().IsValid());
    EXPECT_EQ(FindObjectNamed("FieldRoot"), nullptr);
    EXPECT_EQ(Camera::main(), nullptr);
    EXPECT_TRUE(Camera::allCameras().empty());
    EXPECT_TRUE(Widget::all().empty());
    EXPECT_TRUE(MeshRenderer::all().empty());
    EXPECT_EQ(SceneLook::active(), nullptr);
    EXPECT_TRUE(Terrain::activeTerrains().empty());
    EXPECT_EQ(Physics::pairCount(), 0u);
    // The clock is read before any step in this world; the single step at the end then takes the
    // frame count from 0 to 1.
    EXPECT_EQ(Time::frameCount(), 0);
    EXPECT_EQ(Time::time(), 0);
    EXPECT_EQ(Time::realtimeSinceStartup(), 0);
    EXPECT_EQ(Time::timeScale(), 1);
    EXPECT_EQ(Random::seed(), 12345u);
    EXPECT_EQ(Random::value(), firstDraw);
    EXPECT_EQ(Log::Count(), 0u);
    EXPECT_FALSE(Log::Contains("from the first world"));
    EXPECT_TRUE(Audio::Played().empty());
    EXPECT_TRUE(LinkOpener::Opened().empty());
    EXPECT_EQ(Screen::sleepTimeout(), Screen::SystemSetting);
    Engine::Step(0.1f);
    EXPECT_EQ(serviceRuns, 2) << "the first world's frame service stays there";
    EXPECT_EQ(Time::frameCount(), 1);
}

}  // namespace

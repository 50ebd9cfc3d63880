// Scenes: loading by index and name, kept objects, background loads, and a replay hash.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <optional>

#include "platform/engine/engine.h"
#include "platform/engine/world.h"

using namespace engine;

namespace {

// Its counter is static, so it outlives each world and is shared by the tests; SetUp has to put it
// back to 0.
struct Marker : Component {
    static inline int destroyed = 0;
    void OnDestroy() override { ++destroyed; }
};

class SceneTest : public ::testing::Test {
protected:
    // Optional, so that SetUp can build the world in place when a test begins instead of when the
    // fixture is constructed.
    std::optional<engine::World> world_;

    void SetUp() override {
        world_.emplace();
        Log::SetEcho(false);
        Marker::destroyed = 0;
        // Each builder makes one root with a distinct name and a Marker. The root names then show
        // which scene is in place, and the Marker count shows what has been torn down.
        SceneManager::SetBuildList({
            {0, "First", [] { GameObject::Create("FirstRoot")->AddComponent<Marker>(); }},
            {1, "Second", [] { GameObject::Create("SecondRoot")->AddComponent<Marker>(); }},
        });
    }
    // Copies the names out, so a result stays usable after the roots themselves are destroyed.
    static std::vector<std::string> RootNames() {
        std::vector<std::string> out;
        for (auto* g : Engine::Roots()) out.push_back(g->name);
        return out;
    }
};

TEST_F(SceneTest, LoadSwitchesAtTheEndOfTheFrame) {
    // Loading only files a request here; the switch happens inside Step, which is why the root
    // list is still empty on the next line.
    SceneManager::LoadScene("First");
    EXPECT_TRUE(RootNames().empty()) << "nothing until the frame ends";
    Engine::Step(0.1f);
    EXPECT_EQ(RootNames(), (std::vector<std::string>{"FirstRoot"}));
    EXPECT_EQ(SceneManager::GetActiveScene().name, "First");
    EXPECT_EQ(SceneManager::GetActiveScene().buildIndex, 0);

    SceneManager::LoadScene(1);
    // Carries out the pending load at once, without running a frame.
    Engine::ApplySceneLoadNow();
    EXPECT_EQ(RootNames(), (std::vector<std::string>{"SecondRoot"}));
    // Only FirstRoot's Marker has gone: it was destroyed by the switch, while SecondRoot's is
    // still alive.
    EXPECT_EQ(Marker::destroyed, 1);
}

TEST_F(SceneTest, ASceneChangeKeepsOnlyKeptObjects) {
    SceneManager::LoadScene(0);
    Engine::ApplySceneLoadNow();
    auto* kept = GameObject::Create("Kept");
    GameObject::Create("KeptChild", kept)->AddComponent<Marker>();
    // Marks the parent alone; KeptChild must survive through its parent.
    DontDestroyOnLoad(kept);
    GameObject::Create("Loose");
    SceneManager::LoadScene(1);
    Engine::Step(0.1f);
    // Kept is older than SecondRoot and so comes first. FirstRoot and Loose were not marked and
    // are gone.
    EXPECT_EQ(RootNames(), (std::vector<std::string>{"Kept", "SecondRoot"}));
    ASSERT_NE(kept->FindChild("KeptChild"), nullptr);
    // A child made later under a kept object is kept too.
    GameObject::Create("Later", kept);
    SceneManager::LoadScene(0);
    Engine::Step(0.1f);
    // Reading through the raw pointer again relies on Kept having survived this second switch as
    // well.
    EXPECT_NE(kept->FindChild("Later"), nullptr);
}

TEST_F(SceneTest, UnknownScenesAreLoggedAndIgnored) {
    SceneManager::LoadScene(0);
    Engine::ApplySceneLoadNow();
    // The build list holds only 0 and 1. The plain loads report a bad index or name through the
    // log, while the background load also answers with a null operation.
    SceneManager::LoadScene(9);
    SceneManager::LoadScene("Nowhere");
    EXPECT_EQ(SceneManager::LoadSceneAsync(-1), nullptr);
    // A wrongly accepted request would take effect in this frame, so the active scene is checked
    // only after it.
    Engine::Step(0.1f);
    EXPECT_EQ(SceneManager::GetActiveScene().name, "First");
    EXPECT_TRUE(Log::Contains("no scene with build index 9"));
    EXPECT_TRUE(Log::Contains("no scene named \"Nowhere\""));
}

TEST_F(SceneTest, HeldBackgroundLoadNeverSwitchesUntilAllowed) {
    SceneManager::LoadScene(0);
    Engine::ApplySceneLoadNow();
    auto op = SceneManager::LoadSceneAsync("Second");
    ASSERT_NE(op, nullptr);
    op->allowSceneActivation = false;
    // 600 frames of 0.1 s make a minute of game time, so neither a frame count nor a timeout may
    // release the load.
    for (int i = 0; i < 600; ++i) Engine::Step(0.1f);
    EXPECT_EQ(SceneManager::GetActiveScene().name, "First");
    EXPECT_FALSE(op->isDone());
    // Progress waits at 0.9 while activation is held back; the operation is not done until the
    // switch itself.
    EXPECT_FLOAT_EQ(op->progress(), 0.9f);
    op->allowSceneActivation = true;
    Engine::Step(0.1f);
    EXPECT_EQ(SceneManager::GetActiveScene().name, "Second");
    EXPECT_TRUE(op->isDone());
}

TEST_F(SceneTest, AllowedBackgroundLoadSwitchesWithinTwoFrames) {
    SceneManager::LoadScene(0);
    Engine::ApplySceneLoadNow();
    auto op = SceneManager::LoadSceneAsync(1);
    // The operation is still open after the first frame and done after the second.
    Engine::Step(0.1f);
    EXPECT_FALSE(op->isDone());
    Engine::Step(0.1f);
    EXPECT_TRUE(op->isDone());
    EXPECT_EQ(SceneManager::GetActiveScene().buildIndex, 1);
}

// A small world of wandering movers driven by the seeded generator and routines.
struct Wanderer : Component {
    Vec3 target;
    void Start() override { StartCoroutine(Pick()); }
    // An endless routine: it picks a target, sleeps 0.5 to 2 seconds and picks again. Its draws
    // come from the same generator as Update's, so the order in which routines and updates run
    // affects the result.
    Routine Pick() {
        for (;;) {
            // Braces evaluate their items from left to right, so x is drawn before z. Plain call
            // arguments would give no such promise, and the replay needs a fixed order of draws.
            target = {Random::Range(-50.0f, 50.0f), 0, Random::Range(-50.0f, 50.0f)};
            co_await WaitForSeconds(Random::Range(0.5f, 2.0f));
        }
    }
    void Update() override {
        // Moves at most 3 units per second, which is 0.05 units in a frame of 1/60 s.
        transform().SetPosition(
            Vec3::MoveTowards(transform().position(), target, 3.0f * Time::deltaTime()));
        // Now and then a mover is replaced by a new one, so creation and destruction in mid-run
        // are part of what the replay must repeat.
        if (Random::Range(0, 500) == 0) {
            Destroy(&gameObject());
            GameObject::Create("W")->AddComponent<Wanderer>();
        }
    }
};

std::uint64_t RunAndHash(std::uint32_t seed) {
    World world;  // each run in a world of its own
    // Must come before the loop, because the starting positions are already drawn from the
    // generator.
    Random::InitState(seed);
    for (int i = 0; i < 40; ++i) {
        auto* g = GameObject::Create("W");
        g->transform().SetPosition({Random::Range(-50.0f, 50.0f), 0, Random::Range(-50.0f, 50.0f)});
        g->AddComponent<Wanderer>();
    }
    for (int f = 0; f < 400; ++f) Engine::Step(1.0f / 60);
    // FNV-1a over every position's bits.
    std::uint64_t h = 1469598103934665603ull;
    // Works on raw bytes, so a change in the last bit of one coordinate changes the hash. The
    // unsigned product wraps around, which is well defined. Object order matters too, since each
    // step builds on the last.
    auto mix = [&h](const void* p, std::size_t n) {
        auto* b = static_cast<const unsigned char*>(p);
        for (std::size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
    };
    for (auto* g : Engine::Objects()) {
        Vec3 p = g->transform().position();
        mix(&p, sizeof p);
    }
    std::size_t n = Engine::ObjectCount();
    mix(&n, sizeof n);
    return h;
}

TEST_F(SceneTest, SameSeedGivesTheSameRun) {
    std::uint64_t a = RunAndHash(42);
    std::uint64_t b = RunAndHash(42);
    std::uint64_t c = RunAndHash(43);
    EXPECT_EQ(a, b);
    // Guards against a hash that ignores the run: with a constant result the check above would
    // pass for nothing.
    EXPECT_NE(a, c);
}

}  // namespace

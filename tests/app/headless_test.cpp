// The headless runner and the start-up of the game process, in process.
#include "app/headless.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/engine/world.h"
#include "platform/progress_store/progress_store.h"

using namespace engine;

namespace {

// Drives app::RunHeadless, StartUp and ShutDown inside the test process and compares what ran with
// what was asked for. The fixture's only scene holds one UpdateCounter, so this global counts the
// frames in which that scene was updated. RunHeadless is given a frame rate, an optional length
// and an optional stop callback that is asked before each frame. The start-up tests work on a
// temporary save folder and look at its lock and its store on both sides of ShutDown. The last
// test forks, because it needs a process that calls exit().
int updates = 0;

// Counts into the global and not into a member, so the number can still be read after the scene
// and its objects are gone.
class UpdateCounter : public Component {
public:
    void Update() override { ++updates; }
};

// mkdtemp overwrites the X characters inside pattern itself, so on success pattern is the new
// folder's path. On failure the result is empty, which callers check before using it; they also
// remove the folder.
std::string MakeTempDir() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "deerhunt-headless-XXXXXX").string();
    return mkdtemp(pattern.data()) ? pattern : std::string();
}

class HeadlessTest : public ::testing::Test {
protected:
    // Optional so that SetUp can be called again within one test: emplace destroys the world it
    // holds before it builds the next.
    std::optional<engine::World> world_;

    void SetUp() override {
        world_.emplace();
        Log::SetEcho(false);
        updates = 0;
        SceneManager::SetBuildList(
            {{0, "First", [] { GameObject::Create("First")->AddComponent<UpdateCounter>(); }}});
    }
};

// Part frames round up: 0.51 s at 60 fps is 30.6 frames and gives 31. Products that should be
// whole must not gain a frame from rounding error. A negative time gives 0, and 1e300 s is capped
// at the largest 64-bit value, since converting so large a double to an integer is undefined.
TEST(FramesFor, RoundsPartFramesUpAndWholeOnesExactly) {
    struct C {
        const char* name;
        double seconds;
        int fps;
        std::int64_t frames;
    };
    const std::vector<C> cases = {
        {"one second", 1, 60, 60},
        {"zero", 0, 60, 0},
        {"negative", -1, 60, 0},
        {"part frame rounds up", 0.51, 60, 31},
        {"tiny time is one frame", 1e-6, 60, 1},
        {"0.1 s at 30 fps is 3 despite rounding error", 0.1, 30, 3},
        {"0.7 s at 10 fps is 7", 0.7, 10, 7},
        {"one fps", 2.5, 1, 3},
        {"too many frames saturate", 1e300, 1000, std::numeric_limits<std::int64_t>::max()},
    };
    for (const auto& c : cases) EXPECT_EQ(app::FramesFor(c.seconds, c.fps), c.frames) << c.name;
}

TEST_F(HeadlessTest, SecondsRunThatManyFramesOfOneOverFps) {
    struct C {
        const char* name;
        int fps;
        double seconds;
        int frames;
    };
    for (const C& c : {C{"1 s at 60", 60, 1.0, 60}, C{"2 s at 30", 30, 2.0, 60},
                       C{"0.25 s at 1000", 1000, 0.25, 250}, C{"part frame", 10, 0.05, 1},
                       C{"a time that rounds to no frame still runs one", 60, 1e-11, 1}}) {
        TearDown();
        // Gives each row a new world and a zero count. Without it the second row would end at 120
        // updates, its own 60 on top of the first row's 60.
        SetUp();
        EXPECT_EQ(app::RunHeadless({c.fps, c.seconds, {}}), 0) << c.name;
        EXPECT_EQ(updates, c.frames) << c.name;
        EXPECT_EQ(Time::frameCount(), c.frames) << c.name;
        // The clock moves by whole frames, so 0.05 s at 10 fps runs one frame and ends at 0.1 s.
        // The tolerance allows for rounding in the summed steps.
        EXPECT_NEAR(Time::realtimeSinceStartup(), c.frames * (1.0 / c.fps), 1e-4) << c.name;
        EXPECT_EQ(SceneManager::GetActiveScene().name, "First") << c.name;
    }
}

TEST_F(HeadlessTest, WithoutSecondsRunsUntilAskedToStop) {
    int asked = 0;
    // The callback first returns true on its 501st call. As it is asked ahead of each frame,
    // exactly 500 have run by then.
    EXPECT_EQ(app::RunHeadless({60, std::nullopt, [&] { return ++asked > 500; }}), 0);
    EXPECT_EQ(updates, 500);
    EXPECT_TRUE(Log::Contains("headless: stopped after 500 frames"));
}

TEST_F(HeadlessTest, StopIsHeededWithSecondsToo) {
    int asked = 0;
    // Ten seconds would be 600 frames; the fourth question ends the run after three.
    EXPECT_EQ(app::RunHeadless({60, 10.0, [&] { return ++asked > 3; }}), 0);
    EXPECT_EQ(updates, 3);
}

TEST_F(HeadlessTest, EndsWhenNoSceneIsLeft) {
    // A frame service that tears the world down on frame 4, the way quitting leaves no scene.
    Engine::AddFrameService("test-end", [](float) {
        // The scene's Update for frame 4 has run by the time this service is called, so the count
        // ends at 4 and not 3.
        if (Time::frameCount() == 4) Engine::Reset();
    });
    EXPECT_EQ(app::RunHeadless({60, std::nullopt, {}}), 0);
    EXPECT_EQ(updates, 4);
    EXPECT_TRUE(Log::Contains("headless: no scene left after 4 frames"));
}

TEST_F(HeadlessTest, NoFirstSceneIsStatusOneWithALogLine) {
    // The first scene is looked up by build index 0, not by its place in the list, so a lone entry
    // with index 1 leaves nothing to run.
    SceneManager::SetBuildList({{1, "Later", [] {}}});
    EXPECT_EQ(app::RunHeadless({60, 1.0, {}}), 1);
    EXPECT_TRUE(Log::Contains("headless: no scene at build index 0, nothing to run"));
    EXPECT_EQ(Time::frameCount(), 0);
}

TEST_F(HeadlessTest, StopSignalsSetTheFlagInsteadOfKilling) {
    app::ClearStopSignal();
    app::InstallStopSignals();
    for (int sig : {SIGINT, SIGTERM}) {
        EXPECT_FALSE(app::StopSignalled()) << sig;
        // raise returns after the handler has run, so the flag can be read on the next line.
        // Without the installed handlers the default action would end the whole test program.
        std::raise(sig);
        EXPECT_TRUE(app::StopSignalled()) << sig;
        app::ClearStopSignal();
    }
    // Raised between frames: the run ends cleanly before the next frame.
    EXPECT_EQ(app::RunHeadless({60, std::nullopt,
                                [] {
                                    // The callback raises the signal and reports it in the same
                                    // call, so frame 8 does not start.
                                    if (Time::frameCount() == 7) std::raise(SIGTERM);
                                    return app::StopSignalled();
                                }}),
              0);
    EXPECT_EQ(updates, 7);
    // Signal handlers belong to the process and not to the world, so left in place they would
    // carry over into later tests.
    app::RestoreStopSignals();
    app::ClearStopSignal();
}

TEST_F(HeadlessTest, StartUpOpensTheSaveFolderAndInstallsTheGame) {
    const std::string dir = MakeTempDir();
    ASSERT_FALSE(dir.empty());
    app::Options options;
    options.saveDir = dir;
    options.seed = 77;
    app::StartUp(options);
    Log::SetEcho(false);
    EXPECT_TRUE(std::filesystem::exists(dir + "/progress.db"));
    EXPECT_EQ(SceneManager::IndexOf("MainMenu"), 3);
    EXPECT_EQ(SceneManager::IndexOf("IntroCinematic"), 0);
    EXPECT_EQ(Random::seed(), 77u);
    EXPECT_FALSE(Log::Contains("running headless")) << "the display is the front end's business";
    EXPECT_FALSE(SceneManager::GetActiveScene().IsValid()) << "start-up loads no scene";
    progress::Prefs::SetInt("kept", 12);
    app::ShutDown();
    EXPECT_EQ(progress::Prefs::GetInt("kept"), 0) << "the store was closed";

    // Opens the folder again to show that the value reached the disk and was not just held in
    // memory.
    progress::Prefs::Use(progress::SqliteStore::Open(dir));
    EXPECT_EQ(progress::Prefs::GetInt("kept"), 12);
    progress::Prefs::Use(nullptr);
    std::filesystem::remove_all(dir);
}

TEST_F(HeadlessTest, StartUpHoldsTheSaveFolderUntilShutDown) {
    const std::string dir = MakeTempDir();
    ASSERT_FALSE(dir.empty());
    app::Options options;
    options.saveDir = dir;
    EXPECT_EQ(app::StartUp(options).status, app::StartStatus::Ready);
    Log::SetEcho(false);
    // Another game (any other holder of the lock) finds the folder taken ...
    {
        // A second Acquire from the same process is refused as well, so the test can play the
        // other game without starting one.
        progress::SaveLock other = progress::SaveLock::Acquire(dir);
        EXPECT_EQ(other.state(), progress::SaveLock::State::InUse);
    }
    app::ShutDown();
    // ... and free again once this one has shut down.
    progress::SaveLock after = progress::SaveLock::Acquire(dir);
    EXPECT_TRUE(after.held());

    // While it is held elsewhere, start-up stops before opening the store.
    progress::Prefs::Use(nullptr);
    // Emptied first, so that any entry found after the refused start-up must have been installed
    // by it.
    SceneManager::SetBuildList({});
    // Limits the search below to lines logged from here on, leaving out those of the successful
    // start-up earlier in this test.
    const std::size_t mark = Log::Count();
    const app::StartResult refused = app::StartUp(options);
    Log::SetEcho(false);
    EXPECT_EQ(refused.status, app::StartStatus::SaveFolderInUse);
    EXPECT_EQ(refused.message, "deerhunt: the save folder " + dir +
                                   " is in use by another copy of the game; close it and try "
                                   "again");
    EXPECT_FALSE(Log::Contains("progress store:", mark)) << "the store was not opened";
    EXPECT_TRUE(SceneManager::BuildList().empty()) << "the game was not installed";
    after.Release();
    std::filesystem::remove_all(dir);
}

}  // namespace

namespace {

// A process that calls exit() while the game runs (Xlib giving up on a display that went away,
// say) still shuts the game down before static clean-up: its scenes and the advert controller
// go while the advert networks they talk to are still there, and the save is closed complete.
TEST_F(HeadlessTest, ExitWhileTheGameRunsShutsItDownBeforeStaticCleanUp) {
    const std::string dir = MakeTempDir();
    ASSERT_FALSE(dir.empty());
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    // The child must not leave this block: it would go on as a second copy of the test program.
    // std::exit at the end sees to that.
    if (child == 0) {
        app::Options options;
        options.saveDir = dir;
        app::StartUp(options);
        Log::SetEcho(false);
        SceneManager::LoadScene(0);  // the intro, with the advert controller
        Engine::ApplySceneLoadNow();
        for (int i = 0; i < 120; ++i) Engine::Step(1.0f / 60);
        progress::Prefs::SetInt("kept", 7);
        // std::exit runs atexit handlers and static destructors but does not destroy the fixture's
        // world_, so the shut-down cannot come from that destructor.
        std::exit(5);
    }
    int raw = 0;
    ASSERT_EQ(waitpid(child, &raw, 0), child);
    // A crash during clean-up shows up here as a signal. The exit code is meaningful just when the
    // child ended normally, hence this order.
    ASSERT_TRUE(WIFEXITED(raw)) << "ended by signal " << WTERMSIG(raw);
    EXPECT_EQ(WEXITSTATUS(raw), 5);
    EXPECT_TRUE(progress::SaveLock::Acquire(dir).held()) << "the folder was let go";
    progress::Prefs::Use(progress::SqliteStore::Open(dir));
    EXPECT_EQ(progress::Prefs::GetInt("kept"), 7);
    progress::Prefs::Use(nullptr);
    std::filesystem::remove_all(dir);
}

}  // namespace

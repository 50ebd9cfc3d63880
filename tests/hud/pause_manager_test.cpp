// The mission HUD's pause controllers: freezing and releasing play through the time scale, the
// touch input and the pause panel, the way back to the menu, the give-up, and the one place the
// two variants differ besides the menu scene: the advert on pause.
#include "hud/pause_manager.h"

#include <functional>

#include "hud_fixture.h"
#include "mission/mission_data.h"
#include "mission/mission_manager.h"
#include "platform/engine/time.h"
#include "platform/sniper_kit/input_controller.h"

namespace hud_test {
namespace {

using engine::GameObject;
using engine::Ref;
using engine::Time;

// Build indices shared by the scene list in Load() and the checks on ActiveScene().
constexpr int kBridgeIndex = 2;
constexpr int kMenuIndex = 3;
constexpr int kMissionIndex = 4;
constexpr int kResultsIndex = 7;

using Factory = std::function<PauseControllerBase*(GameObject*)>;
// The factories return the common base class, so one test body can run on either variant.
const Factory kPlain = [](GameObject* g) { return g->AddComponent<PauseManager>(); };
const Factory kWithAdvert = [](GameObject* g) { return g->AddComponent<MyPauseManager>(); };

// Writes the time scale every frame, as the sniper kit's bullet-time camera does while it
// follows a shot.
class ScaleWriter : public engine::Component {
public:
    // Low enough to be told apart from both the frozen 0 and the normal 1.
    float scale = 0.2f;
    void Update() override { Time::SetTimeScale(scale); }
};

// The defaults give the plain variant in a complete mission scene; a test names only what it
// changes.
struct SceneOptions {
    Factory variant = kPlain;
    bool withController = true;
    bool withScaleWriter = false;
};

// Loads a small mission scene around one pause controller and keeps handles to what the controller
// acts on. Tests call the handlers directly, as a button would, and then step frames to see the
// effect on the time scale.
class PauseTest : public HudTest {
protected:
    void Load(SceneOptions o = {}) {
        // Stored before the load, because Build() reads the options when the scene is created.
        options = std::move(o);
        engine::SceneManager::SetBuildList({
            {kBridgeIndex, "RateCheck", [] { GameObject::Create("Bridge"); }},
            {kMenuIndex, "MainMenu", [] { GameObject::Create("Menu"); }},
            {kMissionIndex, "Big Buck 1", [this] { Build(); }},
            {kResultsIndex, "Results", [] { GameObject::Create("Results"); }},
        });
        // LoadScene asks for the scene and ApplySceneLoadNow carries it out without a step, so the
        // handles are filled before the first frame runs.
        engine::SceneManager::LoadScene(kMissionIndex);
        engine::Engine::ApplySceneLoadNow();
        Frames(1);  // first frame: the pause controller's start
    }

    void Build() {
        GameObject::Create("MissionData")->AddComponent<MissionData>();
        if (options.withScaleWriter)
            writer = GameObject::Create("BulletTime")->AddComponent<ScaleWriter>();
        auto* player = GameObject::Create("Player");
        keyboard = player->AddComponent<sniper::FPSInputController>();
        touch = player->AddComponent<sniper::FPSInputControllerMobile>();
        touch->enabled = false;  // the controller is the one that switches it on
        panel = GameObject::Create("PausePanel");
        panel->SetActive(false);
        auto* host = GameObject::Create("MissionManager");
        // Without a controller `manager` stays an empty Ref, so tests using that option must not
        // go through it.
        if (options.withController) manager = host->AddComponent<MissionManager>();
        pause = options.variant(host);
        // Wired while the scene is being built, ahead of the first frame, because the controller's
        // start already switches both inputs.
        pause->fPSInputController = keyboard.get();
        pause->fPSInputControllerMobile = touch.get();
        pause->pausePanel = panel.get();
    }

    static int ActiveScene() { return engine::SceneManager::GetActiveScene().buildIndex; }

    SceneOptions options;
    Ref<PauseControllerBase> pause;
    Ref<MissionManager> manager;
    Ref<sniper::FPSInputController> keyboard;
    Ref<sniper::FPSInputControllerMobile> touch;
    Ref<GameObject> panel;
    Ref<ScaleWriter> writer;
};

TEST_F(PauseTest, StartSwitchesKeyboardOffAndTouchOn) {
    Load();
    EXPECT_FALSE(keyboard->enabled);
    EXPECT_TRUE(touch->enabled);
    EXPECT_FALSE(pause->gamePaused);
    EXPECT_FLOAT_EQ(Time::timeScale(), 1);
}

TEST_F(PauseTest, HandlersSetFlagTouchPanelAndTimeScale) {
    using Handler = void (PauseControllerBase::*)();
    // One handler called from one starting state. The scale is checked twice because a pause shows
    // in the flag, touch input and panel at once, but in the time scale only from the next frame.
    struct Case {
        const char* name;
        std::function<void(PauseControllerBase&)> before;  // brings the controller into state
        Handler handler;
        bool paused, touchOn, panelShown;
        float scaleAtOnce;  // right after the call, before the next frame
        float scaleLater;   // after a few frames
    };
    auto running = [](PauseControllerBase&) {};
    // Includes a frame so that the scale is already 0. That is why "pause twice" expects 0 right
    // after the call, where "pause while running" still expects 1.
    auto paused = [](PauseControllerBase& p) {
        p.pauseGame();
        Frames(1);
    };
    auto poppedUp = [](PauseControllerBase& p) {
        p.InTimePause();
        Frames(1);
    };
    // Raises the panel and slows time without any pause, to show that resumeGame hides the panel
    // and restores the scale even when the flag was never set.
    auto bulletTime = [](PauseControllerBase& p) {
        p.pausePanel->SetActive(true);
        Time::SetTimeScale(0.5f);
        Frames(1);
    };
    // The pop-up pair leaves the panel as it finds it: hidden after a pop-up pause, still shown
    // when InTimeResume follows pauseGame. Only the pauseGame and resumeGame pair moves it.
    const std::vector<Case> cases = {
        {"pause while running", running, &PauseControllerBase::pauseGame, true, false, true, 1, 0},
        {"pause twice", paused, &PauseControllerBase::pauseGame, true, false, true, 0, 0},
        {"resume after pause", paused, &PauseControllerBase::resumeGame, false, true, false, 1, 1},
        {"resume while running, panel up and time slowed", bulletTime,
         &PauseControllerBase::resumeGame, false, true, false, 1, 1},
        {"pop-up pause leaves the panel hidden", running, &PauseControllerBase::InTimePause, true,
         false, false, 1, 0},
        {"pop-up resume after pop-up pause", poppedUp, &PauseControllerBase::InTimeResume, false,
         true, false, 1, 1},
        {"pop-up resume leaves the pause panel shown", paused, &PauseControllerBase::InTimeResume,
         false, true, true, 1, 1},
        {"resume after a pop-up pause hides the panel", poppedUp, &PauseControllerBase::resumeGame,
         false, true, false, 1, 1},
    };
    for (const Case& c : cases) {
        // Eight cases on two variants make sixteen runs, each in a new world, so a scale or flag
        // left by one cannot help the next to pass.
        for (const Factory& variant : {kPlain, kWithAdvert}) {
            SetUp();
            Load({.variant = variant});
            // The starting state is reached through the base class, as the handler is, so both
            // variants take the same path. The pointer to member then needs the raw pointer from
            // get().
            c.before(*pause);
            (pause.get()->*c.handler)();
            EXPECT_EQ(pause->gamePaused, c.paused) << c.name;
            EXPECT_EQ(touch->enabled, c.touchOn) << c.name;
            EXPECT_EQ(panel->activeSelf(), c.panelShown) << c.name;
            EXPECT_FLOAT_EQ(Time::timeScale(), c.scaleAtOnce) << c.name;
            Frames(5);
            EXPECT_FLOAT_EQ(Time::timeScale(), c.scaleLater) << c.name;
            // No handler may bring the keyboard input back, not even a resume, which switches
            // touch on.
            EXPECT_FALSE(keyboard->enabled) << c.name;
        }
    }
}

TEST_F(PauseTest, WhilePausedTheTimeScaleIsZeroEveryFrameWhateverElseWritesIt) {
    Load({.withScaleWriter = true});
    Frames(3);
    EXPECT_FLOAT_EQ(Time::timeScale(), 0.2f) << "the writer holds bullet time while running";
    pause->pauseGame();
    Frames(1);
    // Read one frame after the pause, once the freeze has taken hold; read earlier, the value
    // would still move by that frame.
    const double frozenAt = Time::time();
    const float clock = manager->missionTime;
    // Three hundred frames are five real seconds, with the writer setting 0.2 in each. The values
    // are read after the whole step, so the zero has to outlast the writer's update. The asserts
    // stop at the first bad frame instead of reporting hundreds.
    for (int i = 0; i < 300; ++i) {
        engine::Engine::Step(kFrame);
        ASSERT_FLOAT_EQ(Time::timeScale(), 0) << "frame " << i;
        ASSERT_FLOAT_EQ(Time::deltaTime(), 0) << "frame " << i;
    }
    EXPECT_DOUBLE_EQ(Time::time(), frozenAt) << "no game time passes while paused";
    EXPECT_FLOAT_EQ(manager->missionTime, clock) << "the mission clock holds";

    // The writer goes first; left on, it would pull the scale back to 0.2 and the delta below
    // would not be a full frame.
    writer->enabled = false;
    pause->resumeGame();
    Frames(1);
    EXPECT_GT(Time::time(), frozenAt);
    EXPECT_FLOAT_EQ(Time::deltaTime(), kFrame) << "resume runs at time scale 1";
}

TEST_F(PauseTest, APauseDuringAFollowedShotFreezesUntilResume) {
    Load();
    Time::SetTimeScale(0.2f);  // the bullet-time camera slowed the game for a shot
    Frames(1);
    pause->pauseGame();
    EXPECT_FLOAT_EQ(Time::timeScale(), 0.2f) << "the pause takes effect from the next frame check";
    Frames(1);
    EXPECT_FLOAT_EQ(Time::timeScale(), 0);
    Seconds(10);
    EXPECT_FLOAT_EQ(Time::timeScale(), 0);
    // Resume goes to 1 and not back to the 0.2 that was in force when the pause began.
    pause->resumeGame();
    EXPECT_FLOAT_EQ(Time::timeScale(), 1);
}

TEST_F(PauseTest, TheVariantsDifferInTheAdvertAndTheMenuScene) {
    struct Case {
        const char* name;
        Factory variant;
        int advertsOnPause;
        int menuScene;
    };
    const std::vector<Case> cases = {
        {"_pausemanager", kPlain, 0, kMenuIndex},
        {"_mypauseManager", kWithAdvert, 1, kBridgeIndex},
    };
    for (const Case& c : cases) {
        SetUp();
        // Comes before the mission scene, since the ad controller is kept across scenes. It also
        // clears the recorded calls, so the count starts from 0 and loading the scene must not add
        // to it.
        BootAdController();
        Load({.variant = c.variant});
        EXPECT_EQ(AdvertRequests(), 0) << c.name;
        pause->pauseGame();
        EXPECT_EQ(AdvertRequests(), c.advertsOnPause) << c.name;
        EXPECT_TRUE(pause->gamePaused) << c.name;
        // Runs the other three handlers in turn; the count has to stay where the one pauseGame
        // call left it.
        pause->InTimePause();
        pause->resumeGame();
        pause->InTimeResume();
        EXPECT_EQ(AdvertRequests(), c.advertsOnPause) << c.name << ": only pauseGame asks";

        pause->pauseGame();
        // Lets the scale reach 0, so that the check for 1 after MainMenu proves it was restored.
        Frames(1);
        pause->MainMenu();
        // These checks come before the next step, while the mission scene and its panel and touch
        // input still exist; the scene change itself happens in the frame below.
        EXPECT_FALSE(pause->gamePaused) << c.name;
        EXPECT_FLOAT_EQ(Time::timeScale(), 1) << c.name;
        EXPECT_FALSE(panel->activeSelf()) << c.name;
        EXPECT_TRUE(touch->enabled) << c.name;
        Frames(1);
        EXPECT_EQ(ActiveScene(), c.menuScene) << c.name;
        // The time scale belongs to the engine and not to a scene, so a 0 left behind would freeze
        // the next one.
        EXPECT_FLOAT_EQ(Time::timeScale(), 1) << c.name << ": the menu side is not entered frozen";
    }
}

TEST_F(PauseTest, PauseWithoutAnAdControllerStillPauses) {
    // BootAdController is not called, so the advert variant finds nobody to ask. The pause must be
    // complete all the same, with only a log line to tell.
    Load({.variant = kWithAdvert});
    pause->pauseGame();
    Frames(1);
    EXPECT_TRUE(pause->gamePaused);
    EXPECT_TRUE(panel->activeSelf());
    EXPECT_FALSE(touch->enabled);
    EXPECT_FLOAT_EQ(Time::timeScale(), 0);
    EXPECT_TRUE(engine::Log::Contains("no ad controller"));
}

TEST_F(PauseTest, GiveUpEndsTheMissionAsALossAndHandsOver) {
    Load();
    pause->GameoverifNo();
    EXPECT_TRUE(manager->isGameOver);
    // HasLine compares the whole text and the stream, so the spelling and the two spaces at the
    // end of the second line count.
    EXPECT_TRUE(HasLine(engine::LogStream::Error, "++++++++kahan se gameover hoa hai ?"));
    EXPECT_TRUE(HasLine(engine::LogStream::Debug, "Game over vich aya  "));
    // The default of -1 tells a loss that was saved as 0 from a value that was never written.
    EXPECT_EQ(progress::Prefs::GetInt("DidUserWin", -1), 0);
    EXPECT_FALSE(pause->gamePaused) << "the give-up leaves the paused state alone";
    // The hand-over comes 3 s after the give-up: still the mission at 2.9 s, the results at 3.1 s.
    Seconds(2.9f);
    EXPECT_EQ(ActiveScene(), kMissionIndex);
    Seconds(0.2f);
    EXPECT_EQ(ActiveScene(), kResultsIndex);
}

TEST_F(PauseTest, GiveUpWhilePausedWaitsForAResumeBeforeTheResults) {
    Load();
    pause->InTimePause();
    Frames(1);
    pause->GameoverifNo();
    EXPECT_TRUE(manager->isGameOver);
    EXPECT_TRUE(pause->gamePaused);
    // Ten times the hand-over delay in real time, yet none of it counts. After the resume the full
    // 3 s are still to run, so 2.9 s is again too early.
    Seconds(30);
    EXPECT_EQ(ActiveScene(), kMissionIndex) << "the hand-off runs on game time";
    EXPECT_FLOAT_EQ(Time::timeScale(), 0);
    pause->InTimeResume();
    Seconds(2.9f);
    EXPECT_EQ(ActiveScene(), kMissionIndex);
    Seconds(0.2f);
    EXPECT_EQ(ActiveScene(), kResultsIndex);
}

TEST_F(PauseTest, GiveUpWithoutAMissionControllerDoesNothingAndLogsNothing) {
    Load({.withController = false});
    // Drops the lines logged while the scene loaded, so that the empty log speaks for the give-up
    // alone.
    engine::Log::Clear();
    pause->GameoverifNo();
    EXPECT_TRUE(engine::Log::Lines().empty());
    Seconds(5);
    EXPECT_EQ(ActiveScene(), kMissionIndex);
}

TEST_F(PauseTest, GiveUpAfterTheMissionEndedDoesNotEndItAgain) {
    // Saved before Load(), so the number is in place when the mission scene starts.
    progress::Prefs::SetInt("NextMissionNum", 3);
    Load();
    manager->targetHunt = 0;  // the last target was just taken: a counted win
    manager->Gameover();
    const int worldCount = progress::Prefs::GetInt("openworldcompleted", 0);
    ASSERT_EQ(worldCount, 1);
    // Clears what the first ending logged; the zero counts below then speak for the give-up alone.
    engine::Log::Clear();
    pause->GameoverifNo();
    EXPECT_EQ(CountLines("kahan se gameover"), 0);
    EXPECT_EQ(CountLines("Game over vich aya"), 0);
    EXPECT_EQ(progress::Prefs::GetInt("openworldcompleted", 0), worldCount);
    // The win must stand: a second ending would have saved 0, as the give-up does in a running
    // mission.
    EXPECT_EQ(progress::Prefs::GetInt("DidUserWin", -1), 1);
    // The hand-over begun by the first ending still arrives on its 3 s schedule.
    Seconds(3.1f);
    EXPECT_EQ(ActiveScene(), kResultsIndex);
}

}  // namespace
}  // namespace hud_test

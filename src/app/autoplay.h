#pragma once
// The built-in player: plays the game from the opening on, mission after mission, the way a
// person would. It acts between two engine frames and only through what a player has: taps on
// the buttons where they are drawn (engine::ui::Click) and the carried gun's aim and fire. It
// never writes game state or the progress store; it only reads them to decide.
//
// Its road: skip the intro cinematic, touch the splash, let the title and the rating check lead
// into the menu, open the world of "NextMissionNum" (world 1 when that is unset), pick its
// highest open mission and the best gun owned, press hunt; in the mission raise the scope and
// take head shots at the nearest live deer until the mission is over; on the results screen
// press Next, which leads into the next mission. Every decision is one debug line starting with
// "autoplay: ". Everything it looks at is the engine's own state on the engine's clock, so a run
// is the same for the same seed and frame rate.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "mission/mission_manager.h"
#include "platform/engine/ref.h"
#include "platform/sniper_kit/gun_handler.h"

namespace app {

struct AutoplayOptions {
    // Stop once this many missions have ended and the last one's results screen is up.
    std::optional<int> missions;
};

class Autoplay {
public:
    // Seconds of the frame clock between two presses of menu buttons: a player's pace, and time
    // for the panel a press shows to come up.
    static constexpr double kThinkSeconds = 0.5;
    // Seconds a deer that a shot missed is left alone before it is aimed at again.
    static constexpr double kMissedDeerRest = 3;

    explicit Autoplay(AutoplayOptions options = {});

    // Looks at the screen and acts, before the next frame is stepped. True once the asked number
    // of missions has ended (the run should stop then, with status 0).
    bool BeforeFrame();

    int missionsEnded() const { return missionsEnded_; }
    int shotsFired() const { return shotsFired_; }

private:
    // What the player remembers of the scene on screen; forgotten when another scene comes up.
    struct SceneMemory {
        int buildIndex = -1;
        double since = 0;  // frame clock when the scene came up
        bool touched = false;
        int worldTried = -1;  // the world entry pressed last, 0..2
        int gunPicked = -1;   // the gun card pressed, 0..5 (-1: none yet)
    };
    struct MissedDeer {
        engine::Ref<engine::GameObject> deer;
        double until = 0;
    };

    void Intro();
    void Splash();
    void Menu();
    void Results();
    void Mission(MissionManager& mission);
    // Counts the mission under way as ended, once, and logs how it ended.
    void CountMissionEnd();

    // Taps the button of the object at `path` in the middle of its place on the screen, as a
    // finger would. False, with one log line saying why, when there is no such shown button or
    // something else would take a tap there.
    bool Tap(std::string_view path, const std::string& what);
    // Whether the object at `path` exists and is shown.
    static bool Shown(std::string_view path);
    // Whether enough of the frame clock has passed since the last press for another one.
    bool Thought();

    AutoplayOptions options_;
    SceneMemory scene_;
    double lastPress_ = -1e9;
    int missionsEnded_ = 0;
    int shotsFired_ = 0;
    bool stopped_ = false;
    std::string lastRefusal_;  // the last failed tap's line, logged once for a run of them

    // The mission being played: its controller, whether it has not ended yet, the shot in the
    // air.
    engine::Ref<MissionManager> mission_;
    bool missionUnderway_ = false;
    engine::Ref<sniper::GunHandler> guns_;
    bool shotInAir_ = false;
    int shotDeer_ = -1;
    engine::Ref<engine::GameObject> shotTarget_;
    double lastShotTime_ = -1e9;
    std::vector<MissedDeer> missed_;
};

}  // namespace app

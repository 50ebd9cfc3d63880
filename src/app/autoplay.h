#pragma once
// The built-in player: plays the game from the opening on, mission after mission, the way a
// person of a chosen skill would. It acts between two engine frames and only through what a
// player has: taps on the buttons where they are drawn (engine::ui::Click) and the carried gun's
// aim, scope and fire. It never writes game state or the progress store; it only reads them to
// decide.
//
// Its road: skip the intro cinematic, touch the splash, let the title and the rating check lead
// into the menu, open the world of "NextMissionNum" (world 1 when that is unset), pick its
// highest open mission, buy the best gun the coins pay for, pick the best gun owned and hunt. In
// a mission it looks around for deer, notices those in view after a while, raises the scope,
// settles its aim and fires with the aim error of its skill, at the head or the body; it
// finishes wounded deer first and uses slow motion on a running deer when it holds charges. On
// the results screen it presses Next after a win and Restart after a loss, or goes back to the
// menu when there is a better gun to buy. Every decision is one debug line starting with
// "autoplay: ", every mission that ends one line on `lines` (stdout) and one row of the report.
// Everything it looks at is the engine's own state on the engine's clock, and its chances come
// from its own generator seeded from the game's seed, so a run is the same for the same seed and
// frame rate.
#include <cstdint>
#include <fstream>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "app/autoplay_report.h"
#include "app/autoplay_skill.h"
#include "app/cli.h"
#include "mission/mission_manager.h"
#include "platform/engine/ref.h"
#include "platform/sniper_kit/gun_handler.h"

namespace app {

struct AutoplayOptions {
    // Stop once this many missions have ended and the last one's results screen is up.
    std::optional<int> missions;
    AutoplaySkill skill = AutoplaySkill::Average;
    // Seeds the player's own generator (the game's seed, so one seed gives one run).
    std::uint32_t seed = 1;
    // Where the line of each mission that ends goes (stdout), or nowhere.
    std::ostream* lines = nullptr;
    // Where the report's header and rows go, or nowhere.
    std::ostream* report = nullptr;
    // A CSV file the player writes the report to (created or emptied), or "" for none.
    std::string reportFile;
};

// The player the command line asks for: its mission count, skill, seed and report file, with
// the mission lines on stdout.
AutoplayOptions AutoplayOptionsFor(const Options& options);

// "" when `path` can be written as the report (it is created or emptied then), else what stops
// it, as one line for stderr.
std::string CheckReportFile(const std::string& path);

class Autoplay {
public:
    // Seconds of the frame clock between two presses of menu buttons: a player's pace, and time
    // for the panel a press shows to come up.
    static constexpr double kThinkSeconds = 0.5;
    // Seconds of game time between two looks around for deer.
    static constexpr double kLookEvery = 0.1;
    // Farthest a deer is seen, metres.
    static constexpr float kSightRange = 250;
    // Misses in a row after which a deer is left alone for a while, and for how long (seconds).
    static constexpr int kMissesBeforeRest = 4;
    static constexpr double kMissedDeerRest = 5;
    // Seconds the slow motion of one charge lasts; no second charge is spent meanwhile.
    static constexpr double kSlowMotionSeconds = 20;
    // Losses of one mission in a row after which the player buys slow motion when it has none.
    static constexpr int kLossesBeforeSlowMotion = 2;

    explicit Autoplay(AutoplayOptions options = {});

    // Looks at the screen and acts, before the next frame is stepped. True once the asked number
    // of missions has ended (the run should stop then, with status 0).
    bool BeforeFrame();

    int missionsEnded() const { return missionsEnded_; }
    int shotsFired() const { return shotsFired_; }
    const SkillFigures& figures() const { return figures_; }
    // The missions that have ended, in order; a mission under way is not among them.
    const std::vector<MissionRecord>& records() const { return records_; }
    // Once the run is over: writes the record of a mission that ended but whose results screen
    // did not come up, then the summary line with the save file's path on `out`.
    void Finish(std::ostream& out, const std::string& saveFile);

private:
    // What the player remembers of the scene on screen; forgotten when another scene comes up.
    struct SceneMemory {
        int buildIndex = -1;
        double since = 0;  // frame clock when the scene came up
        bool touched = false;
        int worldTried = -1;        // the world entry pressed last, 0..2
        int gunPicked = -1;         // the gun card pressed, 0..5 (-1: none yet)
        int buying = 0;             // the gun whose offer was opened to buy it, 1..5 (0: none)
        bool buyPressed = false;    // its Buy was pressed
        bool gaveUpBuying = false;  // an offer did not sell: hunt with what is owned
        bool slowMotionTried = false;
    };
    // A deer as the player knows it.
    struct Sighting {
        engine::Ref<engine::GameObject> deer;
        double seenFor = 0;      // seconds in view without a break
        double noticeAfter = 0;  // seconds in view it takes to notice this deer
        bool noticed = false;
        bool wounded = false;  // struck and still alive
        int misses = 0;        // shots in a row that missed it
        double restUntil = 0;  // left alone until then (game time)
    };

    void Intro();
    void Splash();
    void Menu();
    bool Store();
    void Results();
    void Mission(MissionManager& mission);
    void StartMission(MissionManager& mission);
    // Counts the mission under way as ended, once, and logs how it ended.
    void CountMissionEnd();
    // Writes the line and the row of the mission that ended last.
    void ReportMission();

    // The hunt, in its steps.
    void LandShot(const sniper::ShotResult& shot);
    void LookAround(MissionManager& mission, sniper::GunHandler& guns);
    Sighting* ChooseTarget(MissionManager& mission, sniper::GunHandler& guns);
    void Scan(sniper::GunHandler& guns);
    void Shoot(MissionManager& mission, sniper::GunHandler& guns, sniper::Gun& gun,
               Sighting& target);
    Sighting* Find(const engine::GameObject* deer);
    int DeerIndex(const MissionManager& mission, const engine::GameObject* deer) const;

    // Whether a better gun can be bought now, or slow motion is wanted.
    bool WantsToShop() const;
    bool WantsSlowMotion() const;

    // Taps the button of the object at `path` in the middle of its place on the screen, as a
    // finger would. False, with one log line saying why, when there is no such shown button or
    // something else would take a tap there.
    bool Tap(std::string_view path, const std::string& what);
    // Whether the object at `path` exists and is shown.
    static bool Shown(std::string_view path);
    // Whether enough of the frame clock has passed since the last press for another one.
    bool Thought();

    AutoplayOptions options_;
    std::ofstream reportFile_;
    AutoplayRandom random_;
    SkillFigures figures_;
    SceneMemory scene_;
    double lastPress_ = -1e9;
    int missionsEnded_ = 0;
    int shotsFired_ = 0;
    int lossesInARow_ = 0;
    bool stopped_ = false;
    std::string lastRefusal_;  // the last failed tap's line, logged once for a run of them
    std::vector<MissionRecord> records_;
    bool reportPending_ = false;  // the mission that ended last has not been reported yet

    // The mission being played.
    engine::Ref<MissionManager> mission_;
    bool missionUnderway_ = false;
    MissionRecord current_;
    engine::Ref<sniper::GunHandler> guns_;
    std::vector<Sighting> sightings_;
    engine::Ref<engine::GameObject> target_;
    double aimReadyAt_ = 0;   // the aim on the target is settled then (game time)
    double nextShotAt_ = 0;   // no shot before then (game time)
    double lastLook_ = -1e9;  // game time of the last look around
    double slowUntil_ = -1e9;
    float scanYaw_ = 0;  // degrees; the way the player looks while it looks around
    int scanTurn_ = 1;   // +1 turns right, -1 left
    bool scanning_ = false;
    bool shotInAir_ = false;
    engine::Ref<engine::GameObject> shotTarget_;
    int shotIndex_ = -1;  // the aimed deer's place on the mission's list when the shot went out
};

}  // namespace app

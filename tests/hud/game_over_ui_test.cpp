// The results screen's entrance: which elements are up and which sounds have played at each
// moment, on the scaled game clock, however the mission left the time scale.
#include <sstream>

#include "platform/engine/time.h"
#include "results_scene.h"

namespace hud_test {
namespace {

class EntranceTest : public ResultsTest {
protected:
    // The elements shown now, in entrance order, separated by blanks.
    std::string Shown() {
        // The names follow the fixed list and not the moment they came up, so one state gives one
        // string, ready to compare with the timetable.
        std::string out;
        for (const std::string& name : kEntranceElements)
            if (elements[name]->activeSelf()) out += (out.empty() ? "" : " ") + name;
        return out;
    }
    // How often each clip has played, as "YouwinMusic=1 ..." for the clips played at least once.
    static std::string Played() {
        // The stream's position is 0 until something is written, which keeps a blank from the
        // front. A clip with no plays is left out altogether.
        std::ostringstream out;
        for (const std::string& clip : kEntranceClips)
            if (int n = engine::Audio::CountPlayed(clip); n > 0)
                out << (out.tellp() > 0 ? " " : "") << clip << "=" << n;
        return out.str();
    }
};

// `played` holds running totals, not what is new in the row: Menumusic goes from 1 at 0.55 to 6 at
// 1.55, and its seventh play at 2.55 brings no element with it. "panelstar" is the one element
// that goes away again, by 5.55, when slash plays for the second time. The row at 30 shows that
// nothing follows the star.
struct Row {
    // Counted from the load and not from the row before, so the rows have to stay in rising order:
    // the clock is only run forward.
    double at;  // seconds after the screen was loaded
    const char* shown;
    const char* played;
};

// Each row lies between two steps of the entrance, clear of both.
const std::vector<Row> kTimetable = {
    {0.05, "", ""},
    {0.15, "Youwin", "YouwinMusic=1"},
    {0.35, "Youwin Restart", "YouwinMusic=1 ReStartmusic=1"},
    {0.55, "Youwin Restart Rate", "YouwinMusic=1 ReStartmusic=1 Menumusic=1"},
    {0.75, "Youwin Restart Rate More", "YouwinMusic=1 ReStartmusic=1 Menumusic=2"},
    {0.95, "Youwin Restart Rate More Next", "YouwinMusic=1 ReStartmusic=1 Menumusic=3"},
    {1.15, "Youwin Restart Rate More Next Freecoin", "YouwinMusic=1 ReStartmusic=1 Menumusic=4"},
    {1.35, "Youwin Restart Rate More Next Freecoin Menu",
     "YouwinMusic=1 ReStartmusic=1 Menumusic=5"},
    {1.55, "Youwin Restart Rate More Next Freecoin Menu Fb",
     "YouwinMusic=1 ReStartmusic=1 Menumusic=6"},
    {2.45, "Youwin Restart Rate More Next Freecoin Menu Fb",
     "YouwinMusic=1 ReStartmusic=1 Menumusic=6"},
    {2.55, "Youwin Restart Rate More Next Freecoin Menu Fb",
     "YouwinMusic=1 ReStartmusic=1 Menumusic=7"},
    {3.45, "Youwin Restart Rate More Next Freecoin Menu Fb",
     "YouwinMusic=1 ReStartmusic=1 Menumusic=7"},
    {3.55, "Youwin Restart Rate More Next Freecoin Menu Fb Statspanel",
     "YouwinMusic=1 ReStartmusic=1 Menumusic=7 gameoverpanel=1"},
    {4.05, "Youwin Restart Rate More Next Freecoin Menu Fb Statspanel panelstar",
     "YouwinMusic=1 ReStartmusic=1 Menumusic=7 gameoverpanel=1 slash=1"},
    {5.45, "Youwin Restart Rate More Next Freecoin Menu Fb Statspanel panelstar",
     "YouwinMusic=1 ReStartmusic=1 Menumusic=7 gameoverpanel=1 slash=1"},
    {5.55, "Youwin Restart Rate More Next Freecoin Menu Fb Statspanel",
     "YouwinMusic=1 ReStartmusic=1 Menumusic=7 gameoverpanel=1 slash=2"},
    {6.45, "Youwin Restart Rate More Next Freecoin Menu Fb Statspanel",
     "YouwinMusic=1 ReStartmusic=1 Menumusic=7 gameoverpanel=1 slash=2"},
    {6.55, "Youwin Restart Rate More Next Freecoin Menu Fb Statspanel star",
     "YouwinMusic=1 ReStartmusic=1 Menumusic=7 gameoverpanel=1 slash=2 StarMusic=1"},
    {30, "Youwin Restart Rate More Next Freecoin Menu Fb Statspanel star",
     "YouwinMusic=1 ReStartmusic=1 Menumusic=7 gameoverpanel=1 slash=2 StarMusic=1"},
};

TEST_F(EntranceTest, FollowsItsTimetableHoweverTheMissionLeftTheTimeScale) {
    struct Entry {
        const char* name;
        float scaleBefore;
    };
    for (const Entry& e : {Entry{"normal play", 1}, Entry{"ended while paused", 0},
                           Entry{"ended in bullet time", 0.2f}}) {
        SetUp();
        // Set before the load, as a mission would leave it. The screen has to bring the scale back
        // to 1 itself, or at 0 the entrance would not get past its first wait.
        engine::Time::SetTimeScale(e.scaleBefore);
        LoadResults();
        for (const Row& row : kTimetable) {
            // Runs on from the row before, so each entry passes through the timetable once, on a
            // single loaded screen.
            RunTo(row.at);
            EXPECT_EQ(Shown(), row.shown) << e.name << " at " << row.at << " s";
            EXPECT_EQ(Played(), row.played) << e.name << " at " << row.at << " s";
        }
        // No routine may be left waiting at the end, which would mean a step still to come or an
        // entrance started again.
        EXPECT_EQ(ui->runningRoutines(), 0u) << e.name << ": the entrance ran once through";
    }
}

TEST_F(EntranceTest, EverySoundIsAOneShotOnTheEntrancesOwnSource) {
    LoadResults();
    RunTo(7);
    const auto& plays = engine::Audio::Played();
    // The sum of the timetable's last row: 1 YouwinMusic, 1 ReStartmusic, 7 Menumusic, 1
    // gameoverpanel, 2 slash and 1 StarMusic make 13.
    ASSERT_EQ(plays.size(), 13u);
    for (const auto& p : plays) {
        // A one-shot does not cut off the clip before it, which matters here because the early
        // steps are only 0.2 seconds apart.
        EXPECT_TRUE(p.oneShot) << p.clip;
        EXPECT_EQ(p.object, "GameOverUi") << p.clip;
    }
}

TEST_F(EntranceTest, APauseOnTheResultsScreenHoldsTheEntrance) {
    LoadResults();
    RunTo(0.15);
    ASSERT_EQ(Shown(), "Youwin");
    engine::Time::SetTimeScale(0);
    // RunTo goes by real time, which passes during the pause, while the entrance waits on the
    // scaled clock and stays at its first step.
    RunTo(20);
    EXPECT_EQ(Shown(), "Youwin");
    engine::Time::SetTimeScale(1);
    // The entrance had run 0.15 seconds before the pause, so 6.5 more bring it to 6.65, past the
    // star's step at about 6.5.
    RunTo(20 + 6.5);
    EXPECT_EQ(Shown(), "Youwin Restart Rate More Next Freecoin Menu Fb Statspanel star");
}

TEST_F(EntranceTest, UnsetElementsAndClipsAreSkippedAndTheRestGoesOn) {
    // The scene is built as usual and then loses two elements and a clip before its first frame,
    // so the entrance meets them unset from the start.
    engine::SceneManager::SetBuildList({{kResultsIndex, "Results", [this] {
                                             Build();
                                             ui->Rate.reset();
                                             ui->slash.reset();
                                             ui->star.reset();
                                         }}});
    engine::SceneManager::LoadScene(kResultsIndex);
    engine::Engine::ApplySceneLoadNow();
    // LoadResults is not used here, so the moment of entry that the times given to RunTo count
    // from is set by hand.
    enteredAt = engine::Time::realtimeSinceStartup();
    RunTo(7);
    EXPECT_EQ(Shown(), "Youwin Restart More Next Freecoin Menu Fb Statspanel");
    // Only what is unset drops out: Menumusic still plays 7 times although Rate has no element,
    // and StarMusic plays without its star. The two plays of slash are gone.
    EXPECT_EQ(Played(), "YouwinMusic=1 ReStartmusic=1 Menumusic=7 gameoverpanel=1 StarMusic=1");
    EXPECT_TRUE(engine::Log::Contains("results entrance: Rate is not set"));
    EXPECT_TRUE(engine::Log::Contains("results entrance: slash is not set"));
}

}  // namespace
}  // namespace hud_test

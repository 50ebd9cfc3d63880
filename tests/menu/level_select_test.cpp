// The level select: which mission buttons open for the three world counts, what a press of an
// open button records, what a locked one says, and the figures each button shows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "menu/level_select_script.h"
#include "menu/menu_fixture.h"
#include "platform/engine/ui.h"

namespace {

using engine::GameObject;
using menu_test::MenuTest;
using progress::Prefs;

// Fixture for a level select of thirty missions, ten to a world. Tests store the win counts, call
// Build(), add what else they need and then run one frame, in which the script reads the counts,
// sets locks and figures and attaches the click actions.
class LevelSelectTest : public MenuTest {
protected:
    // The level select with thirty buttons (caption child 0, lock child 1) and the gun panel;
    // its first frame has not run yet.
    void Build() {
        GameObject* root = engine::GameObject::Create("LevelSelect");
        select = root->AddComponent<LevelSelectScript>();
        for (int m = 1; m <= 30; ++m) {
            GameObject* button = engine::GameObject::Create("Mission" + std::to_string(m), root);
            button->AddComponent<engine::Button>();
            // Order matters: the caption must be created before the lock, because the lock is
            // found as child 1 and not by name.
            engine::GameObject::Create("Caption", button);
            Hidden("Lock", button);
            select->levels.push_back(button);
        }
        select->Storepanel = Hidden("Storepanel");
        // Wakes the script without running a frame, so a test can still add children or change the
        // list before the buttons are set up.
        engine::Engine::FlushAwake();
    }
    // Missions whose lock is hidden. Every button has one click action: an open one chooses its
    // mission, a locked one says why it is locked.
    std::vector<int> OpenMissions() const {
        std::vector<int> open;
        for (int m = 1; m <= 30; ++m) {
            // Missions are numbered from 1 and the list from 0, hence m - 1 here and in the tests
            // below.
            GameObject* button = select->levels[m - 1].get();
            const bool unlocked = !button->GetChild(1)->activeSelf();
            EXPECT_EQ(button->GetComponent<engine::Button>()->onClick.size(), 1u)
                << "mission " << m;
            if (unlocked) open.push_back(m);
        }
        return open;
    }
    // Both ends are included, so Range(11, 20) gives a whole world of ten.
    static std::vector<int> Range(int from, int to) {
        std::vector<int> out;
        for (int m = from; m <= to; ++m) out.push_back(m);
        return out;
    }
    LevelSelectScript* select = nullptr;
};

// A count of n opens n + 1 missions, limited to the world's ten: 3 opens missions 1 to 4, while 9
// and 25 both open ten. A negative count opens none, not even the first. The worlds do not affect
// each other.
TEST_F(LevelSelectTest, EachWorldOpensOneMoreMissionThanItsCountUpToTen) {
    struct Case {
        const char* name;
        int first, second, third;
        std::vector<int> open;
    };
    auto join = [](std::vector<int> a, const std::vector<int>& b, const std::vector<int>& c) {
        a.insert(a.end(), b.begin(), b.end());
        a.insert(a.end(), c.begin(), c.end());
        return a;
    };
    const std::vector<Case> cases = {
        {"fresh install", 0, 0, 0, {1, 11, 21}},
        {"three won in world 1", 3, 0, 0, join(Range(1, 4), {11}, {21})},
        {"nine won in world 2", 0, 9, 0, join({1}, Range(11, 20), {21})},
        {"twenty-five in world 2", 0, 25, 0, join({1}, Range(11, 20), {21})},
        {"negative in world 3", 0, 0, -1, {1, 11}},
        {"all negative", -1, -1, -1, {}},
    };
    for (const Case& c : cases) {
        SetUp();
        // A zero is not written, so these cases also show that an absent key counts as 0.
        if (c.first) Prefs::SetInt("openworldcompleted", c.first);
        if (c.second) Prefs::SetInt("redstagworldcompleted", c.second);
        if (c.third) Prefs::SetInt("bigbuckgworldcompleted", c.third);
        Build();
        Frames(1);
        EXPECT_EQ(OpenMissions(), c.open) << c.name;
        // The script's fields keep the stored numbers as they are. The limit of ten applies to the
        // buttons, so 25 still reads 25 here.
        EXPECT_EQ(select->levelsCompleted, c.first) << c.name;
        EXPECT_EQ(select->secondworldlevelcompleted, c.second) << c.name;
        EXPECT_EQ(select->thirdworldlevelcompleted, c.third) << c.name;
    }
}

TEST_F(LevelSelectTest, AnOpenButtonChoosesItsMissionAndMovesOnToTheGunPanel) {
    Prefs::SetInt("redstagworldcompleted", 5);
    Build();
    Frames(1);
    // Index 14 is mission 15, the fifth of world 2. Five wins open missions 11 to 16, so it is
    // unlocked.
    auto* fifth = select->levels[14]->GetComponent<engine::Button>();
    ASSERT_TRUE(fifth->Press());
    EXPECT_EQ(Int("NextMissionNum"), 15);
    EXPECT_FALSE(select->gameObject().activeSelf());
    EXPECT_TRUE(select->Storepanel->activeSelf());

    // Shown again, the level select does not run again: a press still runs one action.
    select->gameObject().SetActive(true);
    Frames(1);
    // Cleared so that the 15 checked below must come from the second press.
    Prefs::SetInt("NextMissionNum", 0);
    // Setting up again on reshow would add a second action to the button, and one press would then
    // run twice.
    EXPECT_EQ(fifth->onClick.size(), 1u);
    ASSERT_TRUE(fifth->Press());
    EXPECT_EQ(Int("NextMissionNum"), 15);
}

TEST_F(LevelSelectTest, AClosedButtonChoosesNothing) {
    Build();
    Frames(1);
    // Mission 2, locked because no win is stored. The button does have a click action, but it must
    // neither record a mission nor move on to the gun panel.
    auto* closed = select->levels[1]->GetComponent<engine::Button>();
    closed->Press();
    EXPECT_EQ(Str("NextMissionNum"), "<none>");
    EXPECT_FALSE(select->Storepanel->activeSelf());
}

TEST_F(LevelSelectTest, AButtonWithoutALockIsAnErrorLineNotACrash) {
    Prefs::SetInt("bigbuckgworldcompleted", 9);
    Build();
    GameObject* bare = engine::GameObject::Create("Bare");
    bare->AddComponent<engine::Button>();
    // Two kinds of damage at once: entry 0 has a button but no children, and the list is cut to
    // 25, so entries 25 to 29 do not exist. The script still goes through all thirty places and
    // must check each before use.
    select->levels[0] = bare;
    select->levels.resize(25);
    Frames(1);
    EXPECT_TRUE(engine::Log::Contains("LevelSelectScript: levels entry 0 has no lock overlay"));
    EXPECT_TRUE(engine::Log::Contains("LevelSelectScript: levels entry 25 has no lock overlay"));
    EXPECT_TRUE(engine::Log::Contains("LevelSelectScript: levels entry 29 has no button"));
    // A lock that cannot be found does not cost the button its click action.
    EXPECT_EQ(bare->GetComponent<engine::Button>()->onClick.size(), 1u);
}

// The note names the mission before the pressed one, as long as that lies in the same world.
// Mission 11 is the first of its world and is closed by the negative count, so no win could be
// named and the note just says it is locked.
TEST_F(LevelSelectTest, ALockedButtonSaysForTwoSecondsWhichMissionToWinFirst) {
    Prefs::SetInt("openworldcompleted", 3);
    Prefs::SetInt("redstagworldcompleted", -1);
    Build();
    select->lockedNote = Hidden("LockedNote")->AddComponent<engine::Text>();
    Frames(1);
    struct Case {
        int mission;
        const char* says;
    };
    for (auto [mission, says] :
         {Case{5, "Win mission 4 first"}, Case{10, "Win mission 9 first"},
          Case{11, "Mission 11 is locked"}, Case{22, "Win mission 21 first"}}) {
        // Hidden before each press, so its showing must come from that press and not from the one
        // before.
        select->lockedNote->gameObject().SetActive(false);
        ASSERT_TRUE(select->levels[mission - 1]->GetComponent<engine::Button>()->Press());
        EXPECT_TRUE(select->lockedNote->gameObject().activeSelf()) << mission;
        EXPECT_EQ(select->lockedNote->text, says) << mission;
        EXPECT_EQ(Str("NextMissionNum"), "<none>") << mission;
    }
    // Two seconds after the last press the note goes; a press in between starts them again.
    Seconds(1.5f);
    // Index 5 is mission 6. This press restarts the two seconds: at the next check 3.0 seconds
    // have passed since the loop's last press but only 1.5 since this one. The 0.6 after that
    // makes 2.1, and the note is gone.
    select->levels[5]->GetComponent<engine::Button>()->Press();
    Seconds(1.5f);
    EXPECT_TRUE(select->lockedNote->gameObject().activeSelf());
    EXPECT_EQ(select->lockedNote->text, "Win mission 5 first");
    Seconds(0.6f);
    EXPECT_FALSE(select->lockedNote->gameObject().activeSelf());
    EXPECT_TRUE(select->gameObject().activeSelf()) << "the level select stays";
}

// Two wins give three states in world 1: missions 1 and 2 are won and show tick and figures,
// mission 3 is open and shows figures alone, mission 4 is locked and shows neither.
TEST_F(LevelSelectTest, WonMissionsShowATickAndOpenOnesTheirDeerAndTimeLimit) {
    Prefs::SetInt("openworldcompleted", 2);
    Build();
    for (int m = 1; m <= 30; ++m) {
        GameObject* button = select->levels[m - 1].get();
        // Added after Build(), so the caption and the lock keep places 0 and 1. These children are
        // looked up by name and start hidden, so the script has to show them.
        Hidden("Tick", button);
        Hidden("Deer", button)->AddComponent<engine::Text>();
        Hidden("Time", button)->AddComponent<engine::Text>();
    }
    Frames(1);
    auto shown = [this](int m, const char* child) {
        return select->levels[m - 1]->FindChild(child)->activeSelf();
    };
    auto text = [this](int m, const char* child) {
        return select->levels[m - 1]->FindChild(child)->GetComponent<engine::Text>()->text;
    };
    struct Case {
        int mission;
        bool tick, figures;
        const char* deer;
        const char* time;
    };
    for (auto c :
         {Case{1, true, true, "2 DEER", "TIME 3:20"}, Case{2, true, true, "3 DEER", "TIME 3:20"},
          Case{3, false, true, "5 DEER", "TIME 3:20"}, Case{4, false, false, "", ""},
          Case{11, false, true, "2 DEER", "TIME 1:20"}, Case{12, false, false, "", ""},
          Case{21, false, true, "2 DEER", "TIME 3:20"}}) {
        EXPECT_EQ(shown(c.mission, "Tick"), c.tick) << c.mission;
        EXPECT_EQ(shown(c.mission, "Deer"), c.figures) << c.mission;
        EXPECT_EQ(shown(c.mission, "Time"), c.figures) << c.mission;
        if (!c.figures) continue;
        EXPECT_EQ(text(c.mission, "Deer"), c.deer) << c.mission;
        EXPECT_EQ(text(c.mission, "Time"), c.time) << c.mission;
    }
}

// Whole minutes, then seconds padded to two digits: 200 is 3 * 60 + 20, so "3:20". Fractions are
// dropped, which makes 9.5 read "0:09", and a negative time reads as zero.
TEST(LevelSelectText, TimeLimitsReadAsMinutesAndSeconds) {
    struct Case {
        float seconds;
        const char* text;
    };
    for (auto [seconds, text] : {Case{200, "3:20"}, Case{80, "1:20"}, Case{500, "8:20"},
                                 Case{60, "1:00"}, Case{9.5f, "0:09"}, Case{-3, "0:00"}})
        EXPECT_EQ(LevelSelectScript::TimeLimitText(seconds), text) << seconds;
}

}  // namespace

// The level select: which mission buttons open for the three world counts, and what a press of an
// open button records.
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
            engine::GameObject::Create("Caption", button);
            Hidden("Lock", button);
            select->levels.push_back(button);
        }
        select->Storepanel = Hidden("Storepanel");
        engine::Engine::FlushAwake();
    }
    // Missions whose lock is hidden and whose button has a click action.
    std::vector<int> OpenMissions() const {
        std::vector<int> open;
        for (int m = 1; m <= 30; ++m) {
            GameObject* button = select->levels[m - 1].get();
            const bool unlocked = !button->GetChild(1)->activeSelf();
            const bool acts = !button->GetComponent<engine::Button>()->onClick.empty();
            EXPECT_EQ(unlocked, acts) << "mission " << m;
            if (unlocked) open.push_back(m);
        }
        return open;
    }
    static std::vector<int> Range(int from, int to) {
        std::vector<int> out;
        for (int m = from; m <= to; ++m) out.push_back(m);
        return out;
    }
    LevelSelectScript* select = nullptr;
};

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
        if (c.first) Prefs::SetInt("openworldcompleted", c.first);
        if (c.second) Prefs::SetInt("redstagworldcompleted", c.second);
        if (c.third) Prefs::SetInt("bigbuckgworldcompleted", c.third);
        Build();
        Frames(1);
        EXPECT_EQ(OpenMissions(), c.open) << c.name;
        EXPECT_EQ(select->levelsCompleted, c.first) << c.name;
        EXPECT_EQ(select->secondworldlevelcompleted, c.second) << c.name;
        EXPECT_EQ(select->thirdworldlevelcompleted, c.third) << c.name;
    }
}

TEST_F(LevelSelectTest, AnOpenButtonChoosesItsMissionAndMovesOnToTheGunPanel) {
    Prefs::SetInt("redstagworldcompleted", 5);
    Build();
    Frames(1);
    auto* fifth = select->levels[14]->GetComponent<engine::Button>();
    ASSERT_TRUE(fifth->Press());
    EXPECT_EQ(Int("NextMissionNum"), 15);
    EXPECT_FALSE(select->gameObject().activeSelf());
    EXPECT_TRUE(select->Storepanel->activeSelf());

    // Shown again, the level select does not run again: a press still runs one action.
    select->gameObject().SetActive(true);
    Frames(1);
    Prefs::SetInt("NextMissionNum", 0);
    EXPECT_EQ(fifth->onClick.size(), 1u);
    ASSERT_TRUE(fifth->Press());
    EXPECT_EQ(Int("NextMissionNum"), 15);
}

TEST_F(LevelSelectTest, AClosedButtonChoosesNothing) {
    Build();
    Frames(1);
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
    select->levels[0] = bare;
    select->levels.resize(25);
    Frames(1);
    EXPECT_TRUE(engine::Log::Contains("LevelSelectScript: levels entry 0 has no lock overlay"));
    EXPECT_TRUE(engine::Log::Contains("LevelSelectScript: levels entry 25 has no lock overlay"));
    EXPECT_TRUE(engine::Log::Contains("LevelSelectScript: levels entry 29 has no button"));
    EXPECT_EQ(bare->GetComponent<engine::Button>()->onClick.size(), 1u);
}

}  // namespace

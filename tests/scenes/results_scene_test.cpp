// The results scene as the game builds it: outcome, figures and the way on.
#include "scenes/results_scene.h"

#include <gtest/gtest.h>

#include <optional>

#include "platform/engine/engine.h"
#include "platform/engine/ui.h"
#include "platform/engine/world.h"
#include "platform/progress_store/memory_store.h"
#include "platform/progress_store/prefs.h"

using namespace engine;

namespace {

class ResultsSceneTest : public ::testing::Test {
protected:
    std::optional<engine::World> world_;

    void SetUp() override {
        world_.emplace();
        Log::SetEcho(false);
        std::vector<SceneEntry> list;
        for (int i = 0; i < 7; ++i) {
            static const char* names[] = {"IntroCinematic", "Splash",   "RateCheck", "MainMenu",
                                          "Big Buck 1",     "red stag", "Mission1"};
            list.push_back({i, names[i], [] {}});
        }
        list.push_back({scenes::kResultsIndex, scenes::kResultsName, scenes::BuildResultsScene});
        SceneManager::SetBuildList(list);
    }
    static void Run(float seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 60 + 0.5f); ++i) Engine::Step(1.0f / 60);
    }
    static GameObject* At(const char* path) {
        for (auto* root : Engine::Roots()) {
            std::string_view p(path);
            auto cut = p.find('/');
            if (root->name != p.substr(0, cut)) continue;
            return cut == std::string_view::npos ? root : root->FindChild(p.substr(cut + 1));
        }
        return nullptr;
    }
    static std::string TextAt(const char* path) {
        auto* g = At(path);
        auto* t = g ? g->GetComponent<Text>() : nullptr;
        return t ? t->text : "<none>";
    }
    void Enter() {
        SceneManager::LoadScene(scenes::kResultsIndex);
        Engine::ApplySceneLoadNow();
    }
};

TEST_F(ResultsSceneTest, AWinShowsItsFiguresAndNextLeadsToTheNextMissionsWorld) {
    struct Case {
        int nextMission;
        const char* panel;
        int scene;
    };
    for (auto [next, panel, scene] :
         {Case{2, "Results/Loading_Panel1", 4}, Case{11, "Results/Loading_Panel2", 5},
          Case{25, "Results/Loading_Panel3", 6}}) {
        SetUp();
        progress::Prefs::SetInt("DidUserWin", 1);
        progress::Prefs::SetInt("CheckHeadShot", 3);
        progress::Prefs::SetInt("totalTargetHunt", 2);
        progress::Prefs::SetInt("Missiontargethunt", -2);
        progress::Prefs::SetInt("DeerTotalcoin", 40);
        progress::Prefs::SetInt("NextMissionNum", next);
        Enter();
        Run(0.1f);
        ASSERT_NE(At("Results/WinPanel"), nullptr);
        EXPECT_TRUE(At("Results/WinPanel")->activeSelf()) << next;
        EXPECT_FALSE(At("Results/LosePanel")->activeSelf()) << next;
        EXPECT_EQ(TextAt("Results/Entrance/Statspanel/Headshots"), "3") << next;
        EXPECT_EQ(TextAt("Results/Entrance/Statspanel/Coins"), "40") << next;

        Run(15);  // the entrance has shown every button
        auto* nextButton = At("Results/Entrance/Next")->GetComponent<Button>();
        ASSERT_TRUE(nextButton->pressable()) << next;
        EXPECT_TRUE(nextButton->Press());
        EXPECT_TRUE(At(panel)->activeInHierarchy()) << next;
        Run(9.5f);
        EXPECT_EQ(SceneManager::GetActiveScene().buildIndex, scenes::kResultsIndex)
            << "the bar fills for over ten seconds first";
        Run(2);
        EXPECT_EQ(SceneManager::GetActiveScene().buildIndex, scene) << next;
    }
}

TEST_F(ResultsSceneTest, ALossShowsTheLosePanelAndMenuLeadsHome) {
    progress::Prefs::SetInt("DidUserWin", 0);
    Enter();
    Run(15);
    EXPECT_TRUE(At("Results/LosePanel")->activeSelf());
    EXPECT_FALSE(At("Results/WinPanel")->activeSelf());
    ASSERT_TRUE(At("Results/Entrance/Menu")->GetComponent<Button>()->Press());
    EXPECT_TRUE(At("Results/LoadMenupanel")->activeInHierarchy());
    Run(12);
    EXPECT_EQ(SceneManager::GetActiveScene().name, "MainMenu");
}

}  // namespace

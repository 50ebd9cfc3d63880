// The results scene as the game builds it: outcome, figures and the way on, and its layout.
#include "scenes/results_scene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "hud/final_scene_button_manager.h"
#include "menu/menu_settings.h"
#include "platform/engine/engine.h"
#include "platform/engine/link_opener.h"
#include "platform/engine/ui.h"
#include "platform/engine/world.h"
#include "platform/progress_store/memory_store.h"
#include "platform/progress_store/prefs.h"

using namespace engine;

namespace {

// Builds the results scene from stored figures in a fresh world and checks what it shows and where
// its buttons lead. Tests that need stored values write them to Prefs after SetUp has made the
// world and before Enter builds the scene, then step frames with Run so that the entrance and the
// load panels play out. The layout tests further down reuse this setup to compare rectangles, draw
// order and click targets of the same objects.
class ResultsSceneTest : public ::testing::Test {
protected:
    // emplace in SetUp destroys the world held here before it builds the next, so a test may call
    // SetUp again to start over.
    std::optional<engine::World> world_;

    void SetUp() override {
        world_.emplace();
        Log::SetEcho(false);
        std::vector<SceneEntry> list;
        for (int i = 0; i < 7; ++i) {
            // These scenes take build indices 0 to 6 and have empty build steps, so a switch to
            // one shows up as the active scene's index or name without building its content.
            static const char* names[] = {"IntroCinematic", "Splash",   "RateCheck", "MainMenu",
                                          "Big Buck 1",     "red stag", "Mission1"};
            list.push_back({i, names[i], [] {}});
        }
        list.push_back({scenes::kResultsIndex, scenes::kResultsName, scenes::BuildResultsScene});
        SceneManager::SetBuildList(list);
    }
    // Steps whole frames of a sixtieth of a second. Adding 0.5 before the cast rounds to the
    // nearest count: 0.1 s gives 6 frames and 9.5 s gives 570, where plain truncation could lose
    // one to float rounding.
    static void Run(float seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 60 + 0.5f); ++i) Engine::Step(1.0f / 60);
    }
    // Splits the path at its first slash: the part before it must equal a root's name, the rest
    // goes to that root's FindChild. A path without a slash names the root itself. The first root
    // with the name settles the answer.
    static GameObject* At(const char* path) {
        for (auto* root : Engine::Roots()) {
            std::string_view p(path);
            auto cut = p.find('/');
            if (root->name != p.substr(0, cut)) continue;
            return cut == std::string_view::npos ? root : root->FindChild(p.substr(cut + 1));
        }
        return nullptr;
    }
    // A missing object and an object without a Text give the same marker, so a failed comparison
    // prints it instead of dereferencing null.
    static std::string TextAt(const char* path) {
        auto* g = At(path);
        auto* t = g ? g->GetComponent<Text>() : nullptr;
        return t ? t->text : "<none>";
    }
    // The load is applied at once rather than left for a later step, so objects can be looked up
    // as soon as this returns. No frame of the scene has run yet.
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
    // One mission for each of the three worlds: 2 leads to scene 4, 11 to scene 5 and 25 to scene
    // 6, each behind its own load panel.
    for (auto [next, panel, scene] :
         {Case{2, "Results/Loading_Panel1", 4}, Case{11, "Results/Loading_Panel2", 5},
          Case{25, "Results/Loading_Panel3", 6}}) {
        // The framework has already called SetUp once; calling it in the loop gives each mission a
        // new world, so the scene reached by the previous pass does not carry over.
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
        // The switch is bounded from both sides: 9.5 s after the press the results scene is still
        // active, and at 11.5 s the mission's scene is.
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

namespace {

// The screen's layout once its entrance is over: the title, star, banner and figures keep apart,
// every button is an icon with its caption under it, reachable where it is drawn, and the bottom
// middle stays free for an advert banner.
class ResultsLayoutTest : public ResultsSceneTest {
protected:
    // Text wins over Image, so an object carrying both yields its Text's rectangle. A missing
    // object yields an empty rectangle, which the area check in the next test reports. An object
    // that exists must have one of the two.
    static Rect RectOf(const char* path) {
        GameObject* g = At(path);
        if (!g) return {};
        if (auto* t = g->GetComponent<Text>()) return t->rect;
        return g->GetComponent<Image>()->rect;
    }
    // The comparisons are strict, so rectangles that share just an edge do not meet: one from x
    // 320 to 420 keeps clear of one that starts at 420.
    static bool Meet(const Rect& a, const Rect& b) {
        return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height &&
               b.y < a.y + a.height;
    }
};

TEST_F(ResultsLayoutTest, TheTitleTheStarAndTheFiguresHaveRectsOfTheirOwn) {
    Enter();
    const char* parts[] = {"Results/WinPanel/Title",
                           "Results/Entrance/star",
                           "Results/Entrance/Statspanel/Headshots",
                           "Results/Entrance/Statspanel/HeadshotsCaption",
                           "Results/Entrance/Statspanel/TotalHunt",
                           "Results/Entrance/Statspanel/TotalHuntCaption",
                           "Results/Entrance/Statspanel/MissionTarget",
                           "Results/Entrance/Statspanel/MissionTargetCaption",
                           "Results/Entrance/Statspanel/Coins",
                           "Results/Entrance/Statspanel/CoinsCaption"};
    for (std::size_t i = 0; i < std::size(parts); ++i) {
        const Rect a = RectOf(parts[i]);
        EXPECT_GT(a.width * a.height, 0) << parts[i];
        EXPECT_TRUE(a.x >= 0 && a.y >= 0 && a.x + a.width <= 1280 && a.y + a.height <= 720)
            << parts[i] << " lies on the screen";
        for (std::size_t j = i + 1; j < std::size(parts); ++j)
            EXPECT_FALSE(Meet(a, RectOf(parts[j]))) << parts[i] << " meets " << parts[j];
    }
    // The inner loop starts at 1 to leave out the title, which is a child of WinPanel and may lie
    // on its banner.
    for (const char* banner : {"Results/WinPanel", "Results/LosePanel"})
        for (std::size_t i = 1; i < std::size(parts); ++i)
            EXPECT_FALSE(Meet(RectOf(banner), RectOf(parts[i]))) << banner << " meets " << parts[i];
    // Just the win title went through the checks above; the equal y puts the loss title at the
    // same height.
    EXPECT_EQ(RectOf("Results/WinPanel/Title").y, RectOf("Results/LosePanel/Title").y);
}

TEST_F(ResultsLayoutTest, EachFigureSaysWhatItCounts) {
    progress::Prefs::SetInt("Missiontargethunt", -3);
    Enter();
    Run(0.1f);
    struct Case {
        const char* figure;
        const char* caption;
    };
    for (auto [figure, caption] :
         {Case{"Headshots", "HEAD SHOTS, ALL MISSIONS"}, Case{"TotalHunt", "DEER THIS MISSION"},
          Case{"MissionTarget", "CHANGE IN TARGETS LEFT"}, Case{"Coins", "COIN BALANCE"}}) {
        const std::string row = std::string("Results/Entrance/Statspanel/") + figure;
        EXPECT_EQ(TextAt((row + "Caption").c_str()), caption);
    }
    EXPECT_EQ(TextAt("Results/Entrance/Statspanel/MissionTarget"), "-3") << "as stored";
}

TEST_F(ResultsLayoutTest, EveryButtonIsAnIconWithACaptionAndTheBottomMiddleStaysFree) {
    for (bool won : {true, false}) {
        SetUp();
        progress::Prefs::SetInt("DidUserWin", won ? 1 : 0);
        Enter();
        Run(8);
        struct Case {
            const char* name;
            std::string caption;
        };
        const Case cases[] = {
            {"Menu", "MENU"},
            {"Freecoin", "FREE COINS"},
            {"More", "MORE GAMES"},
            {"Rate", "RATE US"},
            {"Fb", "SHARE"},
            {"Next", won ? "NEXT MISSION" : "TRY AGAIN"},
            {"Restart", won ? "PLAY ON" : "RESTART"},
        };
        // The advert's strip: the lowest 60 pixels between x 420 and 860.
        const Rect strip{420, 660, 440, 60};
        // Rectangles of the buttons already visited: comparing each new one with them covers every
        // pair once, 21 pairs for seven buttons.
        std::vector<Rect> taken;
        for (const Case& c : cases) {
            const std::string path = std::string("Results/Entrance/") + c.name;
            GameObject* g = At(path.c_str());
            ASSERT_NE(g, nullptr) << c.name;
            auto* button = g->GetComponent<Button>();
            auto* icon = g->GetComponent<Image>();
            auto* caption = g->GetComponent<Text>();
            ASSERT_TRUE(button && icon && caption) << c.name;
            EXPECT_TRUE(button->pressable()) << c.name;
            EXPECT_EQ(caption->text, c.caption)
                << c.name << (won ? " after a win" : " after a loss");
            EXPECT_FALSE(icon->sprite.empty()) << c.name;
            EXPECT_GE(caption->rect.y, icon->rect.y + icon->rect.height) << c.name << ": under";
            // Rate and More must answer clicks at (510, 640) and (690, 640), within the strip's
            // columns, so they have to end by its top edge at y 660.
            EXPECT_FALSE(Meet(button->rect, strip)) << c.name << " lies in the advert's strip";
            for (const Rect& other : taken)
                EXPECT_FALSE(Meet(button->rect, other)) << c.name << " meets another button";
            taken.push_back(button->rect);
            // A click on its icon or its caption presses it: nothing else takes it there.
            for (const Rect& r : {icon->rect, caption->rect})
                EXPECT_EQ(ui::ButtonAt(r.x + r.width / 2, r.y + r.height / 2), button) << c.name;
        }
        // The places the buttons have always taken clicks at (their centres before they had
        // icons), so a player's habit and recorded clicks still press them.
        struct Habit {
            const char* name;
            float x, y;
        };
        for (auto [name, x, y] :
             {Habit{"Restart", 330, 640}, Habit{"Rate", 510, 640}, Habit{"More", 690, 640},
              Habit{"Next", 950, 640}, Habit{"Fb", 1170, 640}, Habit{"Menu", 110, 80},
              Habit{"Freecoin", 1170, 80}}) {
            const std::string path = std::string("Results/Entrance/") + name;
            EXPECT_EQ(ui::ButtonAt(x, y), At(path.c_str())->GetComponent<Button>())
                << name << " at (" << x << ", " << y << ")";
        }
        const auto* star = At("Results/Entrance/star")->GetComponent<Image>();
        EXPECT_NE(star->color, At("Results/Entrance/Fb")->GetComponent<Image>()->color);
        // Blue tells the two tints apart: below 0.5 counts as gold, from 0.5 up as silver.
        // Comparing with won checks both outcomes in one line.
        EXPECT_EQ(star->color.b < 0.5f, won) << "a gold star for a win, a silver one for a loss";
    }
}

TEST_F(ResultsLayoutTest, TheGlintLiesBehindTheFigures) {
    Enter();
    Run(4.2f);  // the glint is up from 4 s to 5.5 s
    ASSERT_TRUE(At("Results/Entrance/panelstar")->activeInHierarchy());
    const std::vector<Widget*> order = ui::DrawOrder();
    // Position in the draw order, where a later place means drawn on top. A widget that is not in
    // the list gets the list's size, so the glint itself has to be listed for the comparisons
    // below to hold.
    auto place = [&order](const char* path) {
        const Widget* w = At(path)->GetComponent<Text>();
        if (!w) w = At(path)->GetComponent<Image>();
        return std::find(order.begin(), order.end(), w) - order.begin();
    };
    const auto glint = place("Results/Entrance/panelstar");
    for (const char* later :
         {"Results/Entrance/Statspanel", "Results/Entrance/Statspanel/Headshots",
          "Results/Entrance/Statspanel/CoinsCaption", "Results/Entrance/Youwin"})
        EXPECT_LT(glint, place(later)) << later;
    EXPECT_FALSE(At("Results/Entrance/panelstar")->GetComponent<Image>()->raycastTarget);
}

}  // namespace

namespace {

TEST_F(ResultsLayoutTest, TheLinkButtonsOpenThePagesTheirCaptionsName) {
    Enter();
    Run(8);
    // The expected pages come from the manager component in the built scene and, for More, from a
    // default Settings, so the test follows those values when they change.
    const auto* manager = At("FinalSceneButtonManager")->GetComponent<FinalSceneButtonManager>();
    struct Case {
        const char* button;
        std::string page;
    };
    for (const Case& c :
         {Case{"More", menu::Settings{}.developerPageUrl}, Case{"Freecoin", manager->freeGunURL},
          Case{"Fb", manager->facebookURL}, Case{"Rate", manager->RateUSURL}}) {
        // Emptied before each press, so the size of 1 counts this button's link alone; a press
        // that opens two pages or none fails.
        LinkOpener::ClearOpened();
        ASSERT_TRUE(At((std::string("Results/Entrance/") + c.button).c_str())
                        ->GetComponent<Button>()
                        ->Press())
            << c.button;
        ASSERT_EQ(LinkOpener::Opened().size(), 1u) << c.button;
        EXPECT_EQ(LinkOpener::Opened().back(), c.page) << c.button;
    }
}

}  // namespace

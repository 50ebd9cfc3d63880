// The results screen and the loading cards as the window draws them, at the reference size and
// in a smaller window: what each element of the results screen draws (found by hiding it and
// comparing) keeps clear of the others, and a loading card lets nothing under it show through.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "desktop/png.h"
#include "desktop/screen_fit.h"
#include "desktop_fixture.h"
#include "platform/engine/scene_manager.h"
#include "platform/engine/ui.h"

namespace {

using desktop::Picture;
using engine::GameObject;

// The pixels where two pictures of the same size differ by more than `threshold` on a channel.
struct Footprint {
    // The box starts inside out, so the first differing pixel sets all four edges through min and
    // max without a special case.
    int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;  // x1, y1 inclusive
    int pixels = 0;
    // Compares the surrounding boxes, not single pixels, which is stricter: shapes that interlock
    // without touching still meet. Edges are inclusive, so columns 10 to 20 meet 20 to 30 but not
    // 21 to 30. A footprint without pixels meets nothing.
    bool Meets(const Footprint& o) const {
        return pixels && o.pixels && x0 <= o.x1 && o.x0 <= x1 && y0 <= o.y1 && o.y0 <= y1;
    }
    std::string Describe() const {
        return "(" + std::to_string(x0) + ", " + std::to_string(y0) + ") to (" +
               std::to_string(x1) + ", " + std::to_string(y1) + ")";
    }
};

// Walks the size of a, so b must be at least as large. Alpha is not compared. With the default
// threshold a channel change of 24 is ignored and 25 counts.
Footprint Difference(const Picture& a, const Picture& b, int threshold = 24) {
    Footprint f;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) {
            const auto p = a.At(x, y), q = b.At(x, y);
            if (std::abs(p.r - q.r) <= threshold && std::abs(p.g - q.g) <= threshold &&
                std::abs(p.b - q.b) <= threshold)
                continue;
            ++f.pixels;
            f.x0 = std::min(f.x0, x);
            f.y0 = std::min(f.y0, y);
            f.x1 = std::max(f.x1, x);
            f.y1 = std::max(f.y1, y);
        }
    return f;
}

// Keeps the screenshots for a look by eye when DEERHUNT_TEST_SHOTS names a folder.
void Keep(const Picture& p, const std::string& name) {
    const char* dir = std::getenv("DEERHUNT_TEST_SHOTS");
    // An unset variable and an empty one both mean that nothing is kept.
    if (!dir || !*dir) return;
    std::string file = name;
    // Scene paths contain slashes, which would otherwise point into subfolders:
    // "card_Results/Loading_Panel1" becomes "card_Results_Loading_Panel1".
    for (char& c : file)
        if (c == '/' || c == ' ') c = '_';
    std::string error;
    EXPECT_TRUE(desktop::WritePng(std::string(dir) + "/" + file + ".png", p, error)) << error;
}

class ResultsScreenTest : public desktop_test::DrawingTest {
protected:
    // Finds an object by path: the part before the first slash must equal a root's name, and the
    // rest goes to that root's FindChild. If the child is not there, the search goes on with
    // further roots of the same name. Returns null when nothing matches, so callers that can't be
    // sure of the path check first.
    static GameObject* At(const std::string& path) {
        const std::size_t cut = path.find('/');
        for (GameObject* root : engine::Engine::Roots()) {
            if (root->name != path.substr(0, cut)) continue;
            if (cut == std::string::npos) return root;
            if (GameObject* found = root->FindChild(path.substr(cut + 1))) return found;
        }
        return nullptr;
    }
    static void Steps(float seconds) {
        // Advances the game in fixed steps of a sixtieth of a second. Adding 0.5 rounds to the
        // nearest count, so a product that comes out slightly under a whole number does not lose a
        // step; 10.5 seconds give 630 steps.
        for (int i = 0; i < static_cast<int>(seconds * 60 + 0.5f); ++i)
            engine::Engine::Step(1.0f / 60);
    }
    // The results screen after a win or a loss with wide figures, once its entrance is over.
    static void Enter(bool won, int nextMission = 2) {
        // The figures are stored before the scene is loaded, so they are in place whenever the
        // screen reads them. Long numbers and minus signs make the texts wide, where an overlap is
        // likeliest.
        progress::Prefs::SetInt("DidUserWin", won ? 1 : 0);
        progress::Prefs::SetInt("CheckHeadShot", 123456);
        progress::Prefs::SetInt("totalTargetHunt", 12);
        progress::Prefs::SetInt("Missiontargethunt", -12);
        progress::Prefs::SetInt("DeerTotalcoin", -1234567);
        progress::Prefs::SetInt("NextMissionNum", nextMission);
        engine::SceneManager::LoadScene(7);
        // Carries out the requested load at once, so that the steps below run in the new scene.
        engine::Engine::ApplySceneLoadNow();
        Steps(8);
    }
    static Picture Draw(desktop::FrontEnd& v) {
        v.Draw();
        return v.ReadPixels();
    }
};

TEST_F(ResultsScreenTest, TheTitleTheStarAndTheFiguresNeverShareAPixel) {
    // A second, smaller window beside the fixture's own view; both draw the same scene.
    desktop::FrontEnd small;
    ASSERT_TRUE(small.Open({desktop::WindowMode::Offscreen, 960, 540, false}));
    struct Element {
        std::string name;
        std::string path;
        bool text;    // a Text, else an Image
        bool inRect;  // draws inside its rect only
    };
    const char* figures[] = {"Headshots", "TotalHunt", "MissionTarget", "Coins"};
    for (bool won : {true, false}) {
        const std::string banner = won ? "Results/WinPanel" : "Results/LosePanel";
        // The title must stay at index 0, because the banner check further down skips that entry.
        std::vector<Element> elements = {{"title", banner + "/Title", true, true},
                                         {"star", "Results/Entrance/star", false, false}};
        for (const char* f : figures) {
            const std::string row = std::string("Results/Entrance/Statspanel/") + f;
            elements.push_back({f, row, true, true});
            elements.push_back({std::string(f) + " caption", row + "Caption", true, true});
        }
        for (desktop::FrontEnd* v : {view, &small}) {
            SetUp();
            Enter(won);
            const std::string shot = std::string(won ? "win" : "loss") + "_" +
                                     std::to_string(v->width()) + "x" + std::to_string(v->height());
            ASSERT_TRUE(At(banner)->activeSelf()) << shot;
            // The picture with everything visible, against which each hidden element is compared.
            const Picture all = Draw(*v);
            Keep(all, "results_" + shot);
            const auto fit = desktop::ScreenFit::For(v->width(), v->height());
            // Runs parallel to elements: entry i is the footprint of elements[i].
            std::vector<Footprint> drawn;
            for (const Element& e : elements) {
                GameObject* g = At(e.path);
                ASSERT_NE(g, nullptr) << e.path;
                engine::Widget* w =
                    e.text ? static_cast<engine::Widget*>(g->GetComponent<engine::Text>())
                           : g->GetComponent<engine::Image>();
                ASSERT_NE(w, nullptr) << e.path;
                // Only this widget is missing from the second picture, so the difference is
                // exactly what it contributes. It is switched on again before the next one is
                // measured, or its pixels would be counted there too.
                w->enabled = false;
                drawn.push_back(Difference(all, Draw(*v)));
                w->enabled = true;
                const Footprint& f = drawn.back();
                // Guards the overlap checks: an element that draws nothing has an empty footprint,
                // which meets nothing and would pass them unnoticed.
                EXPECT_GT(f.pixels, 40) << shot << ": " << e.name << " is drawn";
                if (!e.inRect) continue;
                // The widget's rect is converted to this window's pixels before the comparison;
                // one pixel of slack on each side allows for rounding.
                const engine::Rect r = fit.ToWindow(w->rect);
                EXPECT_TRUE(f.x0 >= r.x - 1 && f.y0 >= r.y - 1 && f.x1 <= r.x + r.width + 1 &&
                            f.y1 <= r.y + r.height + 1)
                    << shot << ": " << e.name << " draws at " << f.Describe()
                    << ", outside its rect";
            }
            // Takes each pair once. Ten elements, the title, the star and four figures with
            // captions, make 45 pairs.
            for (std::size_t i = 0; i < drawn.size(); ++i)
                for (std::size_t j = i + 1; j < drawn.size(); ++j)
                    EXPECT_FALSE(drawn[i].Meets(drawn[j]))
                        << shot << ": " << elements[i].name << " at " << drawn[i].Describe()
                        << " meets " << elements[j].name << " at " << drawn[j].Describe();
            // The banner keeps clear of the star and the figures (its title lies on it).
            GameObject* plate = At(banner);
            auto* image = plate->GetComponent<engine::Image>();
            // The image and the title are hidden together, so the footprint covers the banner with
            // its text. Both are restored after drawing.
            image->enabled = false;
            At(banner + "/Title")->SetActive(false);
            const Footprint ribbon = Difference(all, Draw(*v));
            image->enabled = true;
            At(banner + "/Title")->SetActive(true);
            // Starts at 1 to leave out the title, which is part of the banner's footprint and
            // would meet it.
            for (std::size_t i = 1; i < drawn.size(); ++i)
                EXPECT_FALSE(ribbon.Meets(drawn[i]))
                    << shot << ": the banner at " << ribbon.Describe() << " meets "
                    << elements[i].name << " at " << drawn[i].Describe();
        }
    }
    small.Close();
}

// Every loading card of the game, shown over its screen: hiding everything drawn before the card
// changes no pixel, so nothing under it shows through.
TEST_F(ResultsScreenTest, ALoadingCardHidesEverythingUnderIt) {
    struct Case {
        const char* name;
        std::function<void()> enter;  // loads the screen and brings it to the card's moment
        const char* card;
    };
    // Builds an entry step for a card of the results screen: enter after a win, press the named
    // button, then allow one second for the card to appear. The mission number is a parameter
    // because the card shown for a button can depend on it.
    auto results = [](const char* button, int nextMission) {
        return [button, nextMission] {
            Enter(true, nextMission);
            ASSERT_TRUE(At(std::string("Results/Entrance/") + button)
                            ->GetComponent<engine::Button>()
                            ->Press());
            Steps(1);
        };
    };
    auto load = [](const char* scene, float seconds, std::function<void()> then) {
        // Captures by copy, since the returned function is called after load has ended and its
        // parameters are gone.
        return [=] {
            engine::SceneManager::LoadScene(scene);
            engine::Engine::ApplySceneLoadNow();
            Steps(seconds);
            // An empty function means the card comes up by itself and there is nothing to press or
            // show.
            if (then) then();
            Steps(0.5f);
        };
    };
    auto show = [](const char* path) { return [path] { At(path)->SetActive(true); }; };
    const Case cases[] = {
        {"results, next mission's world", results("Next", 2), "Results/Loading_Panel1"},
        {"results, back to the menu", results("Menu", 2), "Results/LoadMenupanel"},
        {"results, world 3", results("Restart", 25), "Results/Loading_Panel3"},
        {"menu, world 2", load("MainMenu", 1, show("Menu/Loading_Panel2")), "Menu/Loading_Panel2"},
        {"title",
         load("Splash", 8,
              [] {
                  // With the 8 seconds before the press and the half second added by load, the
                  // card is examined about 19 seconds after the title scene was loaded.
                  At("Splash/TouchScreenbtn")->GetComponent<engine::Button>()->Press();
                  Steps(10.5f);
              }),
         "Splash/gameLogo/Loadpanel"},
        {"rating check", load("RateCheck", 0.5f, nullptr), "RateCheck/LoadingScreen"},
    };
    for (const Case& c : cases) {
        SetUp();
        progress::Prefs::SetString("CanShowAds", "false");  // no advert over the card
        c.enter();
        GameObject* card = At(c.card);
        ASSERT_NE(card, nullptr) << c.name;
        // Asks for the whole chain of parents to be active, as a card under an inactive parent
        // would not be on screen.
        ASSERT_TRUE(card->activeInHierarchy()) << c.name;
        const Picture shown = Shot();
        Keep(shown, std::string("card_") + c.card);
        // Everything drawn before the card is under it.
        std::vector<engine::Widget*> under;
        // Collects widgets in drawing order up to the one on the card's own object. What follows,
        // such as the card's text, stays visible in both pictures.
        for (engine::Widget* w : engine::ui::DrawOrder()) {
            if (&w->gameObject() == card) break;
            under.push_back(w);
        }
        // With nothing to hide, the two pictures would be equal and the check would prove nothing.
        ASSERT_GE(under.size(), 2u) << c.name << ": the card lies over a screen";
        for (engine::Widget* w : under) w->enabled = false;
        const Picture alone = Shot();
        for (engine::Widget* w : under) w->enabled = true;
        // A threshold of 0 counts even a change of one step in a colour channel, so a card that is
        // slightly transparent is caught.
        const Footprint showing = Difference(shown, alone, 0);
        EXPECT_EQ(showing.pixels, 0)
            << c.name << ": what lies under the card shows at " << showing.Describe();
    }
}

}  // namespace

/*
 * Lets a test enter the results screen without scene files. LoadResults keeps the options and
 * applies the load at once, which runs Build; that creates the panels and labels first, then the
 * controller and the entrance, and points their fields at them. The fixture's handles name the
 * same objects, so a test can press a button through ButtonOf and watch the effect on panels,
 * labels and loaders. Values that the screen reads on entry have to be saved before LoadResults,
 * and RunTo counts its time from that call.
 */
#pragma once
// A results screen built in code: the results controller with its panels, labels and loading
// panels, and the entrance sequence with its banner, buttons, panel, flash, star and clips. The
// buttons are bound as the game's results scene binds them.
#include <map>
#include <string>
#include <vector>

#include "hud/final_scene_button_manager.h"
#include "hud/game_over_ui.h"
#include "hud_fixture.h"
#include "platform/engine/ui.h"

namespace hud_test {

// Stands in for a loading panel's loader: starts a routine on its first shown frame and counts
// the frames it runs and the times its panel was hidden.
class FakeLoader : public engine::Component {
public:
    int starts = 0;
    int framesRun = 0;
    int disabled = 0;
    void Start() override {
        ++starts;
        StartCoroutine(Run());
    }
    void OnDisable() override { ++disabled; }
    // Has no end of its own. Each pass waits for the next frame; without that wait the loop would
    // never give control back to the engine.
    engine::Routine Run() {
        for (;;) {
            ++framesRun;
            co_await engine::NextFrame{};
        }
    }
};

inline constexpr int kResultsIndex = 7;

// How the scene looks before the controller's first frame. Without labels the four text fields are
// null; the other two options leave a panel visible, as a scene may have been saved.
struct ResultsOptions {
    bool withLabels = true;
    bool rateUsShownInScene = false;
    bool losePanelShownInScene = false;
};

// Names of the entrance's elements, in the order they first appear.
inline const std::vector<std::string> kEntranceElements = {
    "Youwin", "Restart", "Rate",       "More",      "Next", "Freecoin",
    "Menu",   "Fb",      "Statspanel", "panelstar", "star"};
// Names of the entrance's clips.
inline const std::vector<std::string> kEntranceClips = {
    "YouwinMusic", "ReStartmusic", "Menumusic", "gameoverpanel", "slash", "StarMusic"};

class ResultsTest : public HudTest {
protected:
    // Loads the results screen; its creation steps run now, its first frame is the next Step.
    void LoadResults(ResultsOptions o = {}) {
        // Has to come before the load, since Build() reads the options while the scene is being
        // created.
        options = o;
        engine::SceneManager::SetBuildList({{kResultsIndex, "Results", [this] { Build(); }}});
        engine::SceneManager::LoadScene(kResultsIndex);
        engine::Engine::ApplySceneLoadNow();
        // Taken before the first step, so RunTo(0.5) means thirty frames after entry.
        enteredAt = engine::Time::realtimeSinceStartup();
    }

    // Steps until `t` seconds after the screen was loaded.
    void RunTo(double t) { RunUntil(enteredAt + t); }

    void Build() {
        using engine::GameObject;
        // The loader is added before the panel is given its shown state, so on a hidden panel it
        // waits there, ready to start when the controller shows it.
        auto panel = [](const char* name, bool shown, bool withLoader) {
            auto* g = GameObject::Create(name);
            if (withLoader) g->AddComponent<FakeLoader>();
            g->SetActive(shown);
            return g;
        };
        rateUs = panel("RateUS", options.rateUsShownInScene, false);
        win = panel("WinPanel", false, false);
        lose = panel("LosePanel", options.losePanelShownInScene, false);
        // The array counts from 0 and the panel names from 1: loading[0] is Loading_Panel1.
        loading[0] = panel("Loading_Panel1", false, true);
        loading[1] = panel("Loading_Panel2", false, true);
        loading[2] = panel("Loading_Panel3", false, true);
        loadMenu = panel("LoadMenupanel", false, true);

        auto* stats = GameObject::Create("Stats");
        auto label = [&](const char* name) -> engine::Text* {
            if (!options.withLabels) return nullptr;
            auto* t = GameObject::Create(name, stats)->AddComponent<engine::Text>();
            // A marker text: a label that still reads this was not written by the controller.
            t->text = "scene text";
            return t;
        };
        headshot = label("Headshots");
        totalhunt = label("TotalHunt");
        missiontarget = label("MissionTarget");
        totalcoins = label("Coins");

        auto* controllerObject = GameObject::Create("FinalSceneButtonManager");
        manager = controllerObject->AddComponent<FinalSceneButtonManager>();
        // The controller gets plain pointers while the fixture keeps the Refs. For labels that
        // were not made, get() hands on null.
        manager->RateUS = rateUs.get();
        manager->WinPanel = win.get();
        manager->LosePanel = lose.get();
        manager->headshot_text = headshot.get();
        manager->totalhunt_text = totalhunt.get();
        manager->missiontarget_text = missiontarget.get();
        manager->totalcoins_text = totalcoins.get();
        manager->Loading_Panel1 = loading[0].get();
        manager->Loading_Panel2 = loading[1].get();
        manager->Loading_Panel3 = loading[2].get();
        manager->LoadMenupanel = loadMenu.get();

        auto* uiObject = GameObject::Create("GameOverUi");
        uiObject->AddComponent<engine::AudioSource>();
        ui = uiObject->AddComponent<GameOverUi>();
        // The listeners outlive this function, so they copy this pointer instead of referring to a
        // local. The controller belongs to the same scene as the buttons that call it.
        FinalSceneButtonManager* m = manager.get();
        // Restart and Next lead to the same action. An element with no entry here, such as More or
        // the star, gets no button component.
        const std::map<std::string, std::function<void()>> actions = {
            {"Restart", [m] { m->RestartGame(); }},    {"Next", [m] { m->RestartGame(); }},
            {"Menu", [m] { m->BackToMainMenu(); }},    {"Rate", [m] { m->RateUs(); }},
            {"Freecoin", [m] { m->UnlockFreeGun(); }}, {"Fb", [m] { m->facebookLink(); }},
        };
        // The elements are children of the entrance's object and start hidden, so one that is
        // shown later was brought on by the entrance.
        for (const std::string& name : kEntranceElements) {
            auto* g = GameObject::Create(name, uiObject);
            if (auto it = actions.find(name); it != actions.end())
                g->AddComponent<engine::Button>()->AddListener(it->second);
            g->SetActive(false);
            elements[name] = g;
        }
        ui->Youwin = elements["Youwin"].get();
        ui->Restart = elements["Restart"].get();
        ui->Next = elements["Next"].get();
        ui->Menu = elements["Menu"].get();
        ui->Rate = elements["Rate"].get();
        ui->More = elements["More"].get();
        ui->Fb = elements["Fb"].get();
        ui->Freecoin = elements["Freecoin"].get();
        ui->Statspanel = elements["Statspanel"].get();
        ui->panelstar = elements["panelstar"].get();
        ui->star = elements["star"].get();
        ui->YouwinMusic = engine::MakeClip("YouwinMusic", 2);
        ui->ReStartmusic = engine::MakeClip("ReStartmusic", 0.3f);
        ui->Menumusic = engine::MakeClip("Menumusic", 0.3f);
        ui->gameoverpanel = engine::MakeClip("gameoverpanel", 1);
        ui->slash = engine::MakeClip("slash", 0.5f);
        ui->StarMusic = engine::MakeClip("StarMusic", 1.5f);
    }

    // Null for an unknown name or an element without a button, so check before pressing. Looking
    // up an unknown name adds an empty Ref to the map, which is why this method is not const.
    engine::Button* ButtonOf(const std::string& name) {
        return elements[name] ? elements[name]->GetComponent<engine::Button>() : nullptr;
    }
    // The loading panels shown now, as "1", "2", "3" and "menu".
    std::string ShownLoadingPanels() const {
        std::string out;
        const char* names[] = {"1", "2", "3"};
        // With the second panel and the menu panel shown, the result is "2 menu"; with none shown
        // it is empty.
        for (int i = 0; i < 3; ++i)
            if (loading[i]->activeSelf()) out += std::string(out.empty() ? "" : " ") + names[i];
        if (loadMenu->activeSelf()) out += std::string(out.empty() ? "" : " ") + "menu";
        return out;
    }

    ResultsOptions options;
    double enteredAt = 0;
    engine::Ref<FinalSceneButtonManager> manager;
    engine::Ref<GameOverUi> ui;
    engine::Ref<engine::GameObject> rateUs, win, lose, loadMenu;
    // Entry i is the panel numbered i + 1.
    engine::Ref<engine::GameObject> loading[3];
    engine::Ref<engine::Text> headshot, totalhunt, missiontarget, totalcoins;
    // Keyed by the names in kEntranceElements; filled by Build(), so empty until LoadResults has
    // run.
    std::map<std::string, engine::Ref<engine::GameObject>> elements;
};

}  // namespace hud_test

#include "scenes/results_scene.h"

#include <string>
#include <utility>
#include <vector>

#include "hud/final_scene_button_manager.h"
#include "hud/game_over_ui.h"
#include "platform/engine/audio.h"
#include "platform/engine/engine.h"
#include "platform/engine/ui.h"
#include "presentation/gameoverloading_panel.h"
#include "scenes/ui_builders.h"

namespace scenes {

using engine::GameObject;
using engine::Rect;

namespace {

// A loading panel: a full-screen backdrop, the rifle bar and the "LOADING." label; hidden until
// the results controller shows it, which starts its loader.
GameObject* LoadingPanel(GameObject* parent, const char* name, int target) {
    GameObject* panel = Panel(parent, name, {0, 0, 1280, 720});
    auto* loader = panel->AddComponent<Gameoverloading_panel>();
    loader->rifleImage = FilledImage(panel, "Rifle", {340, 420, 600, 120}, "rifle");
    loader->loading_txt = Label(panel, "Loading", {540, 560, 200, 40}, "LOADING.");
    loader->loadvel = target;
    panel->SetActive(false);
    return panel;
}

}  // namespace

void BuildResultsScene() {
    GameObject* canvas = GameObject::Create("Results");
    Panel(canvas, "Backdrop", {0, 0, 1280, 720});

    GameObject* win = Panel(canvas, "WinPanel", {390, 60, 500, 120});
    Label(win, "Title", {390, 80, 500, 80}, "MISSION COMPLETE");
    win->SetActive(false);
    GameObject* lose = Panel(canvas, "LosePanel", {390, 60, 500, 120});
    Label(lose, "Title", {390, 80, 500, 80}, "MISSION FAILED");
    lose->SetActive(false);

    auto* managerObject = GameObject::Create("FinalSceneButtonManager");
    auto* manager = managerObject->AddComponent<FinalSceneButtonManager>();
    manager->WinPanel = win;
    manager->LosePanel = lose;

    // The entrance shows these one after another; the statistics panel holds the figures.
    auto* uiObject = GameObject::Create("Entrance", canvas);
    uiObject->AddComponent<engine::AudioSource>();
    auto* ui = uiObject->AddComponent<GameOverUi>();
    auto element = [&](const char* name, Rect rect, void (FinalSceneButtonManager::*action)()) {
        GameObject* g = action
                            ? &ButtonAt(uiObject, name, rect, Bind(manager, action))->gameObject()
                            : Panel(uiObject, name, rect);
        g->SetActive(false);
        return g;
    };
    ui->Youwin = element("Youwin", {390, 190, 500, 60}, nullptr);
    ui->Restart = element("Restart", {250, 600, 160, 80}, &FinalSceneButtonManager::RestartGame);
    ui->Rate = element("Rate", {430, 600, 160, 80}, &FinalSceneButtonManager::RateUs);
    ui->More = element("More", {610, 600, 160, 80}, &FinalSceneButtonManager::UnlockFreeGun);
    ui->Next = element("Next", {870, 600, 160, 80}, &FinalSceneButtonManager::RestartGame);
    ui->Freecoin =
        element("Freecoin", {1090, 40, 160, 80}, &FinalSceneButtonManager::UnlockFreeGun);
    ui->Menu = element("Menu", {30, 40, 160, 80}, &FinalSceneButtonManager::BackToMainMenu);
    ui->Fb = element("Fb", {1090, 600, 160, 80}, &FinalSceneButtonManager::facebookLink);
    GameObject* stats = element("Statspanel", {390, 260, 500, 300}, nullptr);
    ui->Statspanel = stats;
    manager->headshot_text = Label(stats, "Headshots", {440, 280, 400, 40}, "0");
    manager->totalhunt_text = Label(stats, "TotalHunt", {440, 340, 400, 40}, "0");
    manager->missiontarget_text = Label(stats, "MissionTarget", {440, 400, 400, 40}, "0");
    manager->totalcoins_text = Label(stats, "Coins", {440, 460, 400, 40}, "0");
    ui->panelstar = element("panelstar", {390, 260, 500, 300}, nullptr);
    ui->star = element("star", {590, 160, 100, 100}, nullptr);
    ui->YouwinMusic = engine::MakeClip("YouwinMusic", 2);
    ui->ReStartmusic = engine::MakeClip("ReStartmusic", 0.3f);
    ui->Menumusic = engine::MakeClip("Menumusic", 0.3f);
    ui->gameoverpanel = engine::MakeClip("gameoverpanel", 1);
    ui->slash = engine::MakeClip("slash", 0.5f);
    ui->StarMusic = engine::MakeClip("StarMusic", 1.5f);

    GameObject* rate = Panel(canvas, "RateUS", {340, 160, 600, 400});
    Label(rate, "Question", {360, 200, 560, 80}, "Enjoying the hunt? Rate us!");
    ButtonAt(rate, "RateNow", {440, 420, 180, 70}, Bind(manager, &FinalSceneButtonManager::RateUs));
    engine::Ref<GameObject> rateRef(rate);
    ButtonAt(rate, "Later", {660, 420, 180, 70}, [rateRef] {
        if (rateRef) rateRef->SetActive(false);
    });
    rate->SetActive(false);
    manager->RateUS = rate;

    // Loading panels last, so they are drawn over everything else.
    manager->Loading_Panel1 = LoadingPanel(canvas, "Loading_Panel1", 4);
    manager->Loading_Panel2 = LoadingPanel(canvas, "Loading_Panel2", 5);
    manager->Loading_Panel3 = LoadingPanel(canvas, "Loading_Panel3", 6);
    manager->LoadMenupanel = LoadingPanel(canvas, "LoadMenupanel", 3);
}

}  // namespace scenes

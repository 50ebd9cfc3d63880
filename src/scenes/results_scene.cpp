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

// Gives a panel a sprite's look in a colour of its own.
void Look(GameObject* panel, const char* sprite, engine::Color color) {
    auto* image = panel->GetComponent<engine::Image>();
    image->sprite = sprite;
    image->color = color;
}

// One row of the statistics: what the figure counts on the left, the figure on the right.
engine::Text* Figure(GameObject* stats, const char* name, float y, const char* caption) {
    engine::Text* label =
        Label(stats, (std::string(name) + "Caption").c_str(), {420, y, 250, 44}, caption, 26);
    label->color = {0.95f, 0.85f, 0.55f, 1};
    label->raycastTarget = false;
    return Label(stats, name, {680, y, 180, 44}, "0", 32);
}

}  // namespace

void BuildResultsScene() {
    GameObject* canvas = GameObject::Create("Results");
    Panel(canvas, "Backdrop", {0, 0, 1280, 720});

    GameObject* win = Panel(canvas, "WinPanel", {390, 60, 500, 120});
    Look(win, "banner", {0.20f, 0.42f, 0.22f, 1});
    Label(win, "Title", {390, 80, 500, 80}, "MISSION COMPLETE", 44);
    win->SetActive(false);
    GameObject* lose = Panel(canvas, "LosePanel", {390, 60, 500, 120});
    Look(lose, "banner", {0.50f, 0.14f, 0.10f, 1});
    Label(lose, "Title", {390, 80, 500, 80}, "MISSION FAILED", 44);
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
    Look(ui->Youwin.get(), "banner", {0.30f, 0.24f, 0.16f, 1});
    Label(ui->Youwin.get(), "Caption", {390, 190, 500, 60}, "YOUR HUNT", 30)->raycastTarget = false;
    GameObject* stats = element("Statspanel", {390, 260, 500, 300}, nullptr);
    stats->GetComponent<engine::Image>()->color = {0.05f, 0.08f, 0.05f, 0.85f};
    ui->Statspanel = stats;
    manager->headshot_text = Figure(stats, "Headshots", 282, "HEAD SHOTS");
    manager->totalhunt_text = Figure(stats, "TotalHunt", 342, "DEER TAKEN");
    manager->missiontarget_text = Figure(stats, "MissionTarget", 402, "MISSION TARGET");
    manager->totalcoins_text = Figure(stats, "Coins", 462, "COINS");
    ui->panelstar = element("panelstar", {390, 260, 500, 300}, nullptr);
    Look(ui->panelstar.get(), "sparkle", {1, 0.95f, 0.8f, 0.5f});
    ui->star = element("star", {830, 20, 100, 100}, nullptr);
    Look(ui->star.get(), "star", {1.0f, 0.80f, 0.15f, 1});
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

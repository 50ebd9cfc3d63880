#include "scenes/results_scene.h"

#include <functional>
#include <string>
#include <utility>

#include "hud/final_scene_button_manager.h"
#include "hud/game_over_ui.h"
#include "hud/results_outcome_look.h"
#include "menu/menu_settings.h"
#include "platform/engine/audio.h"
#include "platform/engine/engine.h"
#include "platform/engine/link_opener.h"
#include "platform/engine/ui.h"
#include "presentation/gameoverloading_panel.h"
#include "scenes/loading_card.h"
#include "scenes/menu_widgets.h"
#include "scenes/ui_builders.h"

namespace scenes {

using engine::Color;
using engine::GameObject;
using engine::Rect;

namespace {

constexpr Color kFigureInk{1, 1, 1, 1};
constexpr Color kCaptionInk{0.95f, 0.85f, 0.55f, 1};

// The layout on the 1280x720 reference screen, top to bottom down the middle: the outcome banner
// with its title, the star, the header of the hunt and its four figures. Menu and the free
// coins sit in the top corners; Restart, Rate and More in a row under the figures, over the
// places their buttons have always taken clicks (centres x 330, 510 and 690 at y 640), but
// ending above the bottom middle (x 420 to 860, the lowest 60 pixels), which stays free for an
// advert banner; Next and Share on the right. No two of the title, the star and the figures
// share a pixel.
constexpr Rect kBanner{300, 20, 680, 108};
constexpr Rect kTitle{340, 32, 600, 84};
constexpr Rect kStar{600, 146, 80, 80};
constexpr Rect kHeader{340, 244, 600, 46};
constexpr Rect kStats{340, 290, 600, 252};
constexpr float kRowTop = 300, kRowStep = 60, kRowHeight = 54;
constexpr float kCaptionX = 352, kCaptionWidth = 390;
constexpr float kFigureX = 752, kFigureWidth = 180;
// The glint flashes out from behind the header and the figures' panel.
constexpr Rect kGlint{180, 262, 920, 290};

// The icon buttons: a disc with the icon's picture and a caption under it; the button takes
// clicks on both.
constexpr float kIcon = 76, kBigIcon = 96;
constexpr Rect kMenuIcon{72, 22, kIcon, kIcon};
constexpr Rect kFreecoinIcon{1132, 22, kIcon, kIcon};
constexpr Rect kRestartIcon{292, 550, kIcon, kIcon};
constexpr Rect kRateIcon{472, 550, kIcon, kIcon};
constexpr Rect kMoreIcon{652, 550, kIcon, kIcon};
constexpr Rect kNextIcon{912, 584, kBigIcon, kBigIcon};
constexpr Rect kFbIcon{1130, 596, kIcon, kIcon};

// One of the outcome's banners across the top, with its title; hidden until the results
// controller shows the one of the outcome.
GameObject* OutcomeBanner(GameObject* canvas, const char* name, const char* title, Color color) {
    GameObject* banner = Backdrop(canvas, name, kBanner, color, "banner");
    engine::Text* text = Label(banner, "Title", kTitle, title, 50);
    text->color = {1, 0.97f, 0.90f, 1};
    banner->SetActive(false);
    return banner;
}

// An icon button: its picture at `icon`, its caption under it, the click area round both.
engine::Button* IconButton(GameObject* parent, const char* name, Rect icon, const char* sprite,
                           const char* caption, std::function<void()> action) {
    GameObject* g = GameObject::Create(name, parent);
    auto* image = g->AddComponent<engine::Image>();
    image->rect = icon;
    image->sprite = sprite;
    image->raycastTarget = false;
    auto* button = g->AddComponent<engine::Button>();
    button->rect = {icon.x - 20, icon.y, icon.width + 40, icon.height + 32};
    if (action) button->AddListener(std::move(action));
    auto* text = g->AddComponent<engine::Text>();
    const float captionWidth = icon.width + (icon.width > kIcon ? 90.0f : 50.0f);
    text->rect = {icon.x + (icon.width - captionWidth) / 2, icon.y + icon.height + 2, captionWidth,
                  28};
    text->text = caption;
    text->fontSize = icon.width > kIcon ? 20 : 17;
    text->color = menu_look::kWheat;
    text->raycastTarget = false;
    return button;
}

// One row of the figures: what the figure is on the left, the figure on the right, on a faint
// plate of its own.
engine::Text* Figure(GameObject* stats, const char* name, int row, const char* caption) {
    const float y = kRowTop + kRowStep * static_cast<float>(row);
    Decoration(stats, (std::string(name) + "Row").c_str(),
               {kStats.x + 8, y, kStats.width - 16, kRowHeight}, "",
               row % 2 ? Color{1, 1, 1, 0.03f} : Color{1, 1, 1, 0.07f});
    engine::Text* label = Label(stats, (std::string(name) + "Caption").c_str(),
                                {kCaptionX, y, kCaptionWidth, kRowHeight}, caption, 22);
    label->color = kCaptionInk;
    engine::Text* figure = Label(stats, name, {kFigureX, y, kFigureWidth, kRowHeight}, "0", 36);
    figure->color = kFigureInk;
    return figure;
}

// The rate-us question: a shade over the whole screen, so nothing under it takes a click, and a
// box with the question and its two answers.
GameObject* RateUsPanel(GameObject* canvas, FinalSceneButtonManager* manager) {
    GameObject* rate = Backdrop(canvas, "RateUS", {0, 0, 1280, 720}, {0, 0, 0, 0.6f}, "shade");
    Backdrop(rate, "Box", {340, 190, 600, 300}, {0.16f, 0.11f, 0.06f, 1}, "popup");
    MenuLabel(rate, "Question", {360, 220, 560, 110}, "Enjoying the hunt? Rate us!", 32);
    MenuButton(rate, "RateNow", {430, 380, 200, 80}, "RATE NOW", {0.22f, 0.38f, 0.18f, 1},
               {Bind(manager, &FinalSceneButtonManager::RateUs)});
    MenuButton(rate, "Later", {650, 380, 200, 80}, "LATER", {0.62f, 0.28f, 0.12f, 1},
               {ShowAction(rate, false)});
    rate->SetActive(false);
    return rate;
}

// A loading panel: an opaque card with the world's landscape (or the game's title art for the
// way back to the menu), hidden until the results controller shows it, which starts its loader.
GameObject* LoadingPanel(GameObject* parent, const char* name, const CardLook& look, int target) {
    LoadingCard card = BuildLoadingCard(parent, name, look);
    auto* loader = card.panel->AddComponent<Gameoverloading_panel>();
    loader->rifleImage = card.bar;
    loader->loading_txt = card.label;
    loader->loadvel = target;
    card.panel->SetActive(false);
    return card.panel;
}

}  // namespace

void BuildResultsScene() {
    GameObject* canvas = GameObject::Create("Results");
    Backdrop(canvas, "Backdrop", {0, 0, 1280, 720}, {0.09f, 0.13f, 0.10f, 1}, "results_backdrop");
    Decoration(canvas, "Vignette", {0, 0, 1280, 720}, "results_edge_vignette",
               {0.04f, 0.07f, 0.04f, 0.2f});

    GameObject* win =
        OutcomeBanner(canvas, "WinPanel", "MISSION COMPLETE", {0.20f, 0.42f, 0.22f, 1});
    GameObject* lose =
        OutcomeBanner(canvas, "LosePanel", "MISSION FAILED", {0.50f, 0.14f, 0.10f, 1});

    auto* managerObject = GameObject::Create("FinalSceneButtonManager");
    auto* manager = managerObject->AddComponent<FinalSceneButtonManager>();
    manager->WinPanel = win;
    manager->LosePanel = lose;

    // The entrance shows these one after another. The glint comes before the header and the
    // figures' panel, so it is drawn behind them and flashes out round their edges.
    auto* uiObject = GameObject::Create("Entrance", canvas);
    uiObject->AddComponent<engine::AudioSource>();
    auto* ui = uiObject->AddComponent<GameOverUi>();
    auto hidden = [](GameObject* g) {
        g->SetActive(false);
        return g;
    };
    ui->panelstar =
        hidden(&Decoration(uiObject, "panelstar", kGlint, "results_glint", {1, 0.93f, 0.75f, 0.9f})
                    ->gameObject());
    GameObject* header =
        hidden(Backdrop(uiObject, "Youwin", kHeader, {0.30f, 0.24f, 0.16f, 1}, "banner"));
    header->GetComponent<engine::Image>()->raycastTarget = false;
    MenuLabel(header, "Caption", kHeader, "YOUR HUNT", 28);
    ui->Youwin = header;
    GameObject* stats = hidden(
        Backdrop(uiObject, "Statspanel", kStats, {0.05f, 0.08f, 0.05f, 1}, "stats_backdrop"));
    stats->GetComponent<engine::Image>()->raycastTarget = false;
    ui->Statspanel = stats;
    manager->headshot_text = Figure(stats, "Headshots", 0, "HEAD SHOTS, ALL MISSIONS");
    manager->totalhunt_text = Figure(stats, "TotalHunt", 1, "DEER THIS MISSION");
    // The stored figure is the change in the targets left: minus the deer taken.
    manager->missiontarget_text = Figure(stats, "MissionTarget", 2, "CHANGE IN TARGETS LEFT");
    manager->totalcoins_text = Figure(stats, "Coins", 3, "COIN BALANCE");
    engine::Image* star = Decoration(uiObject, "star", kStar, "star", ResultsOutcomeLook::kWonStar);
    hidden(&star->gameObject());
    // Two thin lines either side of the star, shown with it.
    const float lineY = kStar.y + kStar.height / 2 - 2;
    Decoration(&star->gameObject(), "LeftLine", {360, lineY, 215, 4}, "line", kCaptionInk);
    Decoration(&star->gameObject(), "RightLine", {705, lineY, 215, 4}, "line", kCaptionInk);
    ui->star = &star->gameObject();

    auto button = [&](const char* name, Rect icon, const char* sprite, const char* caption,
                      void (FinalSceneButtonManager::*action)()) {
        return hidden(&IconButton(uiObject, name, icon, sprite, caption, Bind(manager, action))
                           ->gameObject());
    };
    ui->Restart = button("Restart", kRestartIcon, "icon_restart", "RESTART",
                         &FinalSceneButtonManager::RestartGame);
    ui->Rate = button("Rate", kRateIcon, "icon_rate", "RATE US", &FinalSceneButtonManager::RateUs);
    // More opens the maker's page of games, as its caption says (the results controller has no
    // handler of its own for it).
    manager->RateUSURL = menu::CurrentSettings().gameStoreAppUrl;
    manager->freeGunURL = menu::CurrentSettings().gameStoreAppUrl;
    manager->facebookURL = menu::CurrentSettings().socialPageUrl;
    ui->More = hidden(&IconButton(uiObject, "More", kMoreIcon, "icon_more", "MORE GAMES",
                                  [url = menu::CurrentSettings().developerPageUrl] {
                                      engine::LinkOpener::Open(url);
                                  })
                           ->gameObject());
    ui->Next =
        button("Next", kNextIcon, "icon_next", "NEXT", &FinalSceneButtonManager::RestartGame);
    ui->Freecoin = button("Freecoin", kFreecoinIcon, "icon_coins", "FREE COINS",
                          &FinalSceneButtonManager::UnlockFreeGun);
    ui->Menu =
        button("Menu", kMenuIcon, "icon_menu", "MENU", &FinalSceneButtonManager::BackToMainMenu);
    ui->Fb = button("Fb", kFbIcon, "icon_share", "SHARE", &FinalSceneButtonManager::facebookLink);
    ui->YouwinMusic = engine::MakeClip("YouwinMusic", 2);
    ui->ReStartmusic = engine::MakeClip("ReStartmusic", 0.3f);
    ui->Menumusic = engine::MakeClip("Menumusic", 0.3f);
    ui->gameoverpanel = engine::MakeClip("gameoverpanel", 1);
    ui->slash = engine::MakeClip("slash", 0.5f);
    ui->StarMusic = engine::MakeClip("StarMusic", 1.5f);

    auto* look = canvas->AddComponent<ResultsOutcomeLook>();
    look->star = star;
    look->nextCaption = ui->Next->GetComponent<engine::Text>();
    look->restartCaption = ui->Restart->GetComponent<engine::Text>();

    manager->RateUS = RateUsPanel(canvas, manager);

    // Loading panels last, so they are drawn over everything else.
    for (int w = 1; w <= game::kWorldCount; ++w)
        manager->LoadingPanel(w) = LoadingPanel(canvas, game::LoadingPanelName(w).c_str(),
                                                WorldCard(w), game::WorldAt(w).buildIndex);
    manager->LoadMenupanel =
        LoadingPanel(canvas, "LoadMenupanel", GameCard("BACK TO THE MAIN MENU"), game::kMenuScene);
}

}  // namespace scenes

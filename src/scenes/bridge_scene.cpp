#include "scenes/bridge_scene.h"

#include "menu/loadnextscene.h"
#include "menu/menu_settings.h"
#include "platform/engine/engine.h"
#include "platform/engine/renderer.h"
#include "platform/engine/ui.h"
#include "presentation/busy_bar.h"
#include "presentation/myloadingscreen.h"
#include "scenes/loading_card.h"
#include "scenes/menu_widgets.h"
#include "scenes/ui_builders.h"

namespace scenes {

using engine::GameObject;

using namespace menu_look;

void BuildBridgeScene() {
    const menu::Settings& settings = menu::CurrentSettings();
    GameObject* root = Backdrop(nullptr, kBridgeName, kFullScreen, kForest, "menu_forest");
    root->AddComponent<engine::SceneLook>()->background = kForest;
    MenuLabel(root, "Title", {340, 120, 600, 100}, "DEER HUNT", 64);

    // The loading screen: shown by the bridge, its label cycles on its own and a block runs to
    // and fro along its bar, since the wait for the answer has no known length. Its words sit
    // high, clear of the rate offer drawn over it.
    CardLayout layout;
    layout.art = {0, 0, 1280, 420};
    layout.textTop = 250;
    LoadingCard card = BuildLoadingCard(root, "LoadingScreen", GameCard("READYING THE HUNT"),
                                        "LOADING", layout, "loadcard_sweep");
    GameObject* screen = card.panel;
    screen->AddComponent<myloadingscreen>()->loading_txt = card.label;
    screen->AddComponent<BusyBar>()->bar = card.bar;
    screen->SetActive(false);

    auto* bridge = root->AddComponent<loadnextscene>();
    bridge->loadingSceen = screen;
    bridge->switchUrl = settings.rateSwitchUrl;
    bridge->requestTimeoutSeconds = settings.requestTimeoutSeconds;
    bridge->storePageURL = settings.gamePageUrl;

    // The rate offer along the bottom, clear of the loading label.
    MenuButton(root, "RateForDragnov", {440, 560, 400, 90}, "RATE US: FREE DRAGNOV", kMoss,
               {Bind(bridge, &loadnextscene::RateUs)});
}

}  // namespace scenes

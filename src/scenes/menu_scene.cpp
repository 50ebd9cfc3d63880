#include "scenes/menu_scene.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ads/ad_manager.h"
#include "game/catalogue.h"
#include "game/player_settings.h"
#include "game/progress_keys.h"
#include "menu/button_controll.h"
#include "menu/call_rate_us_func.h"
#include "menu/choice_pair.h"
#include "menu/coin_handler.h"
#include "menu/get_free_gun.h"
#include "menu/level_select_script.h"
#include "menu/menu_settings.h"
#include "menu/my_gun_handler.h"
#include "menu/my_menuanimationsound.h"
#include "menu/playbackground.h"
#include "menu/quit_game.h"
#include "menu/rate_us_to_get_rid_ads.h"
#include "menu/settings_panel.h"
#include "menu/sound_off.h"
#include "menu/special_offer.h"
#include "platform/engine/animation.h"
#include "platform/engine/audio.h"
#include "platform/engine/engine.h"
#include "platform/engine/renderer.h"
#include "platform/progress_store/prefs.h"
#include "platform/sniper_kit/gun.h"
#include "platform/sniper_kit/gun_handler.h"
#include "presentation/menuloading.h"
#include "scenes/loading_card.h"
#include "scenes/menu_widgets.h"
#include "scenes/mission_scene.h"
#include "scenes/settings_builder.h"
#include "scenes/sniper_kit_setup.h"
#include "scenes/ui_builders.h"

namespace scenes {

using engine::Button;
using engine::Color;
using engine::GameObject;
using engine::Rect;
using engine::Ref;

Rect MissionButtonRect(int k) {
    return {140.0f + 210.0f * static_cast<float>(k % 5), k < 5 ? 190.0f : 370.0f, 180, 140};
}
namespace {

// The row of gun cards: from x 30 to 1250 at most, 10 pixels between two cards; six cards are
// 195 wide, more share the row.
constexpr float kCardsLeft = 30, kCardsRight = 1250, kCardGap = 10, kCardWidth = 195;

Rect CardColumn(int slot, int count, float y, float height) {
    const int cards = std::max(count, 1);
    const float fit = (kCardsRight - kCardsLeft + kCardGap) / static_cast<float>(cards) - kCardGap;
    const float width = std::min(kCardWidth, fit);
    return {kCardsLeft + (width + kCardGap) * static_cast<float>(slot), y, width, height};
}

}  // namespace

Rect WorldEntryRect(int number, int count) {
    constexpr float kLeft = 100, kRight = 1180, kGap = 60, kWidth = 320;
    const float fit = (kRight - kLeft + kGap) / static_cast<float>(std::max(count, 1)) - kGap;
    const float width = std::min(kWidth, fit);
    return {kLeft + (width + kGap) * static_cast<float>(number - 1), 170, width, 220};
}

Rect GunCardRect(int slot, int count) { return CardColumn(slot, count, 110, 285); }
Rect HuntButtonRect(int slot, int count) { return CardColumn(slot, count, 405, 70); }

namespace {

using namespace menu_look;

constexpr Rect kPopupRect{390, 190, 500, 300};
constexpr Rect kPromptRect{340, 150, 600, 420};
constexpr Color kShade{0, 0, 0, 0.55f};
constexpr Color kTick{0.45f, 0.9f, 0.35f, 1};
constexpr Color kGold{0.98f, 0.78f, 0.25f, 1};

// A popup: a dimmed shade over the whole screen, so nothing under it takes a click while it is
// shown, and its box at `box`; the popup's captions and buttons go on the shade, over the box.
GameObject* Popup(GameObject* parent, const char* name, Rect box) {
    GameObject* shade = Backdrop(parent, name, kFullScreen, kShade, "shade");
    Backdrop(shade, "Box", box, kPopup, "popup");
    return shade;
}

constexpr std::size_t kGuns = game::kGuns.size();
constexpr std::size_t kWorlds = game::kWorlds.size();

// Seconds as a card shows them: "0.8 s", "1 s".
std::string SecondsText(float seconds) {
    std::string text = std::to_string(static_cast<int>(std::lround(seconds * 10)) / 10.0);
    text.erase(text.find_last_not_of('0') + 1);
    if (text.back() == '.') text.pop_back();
    return text + " s";
}

std::string DegreesText(float degrees) {
    return std::to_string(static_cast<int>(std::lround(degrees))) + "\u00b0";
}

// The gun panel's labels, kept up to date every frame while the panel is shown, however it was
// reached (the ARMOURY button, a mission picked in the level select, a purchase): the coin
// labels, each card's price or OWNED, the CARRIED mark of the gun the next mission is played
// with, and the one-time offers, which read OWNED and take no press once bought.
class ShopLabels : public engine::Component {
public:
    std::array<Ref<engine::Text>, kGuns> status;
    std::array<Ref<GameObject>, kGuns> carried;
    Ref<MyGunHandler> armoury;
    Ref<CoinHandler> coins;
    struct OneTimeOffer {
        Ref<engine::Button> button;
        std::string onSale;  // its caption while it can be bought
        std::string owned;   // and once it is
        std::function<bool()> bought;
    };
    std::vector<OneTimeOffer> offers;

    void OnEnable() override { Refresh(); }
    void Update() override { Refresh(); }
    void Refresh() {
        if (armoury) armoury->usercoin();
        if (coins) coins->refreshCoinTexts();
        const int carriedSlot = sniper::GunHandler::CarriedSlotFromFlags();
        for (std::size_t slot = 0; slot < kGuns; ++slot) {
            if (carried[slot]) carried[slot]->SetActive(static_cast<int>(slot) == carriedSlot);
            if (!status[slot]) continue;
            status[slot]->text = game::GunOwned(static_cast<int>(slot))
                                     ? std::string("OWNED")
                                     : game::PriceText(game::GunPrice(static_cast<int>(slot)));
        }
        for (OneTimeOffer& offer : offers) {
            if (!offer.button || !offer.bought) continue;
            const bool bought = offer.bought();
            offer.button->interactable = !bought;
            if (auto* caption = offer.button->gameObject().GetComponent<engine::Text>())
                caption->text = bought ? offer.owned : offer.onSale;
        }
    }
};

// Objects that buttons built earlier reach once later steps have built them.
struct Late {
    Ref<GameObject> levelSelect;
    std::array<Ref<GameObject>, kWorlds> worldPanels;
    Ref<GameObject> store;
    Ref<GameObject> allGunsPopup;
    Ref<ShopLabels> cards;
    Ref<SettingsPanel> settings;
    Ref<QuitGame> quit;
};

// What the builder's steps hand on to the next.
struct Menu {
    std::shared_ptr<Late> late;
    GameObject* root = nullptr;
    ButtonControll* controller = nullptr;
    MyGunHandler* armoury = nullptr;
    CoinHandler* coins = nullptr;
    MyMenuanimationsound* sounds = nullptr;
    LevelSelectScript* levels = nullptr;
    GameObject* store = nullptr;
    ShopLabels* cards = nullptr;
    rateUsToGetRidAds* reward = nullptr;
    CallRateUsFunc* lone = nullptr;
};

// The coin labels and the armoury's label show the balance again, and the gun cards their state.
std::function<void()> RefreshShop(const Menu& m) {
    auto labels = Bind(m.coins, &CoinHandler::refreshCoinTexts);
    auto bare = Bind(m.armoury, &MyGunHandler::usercoin);
    std::shared_ptr<Late> late = m.late;
    return [labels, bare, late] {
        labels();
        bare();
        if (late->cards) late->cards->Refresh();
    };
}

void BuildControllers(Menu& m) {
    const menu::Settings& settings = menu::CurrentSettings();
    GameObject* controllers = GameObject::Create("Controllers", m.root);
    m.controller = controllers->AddComponent<ButtonControll>();
    m.controller->RateUSURL = settings.gamePageUrl;
    m.controller->storePageURL = settings.gamePageUrl;
    m.controller->moreGamesURL = settings.developerPageUrl;
    m.armoury = controllers->AddComponent<MyGunHandler>();
    m.coins = controllers->AddComponent<CoinHandler>();

    GameObject* soundObject = GameObject::Create("MenuSounds", m.root);
    auto* buttonSource = soundObject->AddComponent<engine::AudioSource>();
    m.sounds = soundObject->AddComponent<MyMenuanimationsound>();
    m.sounds->Btn_Sound = engine::MakeClip("Btn_Sound", 0.2f);
    m.sounds->LBtn_Sound = engine::MakeClip("LBtn_Sound", 0.2f);
    m.sounds->RBtn_Sound = engine::MakeClip("RBtn_Sound", 0.3f);
    m.sounds->WBtn_Sound = engine::MakeClip("WBtn_Sound", 0.2f);
    m.sounds->MBtn_Sound = engine::MakeClip("MBtn_Sound", 0.2f);
    m.sounds->shoot_playSound = engine::MakeClip("shoot_playSound", 0.6f);
    m.sounds->socialURL = settings.socialPageUrl;

    // The background music plays from the start, muted while "MusicOff" reads "true".
    GameObject* musicObject = GameObject::Create("Music", m.root);
    auto* music = musicObject->AddComponent<engine::AudioSource>();
    music->clip = engine::MakeClip("MenuMusic", 60);
    music->loop = true;
    music->playOnAwake = true;
    music->music = true;
    musicObject->AddComponent<SoundOFf>()->Clip = music;
    m.controller->speakers = {music, buttonSource};

    // The rate-us rewards: the remotely switched reward panel and the lone rifle reward.
    m.reward = controllers->AddComponent<rateUsToGetRidAds>();
    m.reward->documentUrl = settings.rateDocUrl;
    m.reward->requestTimeoutSeconds = settings.requestTimeoutSeconds;
    m.reward->RateUSURL = settings.otherGamePageUrl;
    m.reward->storeAppURL = settings.gameStoreAppUrl;
    m.lone = controllers->AddComponent<CallRateUsFunc>();
    m.lone->RateUSURL = settings.gamePageUrl;
}

// Title, coin label, the general buttons, the volume slider and the footer of links.
void BuildMainScreen(Menu& m) {
    MenuLabel(m.root, "Title", {340, 40, 600, 90}, "DEER HUNT", 64);
    m.coins->allCoinTexts.push_back(MenuLabel(m.root, "Coins Label", {1000, 40, 260, 50}, "", 30));

    auto click = Bind(m.sounds, &MyMenuanimationsound::ButtonSound);
    MenuButton(m.root, "SlowMotion", {380, 420, 240, 80}, game::SlowMotionOffer(), kWood,
               {click, Bind(m.controller, &ButtonControll::BuySlowMo), RefreshShop(m)});
    MenuButton(m.root, "Volume", {660, 420, 240, 80}, "VOLUME", kWood,
               {click, Bind(m.controller, &ButtonControll::playvolumeanimation)});
    // The rate-for-a-gun badge, shown while the remote switch says the offer is on.
    Button* badge = MenuButton(m.root, "RateUsForGun", {940, 420, 240, 80}, "FREE RIFLE", kRust,
                               {click, Bind(m.lone, &CallRateUsFunc::GetFreeGunForRateUs)});
    badge->gameObject().SetActive(false);
    m.reward->RateUsForGun = &badge->gameObject();

    struct Link {
        const char* name;
        const char* caption;
        std::function<void()> action;
    };
    const Link links[] = {
        {"RateUs", "RATE US", Bind(m.controller, &ButtonControll::RateUs)},
        {"StorePage", "STORE PAGE", Bind(m.controller, &ButtonControll::MenuRateUs)},
        {"MoreGames", "MORE GAMES", Bind(m.controller, &ButtonControll::OnMoreGames)},
        {"Leaderboard", "LEADERBOARD", Bind(m.controller, &ButtonControll::OnLeaderBoard)},
        {"Share", "SHARE", Bind(m.sounds, &MyMenuanimationsound::Share)},
    };
    // The row ends above the banner strip, so the banner never covers one of them.
    for (int i = 0; i < 5; ++i)
        MenuButton(m.root, links[i].name, {60.0f + 240.0f * static_cast<float>(i), 602, 200, 56},
                   links[i].caption, kMoss, {click, links[i].action});

    // The settings and the way out, under the armoury.
    MenuButton(m.root, "Settings", {100, 520, 240, 70}, "SETTINGS", kWood,
               {click, [late = m.late] {
                    if (late->settings) late->settings->Open();
                }});
    MenuButton(m.root, "Quit", {380, 520, 160, 70}, "QUIT", kRust, {click, [late = m.late] {
                                                                        if (late->quit)
                                                                            late->quit->Quit();
                                                                    }});

    // The volume slider with the music buttons, shown and hidden by the opening and closing
    // clips of the volume animation. The slider is the master volume of the player's settings,
    // kept in the progress store; the music button in force is shown chosen.
    GameObject* volume = GameObject::Create("VolumePanel", m.root);
    auto* slider = GameObject::Create("VolumeSlider", volume)->AddComponent<engine::Slider>();
    slider->rect = {560, 520, 320, 50};
    slider->SetValueWithoutNotify(static_cast<float>(settings::Get(settings::kMasterVolume)) /
                                  100.0f);
    // The slider sets the menu's speakers as it always has and is kept as the master volume.
    Ref<ButtonControll> controller(m.controller);
    slider->AddListener([controller](float v) {
        if (controller) controller->OnVolumeChnage(v);
        settings::Set(settings::kMasterVolume, static_cast<int>(std::lround(v * 100.0f)));
    });
    auto* music = m.root->FindChild("Music");
    auto* background = music->AddComponent<playbackground>();
    background->mysource = music->GetComponent<engine::AudioSource>();
    background->myaudio = background->mysource->clip;
    Button* musicOn = ChoiceButton(
        volume, "MusicOn", {900, 520, 160, 50}, "MUSIC ON", kMoss,
        {[] { settings::SetMusicOn(true); }, Bind(background, &playbackground::Letsplay)});
    Button* musicOff = ChoiceButton(volume, "MusicOff", {1080, 520, 160, 50}, "MUSIC OFF", kRust,
                                    {[] { settings::SetMusicOn(false); }});
    auto* choice = volume->AddComponent<ChoicePair>();
    choice->first = &musicOn->gameObject();
    choice->second = &musicOff->gameObject();
    choice->firstChosen = [] { return settings::MusicOn(); };
    volume->SetActive(false);

    auto* animator = GameObject::Create("VolumeAnimation", m.root);
    auto* animation = animator->AddComponent<engine::Animation>();
    animation->playAutomatically = false;
    animation->AddClip(m.controller->openslider, 0.3f, false);
    animation->AddClip(m.controller->closedlider, 0.3f, false);
    animation->AddEvent(m.controller->openslider, 0, ShowAction(volume, true));
    animation->AddEvent(m.controller->closedlider, 0.3f, ShowAction(volume, false));
    m.controller->playbtnanimation = animation;
}

// The world entries with their lock icons and the armoury entry. Their panels are built later
// (so that they are drawn over the main screen) and reached through `m.late`.
void BuildEntries(Menu& m) {
    auto* offer = m.root->FindChild("Controllers")->AddComponent<SpecialOffer>();
    auto sound = Bind(m.sounds, &MyMenuanimationsound::RDButtonSound);
    Ref<MyGunHandler> armoury(m.armoury);
    std::shared_ptr<Late> late = m.late;
    for (std::size_t w = 0; w < kWorlds; ++w) {
        const game::World& world = game::kWorlds[w];
        const int number = static_cast<int>(w) + 1;
        // Shows the level select (a chosen mission hides it) and only this world's panel; the
        // armoury opens the second and the third world's.
        auto open = [late, armoury, w] {
            if (late->levelSelect) late->levelSelect->SetActive(true);
            for (std::size_t other = 0; other < kWorlds; ++other)
                if (other != w && late->worldPanels[other])
                    late->worldPanels[other]->SetActive(false);
            if ((w == 1 || w == 2) && armoury) {
                w == 1 ? armoury->UnlockSecondWorld() : armoury->UnlockThirdWorld();
            } else if (w != 1 && w != 2 && late->worldPanels[w]) {
                late->worldPanels[w]->SetActive(true);
            }
        };
        const Rect r = WorldEntryRect(number);
        Button* entry = MenuButton(m.root, world.menuEntry, r, world.caption, kMoss, {sound, open});
        MenuLabel(&entry->gameObject(), "Missions", {r.x, r.y + r.height - 60, r.width, 40},
                  game::MissionRangeText(number), 24);
        // The world's picture above its name; a locked world's padlock sits over it.
        Backdrop(&entry->gameObject(), "Emblem", {r.x + 70, r.y + 14, r.width - 140, 82},
                 WorldSettingsOf(number).menuTint, "world_landscape")
            ->GetComponent<engine::Image>()
            ->raycastTarget = false;
        if (world.lockIcon) {
            GameObject* lock = Backdrop(&entry->gameObject(), world.lockIcon, r, kLock, "padlock");
            if (w == 1)
                offer->RedStagLock = lock;
            else if (w == 2)
                offer->ReinDeerLock = lock;
            else
                offer->moreLocks.emplace_back(lock);
        }
    }
    MenuButton(m.root, "Armoury", {100, 420, 240, 80}, "ARMOURY", kWood,
               {Bind(m.sounds, &MyMenuanimationsound::ButtonSound),
                [late] {
                    if (late->store) late->store->SetActive(true);
                },
                RefreshShop(m)});
}

// The level select over the main screen: one panel per world with its ten mission buttons.
void BuildLevelSelect(Menu& m) {
    GameObject* select = GameObject::Create("LevelSelect", m.root);
    auto* levels = select->AddComponent<LevelSelectScript>();
    auto levelSound = Bind(m.sounds, &MyMenuanimationsound::LButtonSound);
    auto back = Bind(m.sounds, &MyMenuanimationsound::MButtonSound);
    m.late->levelSelect = select;
    for (std::size_t w = 0; w < kWorlds; ++w) {
        const game::World& world = game::kWorlds[w];
        GameObject* panel = Backdrop(select, world.levelPanel, kFullScreen, kForest, "forest");
        MenuLabel(panel, "Title", {340, 50, 600, 90}, world.caption, 56);
        for (int k = 0; k < game::kMissionsPerWorld; ++k) {
            const int mission = game::FirstMissionOf(static_cast<int>(w) + 1) + k;
            const std::string name = "Mission" + std::to_string(mission);
            Button* button =
                MenuButton(panel, name.c_str(), MissionButtonRect(k), "", kWood, {levelSound});
            GameObject& g = button->gameObject();
            // The number low on the button, clear of the padlock a locked mission shows above;
            // an open mission shows its deer and time limit there instead, a won one a tick.
            const Rect b = MissionButtonRect(k);
            MenuLabel(&g, "Number", {b.x, b.y + b.height - 62, b.width, 50},
                      "MISSION " + std::to_string(mission), 28);
            Backdrop(&g, "Lock", MissionButtonRect(k), kLock, "padlock");
            // The tick stands on the button's top right corner, clear of the figures.
            engine::Text* tick =
                MenuLabel(&g, "Tick", {b.x + b.width - 30, b.y - 20, 48, 48}, "\u2713", 44);
            tick->color = kTick;
            tick->gameObject().SetActive(false);
            MenuLabel(&g, "Deer", {b.x, b.y + 14, b.width, 30}, "", 22)
                ->gameObject()
                .SetActive(false);
            MenuLabel(&g, "Time", {b.x, b.y + 44, b.width, 30}, "", 22)
                ->gameObject()
                .SetActive(false);
            levels->levels.push_back(&g);
        }
        MenuButton(panel, "Back", {40, 620, 200, 70}, "BACK", kRust,
                   {back, ShowAction(panel, false)});
        panel->SetActive(false);
        m.late->worldPanels[w] = panel;
    }
    // Why a locked mission cannot be played, over whichever world panel is shown.
    GameObject* note = Backdrop(select, "LockedNote", {340, 540, 600, 60}, kPopup, "banner");
    note->GetComponent<engine::Image>()->raycastTarget = false;
    engine::Text* noteText = note->AddComponent<engine::Text>();
    noteText->rect = {340, 540, 600, 60};
    noteText->fontSize = 30;
    noteText->color = kWheat;
    note->SetActive(false);
    levels->lockedNote = noteText;
    m.armoury->redDeerLevelPanel = m.late->worldPanels[1];
    m.armoury->reinDeerLevelPanel = m.late->worldPanels[2];
    m.levels = levels;
}

// A purchase popup over the gun panel: its offer, a buy button and a close button.
GameObject* PurchasePopup(GameObject* parent, const char* name, std::string offer,
                          std::vector<std::function<void()>> buy, std::function<void()> close) {
    GameObject* popup = Popup(parent, name, kPopupRect);
    MenuLabel(popup, "Offer", {420, 230, 440, 120}, std::move(offer), 30);
    MenuButton(popup, "Buy", kPopupBuyRect, "BUY", kMoss, std::move(buy));
    // Close hides this popup itself too: with no gun selected the armoury's close only hides the
    // all-guns popup.
    MenuButton(popup, "Close", kPopupCloseRect, "CLOSE", kRust,
               {ShowAction(popup, false), std::move(close)});
    popup->SetActive(false);
    return popup;
}

// The gun panel: six gun cards with their hunt buttons, the all-guns and ad-removal offers,
// slow motion, the free-hawk offer and the purchase popups over them.
void BuildStore(Menu& m) {
    GameObject* store = Backdrop(m.root, "Storepanel", kFullScreen, kBark, "armoury");
    m.store = store;
    m.late->store = store;
    m.levels->Storepanel = store;
    m.cards = store->AddComponent<ShopLabels>();
    m.cards->armoury = m.armoury;
    m.cards->coins = m.coins;
    m.late->cards = m.cards;
    MenuLabel(store, "Title", {340, 30, 600, 80}, "ARMOURY", 56);
    MenuLabel(store, "CoinsCaption", {940, 40, 120, 50}, "COINS", 30);
    m.armoury->Cointext = MenuLabel(store, "Cointext", {1060, 40, 200, 50}, "0", 30);

    auto cardSound = Bind(m.sounds, &MyMenuanimationsound::WButtonSound);
    auto hunt = Bind(m.sounds, &MyMenuanimationsound::shootplay);
    auto play = Bind(m.controller, &ButtonControll::OnPlay);
    Ref<MyGunHandler> armoury(m.armoury);
    for (int slot = 0; slot < game::kGunCount; ++slot) {
        const game::Gun& card = game::kGuns[static_cast<std::size_t>(slot)];
        std::function<void()> pick =
            slot == 0 ? Bind(m.armoury, &MyGunHandler::defaultGun) : [armoury, slot] {
                if (armoury) armoury->CheckIFGunPurchased(slot);
            };
        Button* cardButton =
            MenuButton(store, card.cardObject, GunCardRect(slot), "", kWood, {cardSound, pick});
        const Rect r = GunCardRect(slot);
        GameObject& g = cardButton->gameObject();
        MenuLabel(&g, "Name", {r.x + 10, r.y + 8, r.width - 20, 40}, card.caption, 28);
        // The gun carried into the next mission.
        GameObject* carried =
            Backdrop(&g, "Carried", {r.x + 40, r.y + 48, r.width - 80, 26}, kGold, "");
        carried->GetComponent<engine::Image>()->raycastTarget = false;
        engine::Text* carriedText = carried->AddComponent<engine::Text>();
        carriedText->rect = {r.x + 40, r.y + 48, r.width - 80, 26};
        carriedText->text = "CARRIED";
        carriedText->fontSize = 18;
        carriedText->color = {0.18f, 0.11f, 0.04f, 1};
        carried->SetActive(false);
        m.cards->carried[slot] = carried;
        Backdrop(&g, "Silhouette", {r.x + 12, r.y + 78, r.width - 24, 64}, kWheat, card.sprite)
            ->GetComponent<engine::Image>()
            ->raycastTarget = false;
        // What a buyer compares, from the gun's own figures.
        const sniper::GunPreset& preset = card.figures;
        const int steps = std::clamp(preset.zoomSteps, 0, sniper::GunPreset::kMaxZoomSteps);
        const std::string view =
            steps > 0 ? DegreesText(preset.zoomFOVs[0]) + "-" +
                            DegreesText(preset.zoomFOVs[static_cast<std::size_t>(steps - 1)])
                      : std::string("none");
        const std::array<std::pair<const char*, std::string>, 4> figures = {{
            {"Damage", "DAMAGE " + std::to_string(preset.damage)},
            {"Reload", "RELOAD " + SecondsText(preset.fireInterval)},
            {"Zoom", "ZOOM " + std::to_string(steps) + " STEPS"},
            {"View", "VIEW " + view},
        }};
        for (std::size_t i = 0; i < figures.size(); ++i)
            MenuLabel(&g, figures[i].first,
                      {r.x + 6, r.y + 148 + 23 * static_cast<float>(i), r.width - 12, 23},
                      figures[i].second, 18);
        m.cards->status[slot] =
            MenuLabel(&g, "Status", {r.x + 10, r.y + 244, r.width - 20, 36}, "", 26);
        Button* huntButton = MenuButton(store, (std::string("Hunt") + card.cardObject).c_str(),
                                        HuntButtonRect(slot), "HUNT", kRust, {hunt, play});
        if (slot > 0) {
            huntButton->interactable = false;
            m.armoury->HuntBtns.push_back(huntButton);
        }
    }

    // Offers along the bottom, then the free-hawk strip.
    std::shared_ptr<Late> late = m.late;
    const std::string allGunsCaption = game::AllGunsOffer();
    Button* allGunsOffer = MenuButton(store, "AllGuns", {30, 500, 300, 80}, allGunsCaption, kMoss,
                                      {cardSound, [late] {
                                           if (late->allGunsPopup)
                                               late->allGunsPopup->SetActive(true);
                                       }});
    const std::string noAdsCaption = game::NoAdsOffer();
    Button* noAdsOffer = MenuButton(
        store, "NoAds", {350, 500, 300, 80}, noAdsCaption, kMoss,
        {cardSound, Bind(m.controller, &ButtonControll::RemoveadsByCoins), RefreshShop(m)});
    // All guns counts as owned once every gun is, however they were bought.
    m.cards->offers.push_back(
        {allGunsOffer, allGunsCaption, "ALL GUNS: OWNED", [] { return game::AllGunsOwned(); }});
    m.cards->offers.push_back(
        {noAdsOffer, noAdsCaption, "NO ADS: OWNED", [] { return keys::IsFlagSet(keys::kNoAds); }});
    MenuButton(store, "SlowMotion", {670, 500, 300, 80}, game::SlowMotionOffer(), kMoss,
               {cardSound, Bind(m.controller, &ButtonControll::BuySlowMo), RefreshShop(m)});
    MenuButton(store, "Back", {990, 500, 260, 80}, "BACK", kRust,
               {Bind(m.sounds, &MyMenuanimationsound::MButtonSound), ShowAction(store, false)});
    // Above the banner strip, like the menu's row of links.
    GameObject* hawkOffer = Backdrop(store, "FreeHawkOffer", {30, 588, 1220, 70}, kPopup, "banner");
    MenuLabel(hawkOffer, "Offer", {50, 593, 760, 60}, "Rate the game and get the HAWK free!", 30);
    auto* freeGun = m.root->FindChild("Controllers")->AddComponent<GetFreeGun>();
    freeGun->RateUSURL = menu::CurrentSettings().otherGamePageUrl;
    freeGun->RateUsPanel = hawkOffer;
    MenuButton(hawkOffer, "RateForHawk", {900, 593, 330, 60}, "RATE US", kMoss,
               {Bind(freeGun, &GetFreeGun::GetFreeGunForRateUs), RefreshShop(m),
                ShowAction(hawkOffer, false)});
    hawkOffer->SetActive(false);

    // The popups, over everything else of the panel.
    auto close = Bind(m.armoury, &MyGunHandler::CloseAllPopUps);
    Ref<ButtonControll> controller(m.controller);
    for (int slot = 1; slot < game::kGunCount; ++slot) {
        const game::Gun& card = game::kGuns[static_cast<std::size_t>(slot)];
        auto buy = [controller, slot] {
            if (controller) controller->PurchaseGun(slot);
        };
        // After a purchase the same pick selects the gun and closes its popup.
        auto reselect = [armoury, slot] {
            if (armoury) armoury->CheckIFGunPurchased(slot);
        };
        GameObject* popup = PurchasePopup(store, (std::string(card.cardObject) + "Popup").c_str(),
                                          game::GunQuestion(slot),
                                          {cardSound, buy, reselect, RefreshShop(m)}, close);
        m.armoury->gunsPopups.push_back(popup);
        if (slot == 1) m.armoury->Gunbuypopup1 = popup;
    }
    GameObject* allGuns =
        PurchasePopup(store, "AllGunsPopup", game::AllGunsQuestion(),
                      {cardSound, Bind(m.controller, &ButtonControll::PurchaseAllGunsByCoins),
                       [armoury] {
                           if (armoury) armoury->CheckIFGunPurchased(MyGunHandler::kAllGunsCard);
                       },
                       RefreshShop(m)},
                      close);
    m.armoury->gunsPopups.push_back(allGuns);
    m.late->allGunsPopup = allGuns;
    store->SetActive(false);
}

// The popups of the main screen: too few coins, the rate-us prompt and the reward panels.
void BuildPrompts(Menu& m) {
    GameObject* noCoins = Popup(m.root, "YouDontHaveCoins", kPopupRect);
    MenuLabel(noCoins, "Message", {420, 230, 440, 120}, "Not enough coins!", 34);
    MenuButton(noCoins, "Ok", {550, 400, 180, 70}, "OK", kMoss,
               {Bind(m.sounds, &MyMenuanimationsound::ButtonSound), ShowAction(noCoins, false)});
    noCoins->SetActive(false);
    m.controller->YouDontHaveCoins = noCoins;

    GameObject* prompt = Popup(m.root, "MainMenuRateUsPanel", kPromptRect);
    MenuLabel(prompt, "Question", {370, 190, 540, 120}, "Enjoying the hunt? Rate us!", 36);
    MenuButton(prompt, "RateNow", {420, 440, 200, 80}, "RATE NOW", kMoss,
               {Bind(m.controller, &ButtonControll::SetRateUs)});
    MenuButton(prompt, "Later", {660, 440, 200, 80}, "LATER", kRust,
               {ShowAction(prompt, false),
                [] { progress::Prefs::SetString(keys::kIsRateUsShowing, keys::kFalse); }});
    prompt->SetActive(false);
    m.controller->MainMenuRateUsPanel = prompt;

    // The reward panel, switched remotely.
    rateUsToGetRidAds* reward = m.reward;
    GameObject* panel = Popup(m.root, "RateUsPanel", kPromptRect);
    MenuLabel(panel, "Offer", {370, 190, 540, 120}, "Rate us: get the RIFLE free!", 36);
    MenuButton(panel, "RateForRifle", {370, 440, 170, 80}, "RATE US", kMoss,
               {Bind(reward, &rateUsToGetRidAds::GetFreeGunForRateUs), ShowAction(panel, false)});
    MenuButton(panel, "StoreApp", {555, 440, 170, 80}, "IN STORE", kMoss,
               {Bind(reward, &rateUsToGetRidAds::RemoveAds), ShowAction(panel, false)});
    MenuButton(panel, "Close", {740, 440, 170, 80}, "CLOSE", kRust, {ShowAction(panel, false)});
    panel->SetActive(false);
    reward->RateUsPanel = panel;
}

// The "Quit the game?" prompt and the settings panel, over every other popup of the menu.
void BuildQuitAndSettings(Menu& m) {
    auto* quit = m.root->FindChild("Controllers")->AddComponent<QuitGame>();
    GameObject* prompt = Popup(m.root, "QuitPrompt", kPopupRect);
    MenuLabel(prompt, "Question", {420, 230, 440, 120}, "Quit the game?", 36);
    MenuButton(prompt, "Yes", kPopupBuyRect, "YES", kRust, {Bind(quit, &QuitGame::Quit)});
    MenuButton(prompt, "No", kPopupCloseRect, "NO", kMoss, {Bind(quit, &QuitGame::StayInGame)});
    prompt->SetActive(false);
    quit->prompt = prompt;
    m.late->quit = quit;
    m.late->settings = BuildSettingsPanel(m.root);
}

// The world loading panels, over everything: shown by the hunt buttons, they load the world of
// the chosen mission after the bar has filled.
void BuildLoadingPanels(Menu& m) {
    for (int w = 1; w <= game::kWorldCount; ++w) {
        const std::string name = game::LoadingPanelName(w);
        LoadingCard card = BuildLoadingCard(m.root, name.c_str(), WorldCard(w));
        auto* loader = card.panel->AddComponent<Menuloading>();
        loader->rifleImage = card.bar;
        loader->loading_txt = card.label;
        loader->loadvel = game::WorldAt(w).buildIndex;
        card.panel->SetActive(false);
        m.controller->LoadingPanel(w) = card.panel;
    }
}

}  // namespace

void BuildMenuScene() {
    ArmSniperKit();
    Menu m;
    m.late = std::make_shared<Late>();
    m.root = Backdrop(nullptr, "Menu", kFullScreen, kForest, "menu_forest");
    m.root->AddComponent<engine::SceneLook>()->background = kForest;
    BuildControllers(m);
    BuildMainScreen(m);
    BuildEntries(m);
    BuildLevelSelect(m);
    BuildStore(m);
    BuildPrompts(m);
    BuildQuitAndSettings(m);
    BuildLoadingPanels(m);
    // A second ad controller, as every scene after the first carries: it removes itself while
    // the first scene's controller lives.
    GameObject::Create("AdManager")->AddComponent<AdManager>();
}

}  // namespace scenes

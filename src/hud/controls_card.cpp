/*
 * Builds the controls card on demand and shows or hides it by switching its root object active or
 * inactive. The root is kept in per-world state, which the show, hide and query functions share.
 * While the card is up, its component compares the guns' shot count with the one taken when it was
 * enabled, and puts the card away once the count has grown. A second component decides at a
 * mission's start whether the card comes up unasked.
 */
#include "hud/controls_card.h"

#include "platform/engine/log.h"
#include "platform/engine/ui.h"
#include "platform/engine/world.h"
#include "platform/progress_store/prefs.h"
#include "platform/sniper_kit/gun_handler.h"
#include "platform/sniper_kit/input_state.h"

namespace hud {
namespace {

// The card of a world: its root while it exists (it goes with its scene).
struct CardWorld {
    engine::Ref<engine::GameObject> root;
};

engine::Ref<engine::GameObject>& CardRoot() {
    return engine::World::Current().Get<CardWorld>().root;
}

constexpr engine::Rect kCard{290, 100, 700, 500};

// Rects are in the same coordinates as kCard, not relative to `parent`, so callers add the card's
// own offset.
engine::Text* CardText(engine::GameObject* parent, const char* name, engine::Rect rect,
                       const char* text, int size, engine::Color color) {
    auto* label = engine::GameObject::Create(name, parent)->AddComponent<engine::Text>();
    label->rect = rect;
    label->text = text;
    label->fontSize = size;
    label->color = color;
    return label;
}

engine::GameObject* BuildCard() {
    auto* root = engine::GameObject::Create("ControlsCard");
    root->SetActive(false);  // ShowControlsCard shows it
    root->AddComponent<ControlsCard>();
    auto* plate = root->AddComponent<engine::Image>();
    plate->rect = kCard;
    plate->color = {0.03f, 0.06f, 0.03f, 0.88f};
    plate->raycastTarget = false;  // the card never takes a click from what lies under it
    CardText(root, "Title", {kCard.x, kCard.y + 16, kCard.width, 56}, "CONTROLS", 40,
             {0.95f, 0.85f, 0.55f, 1});
    const auto& lines = ControlLines();
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // Rows are 44 apart and 40 high: row 0 starts at 100 + 86 = 186 and row 7 at 494, ending
        // at 534. The footer starts at 550, so a ninth row (538 to 578) would run into it.
        const float y = kCard.y + 86 + 44 * static_cast<float>(i);
        auto* row = engine::GameObject::Create("Line" + std::to_string(i + 1), root);
        CardText(row, "Keys", {kCard.x + 20, y, 330, 40}, lines[i].keys, 24,
                 {0.95f, 0.85f, 0.55f, 1});
        CardText(row, "Does", {kCard.x + 360, y, 320, 40}, lines[i].does, 24, {1, 1, 1, 1});
    }
    CardText(root, "Footer", {kCard.x, kCard.y + kCard.height - 50, kCard.width, 36},
             "Press any key or click to play", 20, {0.8f, 0.85f, 0.8f, 1});
    engine::Engine::FlushAwake();
    return root;
}

}  // namespace

const std::vector<ControlLine>& ControlLines() {
    static const std::vector<ControlLine> lines{
        {"MOUSE", "aim"},
        {"LEFT BUTTON", "fire"},
        {"RIGHT BUTTON  or  Z", "raise / lower the scope"},
        {"WHEEL  or  +  -", "zoom the scope"},
        {"Q  or  SHIFT", "slow motion"},
        {"ESC", "pause"},
        {"SPACE  or  ENTER", "skip the intro, start"},
        {"F1  or  H", "this card"},
    };
    return lines;
}

void ShowControlsCard() {
    engine::Ref<engine::GameObject>& root = CardRoot();
    // `root` refers to the world's own slot, so the assignment is what later calls find.
    if (!root) root = BuildCard();
    if (root->activeSelf()) return;
    root->SetActive(true);
    engine::Log::Debug("controls card: shown");
}

void HideControlsCard() {
    engine::GameObject* root = CardRoot().get();
    if (!root || !root->activeSelf()) return;
    root->SetActive(false);
    engine::Log::Debug("controls card: put away");
}

void ToggleControlsCard() {
    if (ControlsCardShown())
        HideControlsCard();
    else
        ShowControlsCard();
}

// Stricter than the active flag that showing and hiding test: a card under an inactive parent, or
// one being destroyed, does not count as shown.
bool ControlsCardShown() {
    const engine::GameObject* root = CardRoot().get();
    return root && root->activeInHierarchy() && !root->destroying();
}

}  // namespace hud

// Taken afresh at each showing: with 3 shots already fired the card stays up at 3 and goes at 4.
void ControlsCard::OnEnable() { firedWhenShown_ = ShotsFired(); }

void ControlsCard::Update() {
    if (ShotsFired() > firedWhenShown_) hud::HideControlsCard();
}

int ControlsCard::ShotsFired() const {
    int fired = 0;
    for (const auto* guns : engine::FindObjectsOfType<sniper::GunHandler>())
        fired += guns->bulletsFired;
    return fired;
}

void ControlsCardAtStart::Start() {
    // Tested before the flag is touched, so a start with another device leaves the card due for a
    // later mission.
    if (sniper::ActiveInputDevice() != sniper::InputDevice::MouseKeyboard) return;
    if (progress::Prefs::GetString(hud::kControlsCardSeen, "false") == "true") return;
    progress::Prefs::SetString(hud::kControlsCardSeen, "true");
    hud::ShowControlsCard();
}

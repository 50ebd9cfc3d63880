/*
 * Builds full-screen buttons that run an action when pressed, and lets code press one without a
 * click. PressShown finds them by their QuickStartArea component, which AddArea attaches.
 */
#include "presentation/quick_start.h"

#include <utility>

#include "game/player_settings.h"

bool QuickStartArea::PressShown() {
    engine::Button* last = nullptr;
    for (QuickStartArea* area : engine::FindObjectsOfType<QuickStartArea>())
        if (auto* button = area->GetComponent<engine::Button>(); button && button->pressable())
            last = button;
    return last && last->Press();
}

namespace quick_start {

bool On() { return settings::Get(settings::kQuickStart); }

engine::GameObject* AddArea(engine::GameObject* parent, std::function<void()> action) {
    engine::GameObject* area = engine::GameObject::Create("QuickStart", parent);
    // A fully clear image: it takes the click and the renderer draws nothing for it.
    auto* image = area->AddComponent<engine::Image>();
    image->rect = {0, 0, engine::ui::kScreenWidth, engine::ui::kScreenHeight};
    image->color = engine::Color::clear();
    auto* button = area->AddComponent<engine::Button>();
    button->rect = image->rect;
    button->AddListener(std::move(action));
    area->AddComponent<QuickStartArea>();
    // The setting is read once here; changing it later does not show or hide this area.
    area->SetActive(On());
    return area;
}

}  // namespace quick_start

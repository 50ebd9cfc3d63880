/*
 * Small builders for the menu screens: each creates one named object under the given parent, fills
 * in its components and returns the part a caller is likely to adjust. Decoration reuses Backdrop,
 * and ShowAction makes callbacks that fit MenuButton's action list.
 */
#include "scenes/menu_widgets.h"

#include <utility>

#include "scenes/ui_builders.h"

namespace scenes {

using engine::GameObject;

GameObject* Backdrop(GameObject* parent, const char* name, engine::Rect rect, engine::Color color,
                     const char* sprite) {
    GameObject* g = GameObject::Create(name, parent);
    auto* image = g->AddComponent<engine::Image>();
    image->rect = rect;
    image->color = color;
    image->sprite = sprite;
    image->raycastTarget = true;
    return g;
}

engine::Image* Decoration(GameObject* parent, const char* name, engine::Rect rect,
                          const char* sprite, engine::Color color) {
    auto* image = Backdrop(parent, name, rect, color, sprite)->GetComponent<engine::Image>();
    // Backdrop has just switched this on, so it must be cleared after that call.
    image->raycastTarget = false;
    return image;
}

engine::Text* MenuLabel(GameObject* parent, const char* name, engine::Rect rect, std::string text,
                        int fontSize) {
    engine::Text* label = Label(parent, name, rect, std::move(text), fontSize);
    label->color = menu_look::kWheat;
    label->raycastTarget = false;
    return label;
}

engine::Button* MenuButton(GameObject* parent, const char* name, engine::Rect rect,
                           std::string caption, engine::Color color,
                           std::vector<std::function<void()>> actions) {
    GameObject* g = GameObject::Create(name, parent);
    auto* plate = g->AddComponent<engine::Image>();
    plate->rect = rect;
    plate->color = color;
    plate->sprite = "button_plate";
    plate->raycastTarget = false;
    auto* button = g->AddComponent<engine::Button>();
    button->rect = rect;
    // The list is this function's own copy, so its actions can be moved out. Empty ones are
    // skipped, because calling an empty std::function throws.
    for (auto& action : actions)
        if (action) button->AddListener(std::move(action));
    // Added after the plate, so the caption is drawn over it.
    auto* text = g->AddComponent<engine::Text>();
    text->rect = rect;
    text->text = std::move(caption);
    text->color = menu_look::kWheat;
    text->raycastTarget = false;
    return button;
}

std::function<void()> ShowAction(GameObject* object, bool shown) {
    // The callback may outlive the object, so it holds a Ref, tested at each press, instead of a
    // raw pointer that could dangle.
    engine::Ref<GameObject> ref(object);
    return [ref, shown] {
        if (ref) ref->SetActive(shown);
    };
}

}  // namespace scenes

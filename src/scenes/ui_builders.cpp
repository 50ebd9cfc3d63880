/*
 * Creates each widget as a child object of the given parent, with its rect in reference-screen
 * pixels. All the helpers but Panel return the component, not the object, so callers can go on to
 * set its fields or add click actions.
 */
#include "scenes/ui_builders.h"

namespace scenes {

using engine::GameObject;

GameObject* Panel(GameObject* parent, const char* name, engine::Rect rect) {
    GameObject* g = GameObject::Create(name, parent);
    // A panel takes the clicks it covers, so the buttons under a shown panel are out of reach.
    auto* image = g->AddComponent<engine::Image>();
    image->rect = rect;
    image->color = {0, 0, 0, 0.6f};
    return g;
}

engine::Text* Label(GameObject* parent, const char* name, engine::Rect rect, std::string text,
                    int fontSize) {
    auto* label = GameObject::Create(name, parent)->AddComponent<engine::Text>();
    label->rect = rect;
    label->text = std::move(text);
    label->fontSize = fontSize;
    return label;
}

engine::Image* FilledImage(GameObject* parent, const char* name, engine::Rect rect,
                           std::string sprite) {
    auto* image = GameObject::Create(name, parent)->AddComponent<engine::Image>();
    image->rect = rect;
    image->sprite = std::move(sprite);
    image->SetFillAmount(0);
    return image;
}

engine::Button* ButtonAt(GameObject* parent, const char* name, engine::Rect rect,
                         std::function<void()> action) {
    GameObject* g = GameObject::Create(name, parent);
    auto* button = g->AddComponent<engine::Button>();
    button->rect = rect;
    // An empty function is not added, since calling one throws; a caller may pass none and add
    // listeners to the result.
    if (action) button->AddListener(std::move(action));
    auto* caption = g->AddComponent<engine::Text>();
    // The button and its caption each carry a rect, so moving one later means moving the other
    // too.
    caption->rect = rect;
    caption->text = name;
    return button;
}

}  // namespace scenes

namespace scenes {

engine::Button* SpriteButton(GameObject* parent, const char* name, engine::Rect rect,
                             const char* sprite) {
    GameObject* g = GameObject::Create(name, parent);
    auto* image = g->AddComponent<engine::Image>();
    image->rect = rect;
    image->sprite = sprite;
    // The image is only the picture; clicks are left to the Button, which covers the same rect.
    image->raycastTarget = false;
    auto* button = g->AddComponent<engine::Button>();
    button->rect = rect;
    return button;
}

}  // namespace scenes

#pragma once
// Small helpers that scene builders use to lay out UI on the 1280x720 reference screen.
#include <functional>
#include <string>

#include "platform/engine/engine.h"
#include "platform/engine/ui.h"

namespace scenes {

// An empty object with a full image as its backdrop, which takes the clicks it covers.
engine::GameObject* Panel(engine::GameObject* parent, const char* name, engine::Rect rect);
engine::Text* Label(engine::GameObject* parent, const char* name, engine::Rect rect,
                    std::string text, int fontSize = 24);
// An image in filled mode, starting empty.
engine::Image* FilledImage(engine::GameObject* parent, const char* name, engine::Rect rect,
                           std::string sprite);
// A button captioned with its name.
engine::Button* ButtonAt(engine::GameObject* parent, const char* name, engine::Rect rect,
                         std::function<void()> action);
// A button drawn as a sprite (the HUD's icons); add its click actions to the result.
engine::Button* SpriteButton(engine::GameObject* parent, const char* name, engine::Rect rect,
                             const char* sprite);

// Wraps a component operation as a click action that does nothing once the component is gone.
template <class T>
std::function<void()> Bind(T* target, void (T::*operation)()) {
    engine::Ref<T> ref(target);
    return [ref, operation] {
        if (ref) (ref.get()->*operation)();
    };
}

}  // namespace scenes

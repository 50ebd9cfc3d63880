#pragma once
// Small helpers that scene builders use to lay out UI on the 1280x720 reference screen.
#include <functional>
#include <string>

#include "platform/engine/engine.h"
#include "platform/engine/ui.h"

namespace scenes {

// An empty object with a full image as its backdrop.
engine::GameObject* Panel(engine::GameObject* parent, const char* name, engine::Rect rect);
engine::Text* Label(engine::GameObject* parent, const char* name, engine::Rect rect,
                    std::string text);
// An image in filled mode, starting empty.
engine::Image* FilledImage(engine::GameObject* parent, const char* name, engine::Rect rect,
                           std::string sprite);
engine::Button* ButtonAt(engine::GameObject* parent, const char* name, engine::Rect rect,
                         std::function<void()> action);

// Wraps a component operation as a click action that does nothing once the component is gone.
template <class T>
std::function<void()> Bind(T* target, void (T::*operation)()) {
    engine::Ref<T> ref(target);
    return [ref, operation] {
        if (ref) (ref.get()->*operation)();
    };
}

}  // namespace scenes

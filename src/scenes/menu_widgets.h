#pragma once
// The look of the menu side's screens (the main menu and the rating-check bridge): forest
// greens, bark browns and wheat captions, with panels that take the clicks over what they cover
// and buttons drawn as coloured plates.
#include <functional>
#include <string>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/engine/ui.h"

namespace scenes {

namespace menu_look {
inline constexpr engine::Color kForest{0.08f, 0.16f, 0.09f, 1};
inline constexpr engine::Color kBark{0.24f, 0.16f, 0.09f, 1};
inline constexpr engine::Color kPopup{0.16f, 0.11f, 0.06f, 1};
inline constexpr engine::Color kMoss{0.22f, 0.38f, 0.18f, 1};
inline constexpr engine::Color kWood{0.45f, 0.30f, 0.15f, 1};
inline constexpr engine::Color kRust{0.62f, 0.28f, 0.12f, 1};
inline constexpr engine::Color kLock{0.05f, 0.05f, 0.05f, 0.8f};
inline constexpr engine::Color kWheat{0.96f, 0.87f, 0.65f, 1};
inline constexpr engine::Rect kFullScreen{0, 0, 1280, 720};
}  // namespace menu_look

// A panel that covers `rect` and takes the clicks there, so what lies under it cannot be pressed
// while it is shown; its children are drawn over it. A null parent makes it a root.
engine::GameObject* Backdrop(engine::GameObject* parent, const char* name, engine::Rect rect,
                             engine::Color color, const char* sprite);
// A picture that takes no clicks: what lies under it can still be pressed.
engine::Image* Decoration(engine::GameObject* parent, const char* name, engine::Rect rect,
                          const char* sprite, engine::Color color);
// A wheat caption that never takes a click.
engine::Text* MenuLabel(engine::GameObject* parent, const char* name, engine::Rect rect,
                        std::string text, int fontSize = 26);
// A button drawn as a coloured plate with its caption; neither plate nor caption takes the
// click from the button. The actions run in order.
engine::Button* MenuButton(engine::GameObject* parent, const char* name, engine::Rect rect,
                           std::string caption, engine::Color color,
                           std::vector<std::function<void()>> actions);
// Shows or hides `object` from a button, while it still exists.
std::function<void()> ShowAction(engine::GameObject* object, bool shown);

}  // namespace scenes

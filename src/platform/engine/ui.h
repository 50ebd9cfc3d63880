#pragma once
// Screen widgets: texts, images, buttons and sliders placed on the 1280x720 reference screen.
//
// A widget is a component; it is shown while its object is active in hierarchy and the component
// is enabled. Widgets are drawn roots first (in creation order), each object before its children,
// so later widgets lie on top. A click or touch goes to the top-most shown widget under the point
// that is a raycast target (images, panels, buttons and sliders are by default; texts are not):
// a button there, or the button the widget belongs to (on its object or a parent), takes the
// click; any other widget, such as a panel covering buttons, takes it and nothing happens.
#include <functional>
#include <string>
#include <vector>

#include "platform/engine/game_object.h"

namespace engine {

struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    bool operator==(const Color&) const = default;

    static constexpr Color white() { return {1, 1, 1, 1}; }
    static constexpr Color black() { return {0, 0, 0, 1}; }
    static constexpr Color clear() { return {0, 0, 0, 0}; }
    static constexpr Color red() { return {1, 0, 0, 1}; }
    static constexpr Color green() { return {0, 1, 0, 1}; }
    static constexpr Color yellow() { return {1, 1, 0, 1}; }
};

// A rectangle on the 1280x720 reference screen, in pixels from the top-left corner.
struct Rect {
    float x = 0, y = 0, width = 0, height = 0;
    // The left and top edges belong to the rectangle, the right and bottom ones do not, so two
    // rectangles side by side never both hold a point. An empty or negative size holds nothing.
    bool Contains(float px, float py) const;
};

// Base of every widget: where it is on the screen and in which order it is drawn.
class Widget : public Component {
public:
    Rect rect;
    // Whether the widget takes clicks and touches at its rect, so that nothing under it gets
    // them. A button that is no raycast target cannot be clicked.
    bool raycastTarget = true;

    Widget();
    ~Widget() override;
    Widget(const Widget&) = delete;
    Widget& operator=(const Widget&) = delete;

    // Shown = its object is active in hierarchy and the component is enabled.
    bool shown() const;

    // Every widget alive, shown or not, in creation order (the registry itself), so screen
    // queries need not scan every component.
    static const std::vector<Widget*>& all() { return all_(); }

private:
    static std::vector<Widget*>& all_();  // the current world's
};

class Text : public Widget {
public:
    // Labels and captions let clicks through unless told otherwise.
    Text() { raycastTarget = false; }

    std::string text;
    int fontSize = 24;
    Color color;
};

class Image : public Widget {
public:
    Color color;
    std::string sprite;

    float fillAmount() const { return fill_; }
    // Clamped to [0, 1]; NaN reads as 0.
    void SetFillAmount(float f);

private:
    float fill_ = 1;
};

class Button : public Widget {
public:
    bool interactable = true;
    std::vector<std::function<void()>> onClick;  // click actions, in order

    // Adds a click action; an empty one is refused with an error line.
    void AddListener(std::function<void()> action);
    bool pressable() const;  // shown && interactable
    // Presses the button: runs every click action when pressable; returns whether it was pressed.
    // An action may destroy the button or load a scene: the actions run from a copy of the list,
    // and the rest are skipped once the button no longer exists.
    bool Press();
};

class Slider : public Widget {
public:
    float minValue = 0, maxValue = 1;
    bool wholeNumbers = false;
    // For the player's input only; SetValue works on a slider that is not interactable.
    bool interactable = true;
    std::vector<std::function<void(float)>> onValueChanged;

    void AddListener(std::function<void(float)> action);
    // The stored value clamped to the current range (the range may change after it was set).
    float value() const;
    // Clamps to [min, max] (rounds to the nearest whole number inside it when wholeNumbers);
    // raises onValueChanged when the value changed. NaN is refused with an error line and the
    // value stays.
    void SetValue(float v);
    void SetValueWithoutNotify(float v);
    // Where the value lies in the range, 0..1; 0 when the range is empty.
    float normalizedValue() const;

private:
    // Clamps and rounds `v` for the current settings; false for NaN.
    bool Settle(float v, float& out) const;
    float value_ = 0;
};

namespace ui {

// Size of the reference screen that widget rectangles are given on.
inline constexpr float kScreenWidth = 1280;
inline constexpr float kScreenHeight = 720;

// Drawing order: roots in creation order, each object before its children, children in order;
// later widgets are drawn on top.
std::vector<Widget*> DrawOrder();  // shown widgets only
// The top-most shown raycast target whose rect contains the point (screen pixels), or nullptr.
Widget* RaycastAt(float x, float y);
// The button a click at the point (screen pixels) presses, or nullptr: the widget RaycastAt finds
// when it is a pressable button, else the first button on that widget's object or its parents,
// when pressable, whose rect holds the point. A covering panel, a locked button or a slider on
// top gives nullptr.
Button* ButtonAt(float x, float y);
// A click or touch at a point given as fractions 0..1 of the screen from the top left: presses
// the button ButtonAt names there. Returns the button pressed or nullptr (also when one of its
// actions destroyed it on the spot, as Engine::Reset does).
Button* Click(float fx, float fy);

}  // namespace ui
}  // namespace engine

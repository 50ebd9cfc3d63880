#include "platform/engine/ui.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/engine.h"
#include "platform/engine/log.h"

namespace engine {

bool Rect::Contains(float px, float py) const {
    // Written so that NaN anywhere holds nothing.
    return px >= x && px < x + width && py >= y && py < y + height;
}

bool Widget::shown() const {
    return alive() && enabled && gameObject().activeInHierarchy() && !gameObject().destroying();
}

// ---- Image ----

void Image::SetFillAmount(float f) { fill_ = std::isnan(f) ? 0.0f : std::clamp(f, 0.0f, 1.0f); }

// ---- Button ----

void Button::AddListener(std::function<void()> action) {
    if (!action) {
        Log::Error("button " + gameObject().Path() + ": empty click action ignored");
        return;
    }
    onClick.push_back(std::move(action));
}

bool Button::pressable() const { return shown() && interactable; }

bool Button::Press() {
    if (!pressable()) return false;
    Ref<Button> self(this);
    Log::Debug("button pressed: " + gameObject().Path());
    // A copy: an action may add or remove actions, or free this button.
    auto actions = onClick;
    for (auto& action : actions) {
        if (!self) break;
        if (action) action();
    }
    return true;
}

// ---- Slider ----

void Slider::AddListener(std::function<void(float)> action) {
    if (!action) {
        Log::Error("slider " + gameObject().Path() + ": empty change action ignored");
        return;
    }
    onValueChanged.push_back(std::move(action));
}

bool Slider::Settle(float v, float& out) const {
    if (std::isnan(v)) return false;
    float lo = std::min(minValue, maxValue);
    float hi = std::max(minValue, maxValue);
    v = std::clamp(v, lo, hi);
    if (wholeNumbers) {
        // The nearest whole number inside the range; a range holding none keeps the clamped value.
        float r = std::round(v);
        if (r < lo) r = std::ceil(lo);
        if (r > hi) r = std::floor(hi);
        if (r >= lo && r <= hi) v = r;
    }
    out = v;
    return true;
}

float Slider::value() const {
    float v = minValue;
    Settle(value_, v);
    return v;
}

void Slider::SetValueWithoutNotify(float v) {
    float settled;
    if (!Settle(v, settled)) {
        Log::Error("slider " + gameObject().Path() + ": NaN value ignored");
        return;
    }
    value_ = settled;
}

void Slider::SetValue(float v) {
    float before = value();
    SetValueWithoutNotify(v);
    float now = value();
    if (now == before) return;
    Ref<Slider> self(this);
    auto actions = onValueChanged;
    for (auto& action : actions) {
        if (!self) break;
        if (action) action(now);
    }
}

float Slider::normalizedValue() const {
    float span = maxValue - minValue;
    if (span == 0 || std::isnan(span)) return 0;
    return std::clamp((value() - minValue) / span, 0.0f, 1.0f);
}

// ---- screen queries ----

namespace ui {
namespace {

void Collect(const GameObject* g, std::vector<Widget*>& out) {
    if (!g->alive() || g->destroying() || !g->activeInHierarchy()) return;
    for (auto& c : g->components())
        if (auto* w = dynamic_cast<Widget*>(c.get()); w && w->shown()) out.push_back(w);
    for (const GameObject* child : g->children()) Collect(child, out);
}

}  // namespace

std::vector<Widget*> DrawOrder() {
    std::vector<Widget*> out;
    for (GameObject* root : Engine::Roots()) Collect(root, out);
    return out;
}

Widget* RaycastAt(float x, float y) {
    auto order = DrawOrder();
    for (auto it = order.rbegin(); it != order.rend(); ++it)
        if ((*it)->raycastTarget && (*it)->rect.Contains(x, y)) return *it;
    return nullptr;
}

Button* ButtonAt(float x, float y) {
    Widget* top = RaycastAt(x, y);
    if (!top) return nullptr;
    if (auto* b = dynamic_cast<Button*>(top)) return b->pressable() ? b : nullptr;
    // An icon or backdrop that belongs to a button passes the click on to it.
    for (GameObject* g = &top->gameObject(); g; g = g->parent()) {
        for (auto& c : g->components()) {
            auto* b = dynamic_cast<Button*>(c.get());
            if (b && b->raycastTarget && b->pressable() && b->rect.Contains(x, y)) return b;
        }
    }
    return nullptr;
}

Button* Click(float fx, float fy) {
    Button* b = ButtonAt(fx * kScreenWidth, fy * kScreenHeight);
    if (!b) return nullptr;
    Ref<Button> keep(b);
    b->Press();
    return keep.get();
}

}  // namespace ui
}  // namespace engine

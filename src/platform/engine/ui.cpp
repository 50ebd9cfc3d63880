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

std::vector<Widget*>& Widget::all_() {
    return World::Current().Get<detail::Registry<Widget>>().all;
}

Widget::Widget() { all_().push_back(this); }

Widget::~Widget() { std::erase(all_(), this); }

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

// Where a widget stands in the drawing order: its root's place in the object list, then the
// place of each object among its parent's children on the way down, then the widget's place
// among its object's components. Children's places are counted from kChildren, past any
// component's, so ordering these keys lexicographically gives roots in creation order, each
// object's widgets before its children and children in order.
constexpr std::size_t kChildren = std::size_t{1} << 31;
struct OrderKey {
    std::vector<std::size_t> path;
    Widget* widget = nullptr;
};

std::size_t IndexIn(const auto& list, const auto* item) {
    for (std::size_t i = 0; i < list.size(); ++i)
        if (&*list[i] == item) return i;
    return list.size();
}

// False when the widget is not drawn: hidden, or on an object that is, or under one going away.
bool KeyOf(Widget* w, OrderKey& key) {
    key.path.clear();
    key.widget = w;
    if (!w->shown()) return false;
    const GameObject* g = &w->gameObject();
    key.path.push_back(IndexIn(g->components(), static_cast<const Component*>(w)));
    for (;; g = g->parent()) {
        if (!g->alive() || g->destroying()) return false;
        if (!g->parent()) break;
        key.path.push_back(kChildren + IndexIn(g->parent()->children(), g));
    }
    key.path.push_back(g->listIndex());
    std::reverse(key.path.begin(), key.path.end());
    return true;
}

}  // namespace

std::vector<Widget*> DrawOrder() {
    // Walks the widgets alone, not the whole scene: with many deer on the field the scene holds
    // far more objects than the screen holds widgets.
    thread_local std::vector<OrderKey> keys;
    std::size_t used = 0;
    for (Widget* w : Widget::all()) {
        if (used == keys.size()) keys.emplace_back();
        if (KeyOf(w, keys[used])) ++used;
    }
    std::sort(keys.begin(), keys.begin() + static_cast<std::ptrdiff_t>(used),
              [](const OrderKey& a, const OrderKey& b) { return a.path < b.path; });
    std::vector<Widget*> out;
    out.reserve(used);
    for (std::size_t i = 0; i < used; ++i) out.push_back(keys[i].widget);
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

#include "scenes/slow_motion_view.h"

namespace scenes {

using engine::GameObject;

namespace {

// A hidden picture that takes no clicks.
engine::Image* Overlay(GameObject* parent, const char* name, engine::Rect rect, const char* sprite,
                       engine::Color color) {
    GameObject* g = GameObject::Create(name, parent);
    auto* image = g->AddComponent<engine::Image>();
    image->rect = rect;
    image->sprite = sprite;
    image->color = color;
    image->raycastTarget = false;
    g->SetActive(false);
    return image;
}

// How far the ring reaches out past the button's edge, in reference pixels.
constexpr float kRingOutset = 4;

}  // namespace

GameObject* BuildSlowMotionTint(GameObject* hud) {
    // A cool blue wash, light enough that the deer stay easy to see.
    return &Overlay(hud, "SlowMotionTint", {0, 0, 1280, 720}, "slowmo_vignette",
                    {0.42f, 0.55f, 1.0f, 0.13f})
                ->gameObject();
}

SlowMotionRing* BuildSlowMotionRing(GameObject* hud, GameObject* tint, engine::Rect buttonRect) {
    const engine::Rect rect{buttonRect.x - kRingOutset, buttonRect.y - kRingOutset,
                            buttonRect.width + 2 * kRingOutset,
                            buttonRect.height + 2 * kRingOutset};
    engine::Image* ring = Overlay(hud, "SlowMotionRing", rect, "slowmo_ring", {1, 1, 1, 1});
    ring->SetFillAmount(0);
    auto* view = hud->AddComponent<SlowMotionRing>();
    view->ring = ring;
    view->tint = tint;
    return view;
}

}  // namespace scenes

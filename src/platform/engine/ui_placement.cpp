/*
 * Turns an object's world position and scale into a screen rectangle and copies it into the
 * object's live widgets. PlaceOnScreen runs the mapping backwards once, through WorldAt, to move
 * the object to where the wanted rectangle is centred. From then on the transform decides, as each
 * Apply works the rectangle out afresh.
 */
#include "platform/engine/ui_placement.h"

#include <cmath>

#include "platform/engine/log.h"

namespace engine {

Rect UiPlacement::Current() const {
    const Vec3 at = transform().position();
    const Vec3 scale = transform().lossyScale();
    const float w = width * std::fabs(scale.x);
    const float h = height * std::fabs(scale.y);
    const float cx = originX + at.x * pixelsPerUnit;
    // Screen y grows downwards, hence the minus: with originY 720 and 100 pixels per unit, world y
    // 2 gives 720 - 200 = 520.
    const float cy = originY - at.y * pixelsPerUnit;
    return {cx - w / 2, cy - h / 2, w, h};
}

void UiPlacement::Apply() {
    const Rect r = Current();
    // Straight over the components: this runs for every moved object on every frame.
    for (const auto& c : gameObject().components())
        if (auto* w = dynamic_cast<Widget*>(c.get()); w && w->alive()) w->rect = r;
}

void UiPlacement::ApplyTree(GameObject& root) {
    for (const auto& c : root.components())
        if (auto* p = dynamic_cast<UiPlacement*>(c.get()); p && p->alive()) p->Apply();
    for (GameObject* child : root.children()) ApplyTree(*child);
}

Vec3 UiPlacement::WorldAt(float x, float y) const {
    if (!(pixelsPerUnit != 0) || !std::isfinite(pixelsPerUnit)) return {};
    return {(x - originX) / pixelsPerUnit, (originY - y) / pixelsPerUnit, 0};
}

UiPlacement* PlaceOnScreen(GameObject* object, Rect rect, float originX, float originY,
                           float pixelsPerUnit) {
    if (!object) return nullptr;
    auto* p = object->AddComponent<UiPlacement>();
    // Written as a negated test so that NaN is refused along with zero and negatives.
    if (!(pixelsPerUnit > 0) || !std::isfinite(pixelsPerUnit)) {
        Log::Error("ui placement of " + object->Path() + ": pixels per unit must be above 0");
        pixelsPerUnit = 1;
    }
    p->originX = originX;
    p->originY = originY;
    p->pixelsPerUnit = pixelsPerUnit;
    p->width = rect.width;
    p->height = rect.height;
    // WorldAt reads the mapping fields, so they are set first; the object keeps its own z.
    object->transform().SetPosition(p->WorldAt(rect.x + rect.width / 2, rect.y + rect.height / 2) +
                                    Vec3{0, 0, object->transform().position().z});
    p->Apply();
    return p;
}

}  // namespace engine

/*
 * Adds one small rotation to the object's local rotation per frame, leaving out steps that are
 * zero or not finite.
 */
#include "hud/rotate_object.h"

#include <cmath>

#include "platform/engine/log.h"

void rotateObject::Update() {
    const engine::Vec3 step = rotationAngle * speed;
    if (step == engine::Vec3::zero()) return;
    if (!std::isfinite(step.x) || !std::isfinite(step.y) || !std::isfinite(step.z)) {
        // The flag is never cleared, so a bad setting logs one line, not one per frame.
        if (!reportedBadStep_)
            engine::Log::Error("spinner: rotation is not a finite number on " +
                               gameObject().Path() + ", not turning");
        reportedBadStep_ = true;
        return;
    }
    engine::Transform& t = transform();
    // Multiplying on the right turns the object about its own axes; on the left it would use its
    // parent's.
    engine::Quat q = t.localRotation * engine::Quat::Euler(step);
    // Renormalised so that rounding does not build up over a long session.
    const float n = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    t.localRotation = {q.x / n, q.y / n, q.z / n, q.w / n};
}

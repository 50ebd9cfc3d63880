/*
 * Tells whether a press spent a charge by comparing the stored count from before and after it,
 * then counts left_ down to 0.
 */
#include "hud/slow_motion_ring.h"

#include <algorithm>

#include "game/progress_keys.h"
#include "platform/engine/time.h"
#include "platform/progress_store/prefs.h"

void SlowMotionRing::NoteCharges() {
    chargesBefore_ = progress::Prefs::GetInt(keys::kSlowSpeed, 0);
}

void SlowMotionRing::StartIfSpent() {
    // From 3 charges to 2 starts the ring; 0 before and 0 after returns here, leaving a running
    // ring untouched.
    if (progress::Prefs::GetInt(keys::kSlowSpeed, 0) >= chargesBefore_) return;
    left_ = seconds;
    Show(true);
}

void SlowMotionRing::Update() {
    if (left_ <= 0) return;
    left_ = std::max(left_ - engine::Time::deltaTime(), 0.0f);
    if (left_ <= 0) Show(false);
    if (ring) ring->SetFillAmount(seconds > 0 ? left_ / seconds : 0);
}

void SlowMotionRing::Show(bool shown) {
    if (ring) {
        ring->SetFillAmount(shown ? 1.0f : 0.0f);
        ring->gameObject().SetActive(shown);
    }
    if (tint) tint->SetActive(shown);
}

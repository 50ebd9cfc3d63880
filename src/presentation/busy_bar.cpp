/*
 * Turns the time since the bar was enabled into a fill that swings between 0 and 1, starting again
 * from 0 at each enable.
 */
#include "presentation/busy_bar.h"

#include <cmath>

#include "platform/engine/time.h"

float BusyBar::PlaceAt(float seconds, float crossingSeconds) {
    // Written as a negation so that NaN, like zero or a negative, returns 0 before the division.
    if (!(crossingSeconds > 0)) return 0;
    // With a crossing of 0.8 s, 1.2 s gives phase 1.5 and place 0.5, on the way back.
    const float phase = std::fmod(seconds / crossingSeconds, 2.0f);
    return phase <= 1 ? phase : 2 - phase;
}

void BusyBar::OnEnable() {
    shown_ = 0;
    if (bar) bar->SetFillAmount(0);
}

void BusyBar::Update() {
    shown_ += engine::Time::deltaTime();
    if (bar) bar->SetFillAmount(PlaceAt(shown_, crossingSeconds));
}

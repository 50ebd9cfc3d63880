#include "mission/escape_area_detector.h"

void EscapeAreaDetector::OnTriggerExit(engine::Collider& other) {
    engine::GameObject& leaver = other.gameObject();
    if (!leaver.CompareTag("Enemy")) return;
    // A deer that is hidden or destroyed inside the area (a kill) has not run out of it.
    if (!leaver.activeInHierarchy() || leaver.destroying()) return;
    engine::Destroy(&leaver, 1);
    engine::Log::Debug("Escaped");
}

#pragma once
// Hides its own object two seconds (of scaled game time) after it starts, or hides another
// object when asked.
#include "platform/engine/engine.h"

class ObjectHider : public engine::Component {
public:
    static constexpr float kAutoHideDelay = 2;

    // Scene settings.
    bool autoHide = true;
    engine::Ref<engine::GameObject> objectToHide;

    // Starts the self-hiding when `autoHide` is set.
    void Start() override;

    // For a scene's button or animation: hides `objectToHide` at once.
    void HideObject();

    engine::Routine HideAfterDelay();
};

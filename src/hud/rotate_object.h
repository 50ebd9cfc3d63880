#pragma once
// Turns its object about its own axes by a fixed amount every frame. The amount is per frame, not
// per second, so the rate of turn follows the frame rate.
#include "platform/engine/engine.h"

// Names kept on purpose, spelt as the scenes and scenarios know them: `rotateObject`.
class rotateObject : public engine::Component {
public:
    // Scene settings: degrees per frame on x, y and z, and a scale applied to them.
    engine::Vec3 rotationAngle{0, 0, 0};
    float speed = 0;

    void Update() override;

private:
    bool reportedBadStep_ = false;
};

#pragma once
// A trigger volume around the play area: a deer that leaves it has escaped and is removed a
// second later.
#include "platform/engine/engine.h"
#include "platform/engine/physics.h"

class EscapeAreaDetector : public engine::Component {
public:
    void OnTriggerExit(engine::Collider& other) override;
};

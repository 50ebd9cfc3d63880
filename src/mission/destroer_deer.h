#pragma once
// Removes the deer it sits on as soon as the deer touches a collider tagged "destroyer".
#include "platform/engine/engine.h"
#include "platform/engine/physics.h"

// Names kept on purpose, spelt as the scenes and scenarios know them: `DestroerDeer`.
class DestroerDeer : public engine::Component {
public:
    void OnCollisionEnter(const engine::Collision& contact) override;
};

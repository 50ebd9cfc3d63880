#pragma once
// Opens worlds 2 and 3 to every player: hides their lock icons on the menu's first frame.
#include "platform/engine/engine.h"

class SpecialOffer : public engine::Component {
public:
    // Scene settings: the lock icons over the world 2 and world 3 entries.
    engine::Ref<engine::GameObject> RedStagLock;
    engine::Ref<engine::GameObject> ReinDeerLock;

    void Start() override;
};

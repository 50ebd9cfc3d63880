#pragma once
// Opens worlds 2 and 3 to every player: hides their lock icons on the menu's first frame.
#include <vector>

#include "platform/engine/engine.h"

class SpecialOffer : public engine::Component {
public:
    // Scene settings: the lock icons over the world 2 and world 3 entries, and over the entries
    // of the catalogue's later worlds.
    engine::Ref<engine::GameObject> RedStagLock;
    engine::Ref<engine::GameObject> ReinDeerLock;
    std::vector<engine::Ref<engine::GameObject>> moreLocks;

    void Start() override;
};

#pragma once
// A place in a mission scene where deer appear. The game's mission controller allows spawning
// and asks for deer; each one lands at a random whole-metre spot of the point's footprint,
// dropped onto the ground below.
#include <vector>

#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"
#include "platform/engine/signal.h"

namespace sniper {

class SpawnPoint : public engine::Component {
public:
    bool switchedOn = true;
    std::vector<engine::Template> templates;  // the deer this point can create
    int currentIndex = 0;                     // the template the next deer comes from
    bool allowSpawning = false;               // set by the game's mission controller

    // Reported every deer a spawn point of the current world creates (the mission controller
    // keeps its list with it); every listener connected hears of each one.
    static engine::Signal<engine::GameObject*>& onSpawned();

    // How far a downward ray looks for the ground.
    static constexpr float kGroundProbe = 1000;
    // Heading of every new deer, degrees about the vertical axis.
    static constexpr float kHeading = 90;

    // The first template index the carried gun asks for: the `firstTemplate` of the gun slot
    // whose flag is set (KitSettings; of several, the last slot's); none set gives 0.
    static int StartIndexFromFlags();

    void Awake() override;

    // Creates one deer from templates[currentIndex] and picks the next index at random. Nothing
    // is created (nullptr) when switched off, not allowed, or the template is missing.
    engine::GameObject* Spawn();

    // Half the footprint on one axis, in whole metres: int(scale / 2), never negative.
    static int HalfExtent(float scale);
};

}  // namespace sniper

#pragma once
// The reindeer's runner in the intro cinematic: when its part of the scene is shown, the
// reindeer runs to one waypoint drawn at random; ten seconds later the runner ends.
#include <string>
#include <vector>

#include "platform/engine/animation.h"
#include "platform/engine/engine.h"
#include "platform/engine/nav_agent.h"

// Names kept on purpose, spelt as the scenes and scenarios know them: `reindeer`.
class reindeer : public engine::Component {
public:
    // Scene setting: the running clip.
    std::string run = "run";

    // Parts of the reindeer's own object and the waypoints, captured at creation.
    engine::Ref<engine::NavMeshAgent> reindeeragent;
    engine::Ref<engine::Animation> reindeeranimation;
    std::vector<engine::Ref<engine::GameObject>> destination;
    int reindeercurrentpoint = -1;  // the waypoint drawn (-1 before the run)

    void Awake() override;
    engine::Routine movereindeer();
};

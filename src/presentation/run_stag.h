#pragma once
// The stag's runner in the intro cinematic: when its part of the scene is shown, the stag runs
// to one waypoint drawn at random and the runner ends.
#include <string>
#include <vector>

#include "platform/engine/animation.h"
#include "platform/engine/engine.h"
#include "platform/engine/nav_agent.h"

class RunStag : public engine::Component {
public:
    // Scene setting: the running clip.
    std::string run = "run";

    // Parts of the stag's own object and the waypoints, captured at creation.
    engine::Ref<engine::NavMeshAgent> stagagent;
    engine::Ref<engine::Animation> staganimation;
    std::vector<engine::Ref<engine::GameObject>> destination;
    int currentdestination = -1;  // the waypoint drawn (-1 before the run)

    void Awake() override;
    engine::Routine stagMove();
};

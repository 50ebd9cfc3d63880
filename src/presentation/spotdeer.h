#pragma once
// The spotted deer's runner in the intro cinematic: when its part of the scene is shown, the
// deer runs to one waypoint drawn at random; the scope overlay shows with its sound, the deer
// leaps, and it runs on while the overlay goes.
//
// Timetable from the part's showing: 0.01 s the run, 2.01 s scope on, 5.01 s leap,
// 7.01 s run and scope off, 8.01 s the runner ends.
#include <string>
#include <vector>

#include "platform/engine/animation.h"
#include "platform/engine/audio.h"
#include "platform/engine/engine.h"
#include "platform/engine/nav_agent.h"
#include "platform/engine/ui.h"

// Names kept on purpose, spelt as the scenes and scenarios know them: `spotdeer`.
class spotdeer : public engine::Component {
public:
    // Scene settings: clips, the scope sound and the scope overlay.
    std::string run = "run";
    std::string jump = "jump";
    engine::ClipRef scopesound;
    engine::Ref<engine::Image> activescope;

    // Parts of the deer's own object and the waypoints, captured at creation.
    engine::Ref<engine::NavMeshAgent> reindeeragent;
    engine::Ref<engine::Animation> reindeeranimation;
    engine::Ref<engine::AudioSource> speaker;
    std::vector<engine::Ref<engine::GameObject>> destination;
    int reindeercurrentpoint = -1;  // the waypoint drawn (-1 before the run)

    void Awake() override;
    engine::Routine movereindeer();
};

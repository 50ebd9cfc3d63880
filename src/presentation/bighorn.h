#pragma once
// The bighorn's runner, the last part of the intro cinematic: thunder, the run to a waypoint
// drawn at random, the scope overlay, a leap, a faster run under a second thunderclap, the
// sniper's shot, the dying deer, and at last the hand-over to the splash (build index 1).
//
// Timetable from the part's showing: 1 s thunder, 6 s the run, 8 s scope on, 13 s scope off and
// leap, 16 s faster run and thunder, 19 s the sniper's part, 20 s the zoom sound, 25 s the dying
// deer, 26 s the splash is loaded.
#include <string>
#include <vector>

#include "game/catalogue.h"
#include "platform/engine/animation.h"
#include "platform/engine/audio.h"
#include "platform/engine/engine.h"
#include "platform/engine/nav_agent.h"
#include "platform/engine/ui.h"

// Names kept on purpose, spelt as the scenes and scenarios know them: `bighorn`.
class bighorn : public engine::Component {
public:
    // Scene settings: clips, sounds, the scope overlay, the two lightning effects (hidden), the
    // sniper's part and the dying deer's part (both hidden).
    std::string run = "run";
    std::string jump = "jump";
    engine::ClipRef scopesound;
    engine::ClipRef sniperzoom;
    engine::ClipRef thundersound;
    engine::Ref<engine::Image> activescope;
    engine::Ref<engine::GameObject> skythunder1;
    engine::Ref<engine::GameObject> skythunder2;
    engine::Ref<engine::GameObject> takeshotbysniper;
    engine::Ref<engine::GameObject> deerdies;

    // Parts of the bighorn's own object and the waypoints, captured at creation.
    engine::Ref<engine::NavMeshAgent> bighornagent;
    engine::Ref<engine::Animation> bighornAnim;
    engine::Ref<engine::AudioSource> speaker;
    std::vector<engine::Ref<engine::GameObject>> destination;
    int bighorncurrentpos = -1;  // the waypoint drawn (-1 before the run)

    // The scene the cinematic hands over to, and the bighorn's speed in its last run (m/s).
    static constexpr int kNextScene = game::kSplashScene;
    static constexpr float kSprintSpeed = 10;

    void Awake() override;
    engine::Routine movereindeer();
};

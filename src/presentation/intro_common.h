#pragma once
// What the opening's components share: showing and hiding the scene objects they switch, playing
// their one-shot sounds, and the intro cinematic's waypoint run, which sends a deer to one
// waypoint tagged "Destinations" drawn at random.
//
// A setting the scene left empty is a scene fault: the step that needs it is skipped with an
// error line naming the component and the setting, and the rest of the timetable goes on.
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/animation.h"
#include "platform/engine/audio.h"
#include "platform/engine/engine.h"
#include "platform/engine/nav_agent.h"

namespace intro {

// The tag of the cinematic's waypoints.
inline constexpr std::string_view kWaypointTag = "Destinations";

// Names a component in its log lines ("DeerRunAI").
struct Owner {
    std::string component;
    void Missing(std::string_view setting) const;
};

// Shows or hides the object of a setting: a scene object, or the object of a component (a
// camera, a card image, a sound source).
void Show(const engine::Ref<engine::GameObject>& object, bool shown, const Owner& owner,
          std::string_view setting);
template <class T>
void Show(const engine::Ref<T>& component, bool shown, const Owner& owner,
          std::string_view setting) {
    Show(engine::Ref<engine::GameObject>(component ? &component->gameObject() : nullptr), shown,
         owner, setting);
}

// Plays `clip` once on `source`, over whatever it is playing.
void PlayOnce(const engine::Ref<engine::AudioSource>& source, const engine::ClipRef& clip,
              const Owner& owner, std::string_view setting);

// Cross-fades `player` to the clip named `clip`.
void FadeTo(const engine::Ref<engine::Animation>& player, const std::string& clip,
            const Owner& owner);

// The shown waypoints now, in the engine's order; an empty set is reported.
std::vector<engine::Ref<engine::GameObject>> CaptureWaypoints(const Owner& owner);

// Draws an index in [0, number of waypoints), sends `agent` to that waypoint's world position
// and returns the index; -1 (and an error line) when there is no waypoint or no agent, or the
// waypoint has gone.
int RunToRandomWaypoint(const std::vector<engine::Ref<engine::GameObject>>& waypoints,
                        const engine::Ref<engine::NavMeshAgent>& agent, const Owner& owner);

// How a runner ends: its deer goes on to the waypoint it was sent to.
void KeepRunning(const engine::Ref<engine::NavMeshAgent>& agent);

}  // namespace intro

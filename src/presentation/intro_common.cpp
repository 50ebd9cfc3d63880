/*
 * Guards the steps of the intro components: a reference is tested just before use, and a null one
 * skips that step while the calling routine goes on. CaptureWaypoints builds the list that
 * RunToRandomWaypoint later draws from, so it has to run first.
 */
#include "presentation/intro_common.h"

#include "platform/engine/random.h"

namespace intro {

using engine::Log;

void Owner::Missing(std::string_view setting) const {
    Log::Error(component + ": " + std::string(setting) + " is not set; that step is skipped");
}

void Show(const engine::Ref<engine::GameObject>& object, bool shown, const Owner& owner,
          std::string_view setting) {
    if (object)
        object->SetActive(shown);
    else
        owner.Missing(setting);
}

void PlayOnce(const engine::Ref<engine::AudioSource>& source, const engine::ClipRef& clip,
              const Owner& owner, std::string_view setting) {
    // The clip is tested before the source, so when both are missing only the clip's setting is
    // logged.
    if (!clip) return owner.Missing(setting);
    if (!source) return owner.Missing("sound source");
    source->PlayOneShot(clip);
}

void FadeTo(const engine::Ref<engine::Animation>& player, const std::string& clip,
            const Owner& owner) {
    if (!player) return owner.Missing("animation player");
    player->CrossFade(clip);
}

std::vector<engine::Ref<engine::GameObject>> CaptureWaypoints(const Owner& owner) {
    std::vector<engine::Ref<engine::GameObject>> out;
    for (engine::GameObject* g : engine::FindGameObjectsWithTag(kWaypointTag)) out.emplace_back(g);
    if (out.empty())
        Log::Error(owner.component + ": no shown waypoint tagged \"" + std::string(kWaypointTag) +
                   "\"; the deer will not run");
    return out;
}

int RunToRandomWaypoint(const std::vector<engine::Ref<engine::GameObject>>& waypoints,
                        const engine::Ref<engine::NavMeshAgent>& agent, const Owner& owner) {
    if (waypoints.empty()) return -1;  // reported when they were captured
    if (!agent) {
        owner.Missing("navigation agent");
        return -1;
    }
    // With 4 waypoints the draw gives 0 to 3, so the index stays inside the vector; the test above
    // rules out an empty range.
    const int i = engine::Random::Range(0, static_cast<int>(waypoints.size()));
    const auto& point = waypoints[static_cast<std::size_t>(i)];
    // The list was filled earlier, so an entry may be null by now; the agent then gets no new
    // destination.
    if (!point) {
        Log::Error(owner.component + ": waypoint " + std::to_string(i) +
                   " is gone; the deer stays");
        return i;
    }
    agent->SetDestination(point->transform().position());
    return i;
}

// Clears only the stop flag; a missing agent is passed over without a log line.
void KeepRunning(const engine::Ref<engine::NavMeshAgent>& agent) {
    if (agent) agent->isStopped = false;
}

}  // namespace intro

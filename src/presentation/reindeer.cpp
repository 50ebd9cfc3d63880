/*
 * Captures the agent, animation and waypoints in Awake, before starting the routine that uses
 * them. The routine draws a waypoint, fades to the clip, waits and clears the agent's stop flag.
 */
#include "presentation/reindeer.h"

#include "presentation/intro_common.h"

namespace {
const intro::Owner kOwner{"reindeer"};
}  // namespace

void reindeer::Awake() {
    reindeeragent = GetComponent<engine::NavMeshAgent>();
    reindeeranimation = GetComponent<engine::Animation>();
    destination = intro::CaptureWaypoints(kOwner);
    StartCoroutine(movereindeer());
}

engine::Routine reindeer::movereindeer() {
    co_await engine::WaitForSeconds(0.01f);
    // Without waypoints or an agent this stays -1, and the fade still runs.
    reindeercurrentpoint = intro::RunToRandomWaypoint(destination, reindeeragent, kOwner);
    intro::FadeTo(reindeeranimation, run, kOwner);
    co_await engine::WaitForSeconds(10);
    intro::KeepRunning(reindeeragent);
    StopAllCoroutines();
}

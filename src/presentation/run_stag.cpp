/*
 * Captures the parts and waypoints, then starts one short routine that fades, draws a waypoint and
 * clears the stop flag. It ends without waiting for arrival; the agent moves on by itself.
 */
#include "presentation/run_stag.h"

#include "presentation/intro_common.h"

namespace {
const intro::Owner kOwner{"RunStag"};
}  // namespace

void RunStag::Awake() {
    stagagent = GetComponent<engine::NavMeshAgent>();
    staganimation = GetComponent<engine::Animation>();
    destination = intro::CaptureWaypoints(kOwner);
    StartCoroutine(stagMove());
}

engine::Routine RunStag::stagMove() {
    co_await engine::WaitForSeconds(0.01f);
    intro::FadeTo(staganimation, run, kOwner);
    currentdestination = intro::RunToRandomWaypoint(destination, stagagent, kOwner);
    intro::KeepRunning(stagagent);
    StopAllCoroutines();
}

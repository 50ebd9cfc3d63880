/*
 * Plays one deer's part of the intro as a single timed coroutine: Awake gathers the components and
 * waypoints, then starts movereindeer, whose waits space out the run, scope and leap.
 */
#include "presentation/spotdeer.h"

#include "presentation/intro_common.h"

using engine::WaitForSeconds;

namespace {
const intro::Owner kOwner{"spotdeer"};
}  // namespace

void spotdeer::Awake() {
    reindeeragent = GetComponent<engine::NavMeshAgent>();
    reindeeranimation = GetComponent<engine::Animation>();
    speaker = GetComponent<engine::AudioSource>();
    destination = intro::CaptureWaypoints(kOwner);
    // Started last, since the routine draws its waypoint from the list captured above.
    StartCoroutine(movereindeer());
}

engine::Routine spotdeer::movereindeer() {
    co_await WaitForSeconds(0.01f);

    reindeercurrentpoint = intro::RunToRandomWaypoint(destination, reindeeragent, kOwner);
    intro::FadeTo(reindeeranimation, run, kOwner);
    co_await WaitForSeconds(2);

    intro::PlayOnce(speaker, scopesound, kOwner, "scopesound");
    intro::Show(activescope, true, kOwner, "activescope");
    co_await WaitForSeconds(3);

    intro::FadeTo(reindeeranimation, jump, kOwner);
    co_await WaitForSeconds(2);

    intro::FadeTo(reindeeranimation, run, kOwner);
    // The bighorn's runner is given this same overlay, so it must not stay up.
    intro::Show(activescope, false, kOwner, "activescope");
    co_await WaitForSeconds(1);

    intro::Show(activescope, false, kOwner, "activescope");
    intro::KeepRunning(reindeeragent);
    StopAllCoroutines();
}

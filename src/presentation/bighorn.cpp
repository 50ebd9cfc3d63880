/*
 * Plays one timed sequence for the running animal. Awake fills the agent, animation, speaker and
 * waypoint fields and then starts a single coroutine, which reads them. That coroutine alternates
 * effects with waits, so changing one wait shifts all the later steps. The sequence ends by
 * loading the next scene.
 */
#include "presentation/bighorn.h"

#include "presentation/intro_common.h"

using engine::WaitForSeconds;

namespace {
const intro::Owner kOwner{"bighorn"};
}  // namespace

void bighorn::Awake() {
    bighornagent = GetComponent<engine::NavMeshAgent>();
    bighornAnim = GetComponent<engine::Animation>();
    speaker = GetComponent<engine::AudioSource>();
    destination = intro::CaptureWaypoints(kOwner);
    // Started last, so the fields above are set however soon the routine's body begins.
    StartCoroutine(movereindeer());
}

engine::Routine bighorn::movereindeer() {
    co_await WaitForSeconds(1);

    intro::Show(skythunder1, true, kOwner, "skythunder1");
    intro::PlayOnce(speaker, thundersound, kOwner, "thundersound");
    co_await WaitForSeconds(5);

    bighorncurrentpos = intro::RunToRandomWaypoint(destination, bighornagent, kOwner);
    intro::FadeTo(bighornAnim, run, kOwner);
    co_await WaitForSeconds(2);

    intro::PlayOnce(speaker, scopesound, kOwner, "scopesound");
    intro::Show(activescope, true, kOwner, "activescope");
    co_await WaitForSeconds(5);

    intro::Show(activescope, false, kOwner, "activescope");
    intro::PlayOnce(speaker, scopesound, kOwner, "scopesound");
    intro::FadeTo(bighornAnim, jump, kOwner);
    co_await WaitForSeconds(3);

    // Raises the speed in mid-sequence without drawing a new waypoint, so `bighorncurrentpos`
    // keeps its value. The agent is dereferenced directly here, hence the check of its own.
    if (bighornagent) bighornagent->speed = kSprintSpeed;
    intro::Show(skythunder2, true, kOwner, "skythunder2");
    intro::PlayOnce(speaker, thundersound, kOwner, "thundersound");
    intro::FadeTo(bighornAnim, run, kOwner);
    co_await WaitForSeconds(3);

    intro::Show(takeshotbysniper, true, kOwner, "takeshotbysniper");  // starts the shot
    co_await WaitForSeconds(1);

    intro::PlayOnce(speaker, sniperzoom, kOwner, "sniperzoom");
    co_await WaitForSeconds(5);

    intro::Show(deerdies, true, kOwner, "deerdies");
    co_await WaitForSeconds(1);

    // No wait follows this call, so the remaining lines run in the same step of the routine.
    engine::SceneManager::LoadScene(kNextScene);
    intro::Show(activescope, false, kOwner, "activescope");
    intro::KeepRunning(bighornagent);
    StopAllCoroutines();
}

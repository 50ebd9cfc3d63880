/*
 * Drives a fixed sequence of cards, cameras, sounds and scene parts from one coroutine started in
 * Awake. The steps hang on the waits between them and not on signals from the parts, so a part
 * that is switched on must fit the time given to it here. Later parts follow one pattern: a card
 * covers the change, then goes as the next part is shown. Changing one wait moves all that comes
 * after it.
 */
#include "presentation/deer_run_ai.h"

#include "presentation/intro_common.h"

using engine::WaitForSeconds;
using intro::Show;

namespace {
const intro::Owner kOwner{"DeerRunAI"};
}  // namespace

void DeerRunAI::Awake() {
    // The routine's first wait leaves time for the parts below to be in place.
    StartCoroutine(ChangeDeerDestination());
    agent = GetComponent<engine::NavMeshAgent>();
    animationcomponent = GetComponent<engine::Animation>();
    Speaker = GetComponent<engine::AudioSource>();
    Destinations = intro::CaptureWaypoints(kOwner);
}

void DeerRunAI::Flip() { intro::PlayOnce(Speaker, Loadingflipsound, kOwner, "Loadingflipsound"); }

engine::Routine DeerRunAI::ChangeDeerDestination() {
    co_await WaitForSeconds(0.1f);

    Show(loadingreydeer, true, kOwner, "loadingreydeer");
    Flip();
    co_await WaitForSeconds(4);

    Flip();
    Show(loadingreydeer, false, kOwner, "loadingreydeer");
    Show(deercam, true, kOwner, "deercam");
    intro::FadeTo(animationcomponent, Eat, kOwner);
    co_await WaitForSeconds(7);

    // This sound is set as the speaker's clip and started with Play, so both the speaker and the
    // clip are checked here.
    if (Speaker && sniperbackground) {
        Speaker->clip = sniperbackground;
        Speaker->Play();
    } else {
        // If both are missing, the sound source is the one named, as Speaker is tested first. The
        // timetable goes on either way.
        kOwner.Missing(Speaker ? "sniperbackground" : "sound source");
    }
    co_await WaitForSeconds(5);

    intro::PlayOnce(Speaker, shoot, kOwner, "shoot");
    co_await WaitForSeconds(1);

    Show(runsound, true, kOwner, "runsound");
    Show(Snipercam, false, kOwner, "Snipercam");
    Show(deercam, true, kOwner, "deercam");
    intro::FadeTo(animationcomponent, Run, kOwner);
    // Keeps the index of the drawn waypoint in the field; the routine draws once and never again.
    currentdestination = intro::RunToRandomWaypoint(Destinations, agent, kOwner);
    co_await WaitForSeconds(8);

    Show(loadingspot, true, kOwner, "loadingspot");
    Flip();
    Show(SpotDeer, true, kOwner, "SpotDeer");  // its runner starts behind the card
    co_await WaitForSeconds(3);

    Show(loadingspot, false, kOwner, "loadingspot");
    Flip();
    co_await WaitForSeconds(8);

    Flip();
    // No wait separates the card's showing from the hiding of the part, so both happen in the same
    // step of the routine.
    Show(loadingstag, true, kOwner, "loadingstag");
    Show(SpotDeer, false, kOwner, "SpotDeer");
    co_await WaitForSeconds(3);

    Show(loadingstag, false, kOwner, "loadingstag");
    Flip();
    Show(stagdeer, true, kOwner, "stagdeer");
    co_await WaitForSeconds(8);

    Show(stagdeer, false, kOwner, "stagdeer");
    Flip();
    Show(loadingrein, true, kOwner, "loadingrein");
    co_await WaitForSeconds(3);

    Show(loadingrein, false, kOwner, "loadingrein");
    Flip();
    Show(reindeer, true, kOwner, "reindeer");
    co_await WaitForSeconds(8);

    Show(reindeer, false, kOwner, "reindeer");
    Flip();
    // The running sound has been on since the grey deer's run, through the three parts that
    // followed: 8 + 3 + 8 + 3 + 8 + 3 + 8 = 41 s.
    Show(runsound, false, kOwner, "runsound");
    Show(loadingbighorn, true, kOwner, "loadingbighorn");
    co_await WaitForSeconds(2);

    Show(loadingbighorn, false, kOwner, "loadingbighorn");
    Flip();
    Show(bighorn, true, kOwner, "bighorn");
    // Shorter than the 26 s the bighorn's own routine takes, so that routine still has about 11 s
    // to go when this one ends.
    co_await WaitForSeconds(15);

    if (animationcomponent) animationcomponent->Stop();
    intro::KeepRunning(agent);
    StopAllCoroutines();
}

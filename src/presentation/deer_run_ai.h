#pragma once
// The intro cinematic's director, on the grey deer: it switches the cards, cameras, sounds and
// the later deer kinds' parts of the scene on a fixed timetable, and sends the grey deer running
// to a waypoint after the shot.
//
// Timetable from the component's creation (scaled game time; a flip is the card sound):
//   0.1 grey card + flip; 4.1 flip, card off, deer camera, grazing; 11.1 background music;
//   16.1 shot; 17.1 running sound on, sniper camera off, deer camera, the run;
//   25.1 spotted card + flip, spotted part on; 28.1 card off + flip;
//   36.1 flip, stag card, spotted part off; 39.1 card off + flip, stag part on;
//   47.1 stag part off, flip, reindeer card; 50.1 card off + flip, reindeer part on;
//   58.1 reindeer part off, flip, running sound off, bighorn card;
//   60.1 card off + flip, bighorn part on (its runner ends the cinematic 26 s later);
//   75.1 the grey deer's clips stop and the director ends.
#include <string>
#include <vector>

#include "platform/engine/animation.h"
#include "platform/engine/audio.h"
#include "platform/engine/camera.h"
#include "platform/engine/engine.h"
#include "platform/engine/nav_agent.h"
#include "platform/engine/ui.h"

// Names kept on purpose, spelt as the scenes and scenarios know them: `loadingreydeer`.
class DeerRunAI : public engine::Component {
public:
    // Scene settings: the grey deer's clips...
    std::string Eat = "eat";
    std::string Run = "run";
    // ...the sounds...
    engine::ClipRef shoot;
    engine::ClipRef sniperbackground;
    engine::ClipRef Loadingflipsound;
    // ...the two cameras, the running sound's source (on an object of its own)...
    engine::Ref<engine::Camera> deercam;
    engine::Ref<engine::Camera> Snipercam;
    engine::Ref<engine::AudioSource> runsound;
    // ...the later kinds' parts (hidden at first)...
    engine::Ref<engine::GameObject> SpotDeer;
    engine::Ref<engine::GameObject> stagdeer;
    engine::Ref<engine::GameObject> reindeer;
    engine::Ref<engine::GameObject> bighorn;
    // ...and the five cards (hidden at first).
    engine::Ref<engine::Image> loadingreydeer;
    engine::Ref<engine::Image> loadingspot;
    engine::Ref<engine::Image> loadingstag;
    engine::Ref<engine::Image> loadingrein;
    engine::Ref<engine::Image> loadingbighorn;

    // Parts of the grey deer's own object, fetched at creation.
    engine::Ref<engine::NavMeshAgent> agent;
    engine::Ref<engine::Animation> animationcomponent;
    engine::Ref<engine::AudioSource> Speaker;
    // The waypoints captured at creation, and the one the grey deer runs to (-1 before the run).
    std::vector<engine::Ref<engine::GameObject>> Destinations;
    int currentdestination = -1;

    // Starts the timetable, then fetches the deer's parts and captures the waypoints.
    void Awake() override;
    engine::Routine ChangeDeerDestination();

private:
    void Flip();
};

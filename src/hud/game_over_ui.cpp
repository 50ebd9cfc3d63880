/*
 * Reports the empty scene settings once, then runs a coroutine that works through a fixed timeline
 * of sound-and-element steps. Each wait starts when the one before it ends, so changing one delay
 * moves every later step; the star comes last, about 6.5 seconds in. The waits need a running game
 * clock, which FinalSceneButtonManager::Awake provides by setting the time scale to 1.
 */
#include "hud/game_over_ui.h"

#include <string>
#include <utility>

#include "platform/engine/log.h"

using engine::WaitForSeconds;

void GameOverUi::Start() {
    source_ = GetComponent<engine::AudioSource>();
    if (!source_) engine::Log::Error("results entrance: no audio source on " + gameObject().Path());
    // Unset elements and clips are scene faults; their steps are skipped, the rest goes on.
    const std::pair<const char*, bool> settings[] = {
        {"Youwin", bool(Youwin)},
        {"Restart", bool(Restart)},
        {"Next", bool(Next)},
        {"Menu", bool(Menu)},
        {"Rate", bool(Rate)},
        {"More", bool(More)},
        {"Fb", bool(Fb)},
        {"Freecoin", bool(Freecoin)},
        {"Statspanel", bool(Statspanel)},
        {"panelstar", bool(panelstar)},
        {"star", bool(star)},
        {"YouwinMusic", bool(YouwinMusic)},
        {"ReStartmusic", bool(ReStartmusic)},
        {"Menumusic", bool(Menumusic)},
        {"gameoverpanel", bool(gameoverpanel)},
        {"slash", bool(slash)},
        {"StarMusic", bool(StarMusic)},
    };
    for (const auto& [name, set] : settings)
        if (!set) engine::Log::Error(std::string("results entrance: ") + name + " is not set");
    StartCoroutine(Entrance());
}

// The clip and the element are checked separately, so a step without a sound still shows its
// element and a step without an element is still heard.
void GameOverUi::Step(const engine::ClipRef& clip, engine::Ref<engine::GameObject>& element,
                      bool shown) {
    if (clip && source_) source_->PlayOneShot(clip);
    if (element) element->SetActive(shown);
}

// Nothing here hides the elements first, so one that the scene leaves active is visible before its
// turn.
engine::Routine GameOverUi::Entrance() {
    co_await WaitForSeconds(0.1f);
    Step(YouwinMusic, Youwin, true);
    co_await WaitForSeconds(0.2f);
    Step(ReStartmusic, Restart, true);
    co_await WaitForSeconds(0.2f);
    Step(Menumusic, Rate, true);
    co_await WaitForSeconds(0.2f);
    Step(Menumusic, More, true);
    co_await WaitForSeconds(0.2f);
    Step(Menumusic, Next, true);
    co_await WaitForSeconds(0.2f);
    Step(Menumusic, Freecoin, true);
    co_await WaitForSeconds(0.2f);
    Step(Menumusic, Menu, true);
    co_await WaitForSeconds(0.2f);
    Step(Menumusic, Fb, true);
    co_await WaitForSeconds(1.0f);
    Step(Menumusic, More, true);
    co_await WaitForSeconds(1.0f);
    Step(gameoverpanel, Statspanel, true);
    co_await WaitForSeconds(0.5f);
    // The flash stays up for the 1.5 seconds until the next step, which hides it with the same
    // sound.
    Step(slash, panelstar, true);
    co_await WaitForSeconds(1.5f);
    Step(slash, panelstar, false);
    co_await WaitForSeconds(1.0f);
    Step(StarMusic, star, true);
}

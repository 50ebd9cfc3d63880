#pragma once
// The results screen's entrance: the banner, the buttons, the statistics panel, a flash and the
// final star appear one after another, each with its sound, on the scaled game clock.
#include "platform/engine/audio.h"
#include "platform/engine/engine.h"

// Names kept on purpose, spelt as the scenes and scenarios know them: `ReStartmusic`.
class GameOverUi : public engine::Component {
public:
    // Scene settings: the elements that appear...
    engine::Ref<engine::GameObject> Youwin;
    engine::Ref<engine::GameObject> Restart;
    engine::Ref<engine::GameObject> Next;
    engine::Ref<engine::GameObject> Menu;
    engine::Ref<engine::GameObject> Rate;
    engine::Ref<engine::GameObject> More;
    engine::Ref<engine::GameObject> Fb;
    engine::Ref<engine::GameObject> Freecoin;
    engine::Ref<engine::GameObject> Statspanel;
    engine::Ref<engine::GameObject> panelstar;
    engine::Ref<engine::GameObject> star;
    // ...and their sounds (`Menumusic` is the button-appear sound).
    engine::ClipRef YouwinMusic;
    engine::ClipRef ReStartmusic;
    engine::ClipRef Menumusic;
    engine::ClipRef gameoverpanel;
    engine::ClipRef slash;
    engine::ClipRef StarMusic;

    // Finds the audio source of this object and starts the entrance.
    void Start() override;

    // Runs the entrance once through.
    engine::Routine Entrance();

private:
    // Plays `clip` once over whatever sounds, then shows or hides `element`.
    void Step(const engine::ClipRef& clip, engine::Ref<engine::GameObject>& element, bool shown);

    engine::Ref<engine::AudioSource> source_;
};

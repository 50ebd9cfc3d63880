#pragma once
// The company splash: the maker's logo rises in and pops, the maker's name rises under it, a
// shape widens and two lines grow in, each with its sound; then a touch prompt blinks and the
// full-screen touch button waits for the player, whose touch shows the title group.
//
// Timetable from the component's creation (scaled game time): 0 s the logo moves up, 2.4 s it
// pops to full size and the name rises, 3.6 s `eclipse` widens, 5.1 s and 5.6 s the lines grow,
// 6.6 s the prompt and the touch button show, 7.6 s the logo pops again and the blink starts.
#include "platform/engine/audio.h"
#include "platform/engine/engine.h"
#include "platform/tween/tween.h"

// Names kept on purpose, spelt as the scenes and scenarios know them: `comanyName`,
// `touchIndicater`, `onToucStart`.
class CompanyName : public engine::Component {
public:
    // Scene settings: the title group (hidden; showing it starts the title sequence)...
    engine::Ref<engine::GameObject> gameLogo;
    // ...the splash's pieces...
    engine::Ref<engine::GameObject> logo;
    engine::Ref<engine::GameObject> comanyName;
    engine::Ref<engine::GameObject> eclipse;
    engine::Ref<engine::GameObject> line;
    engine::Ref<engine::GameObject> line2;
    // ...the prompt (with a text label) and the full-screen button, both hidden at first...
    engine::Ref<engine::GameObject> touchIndicater;
    engine::Ref<engine::GameObject> TouchScreenbtn;
    // ...and its sounds.
    engine::ClipRef logosound;
    engine::ClipRef logosound2;
    engine::ClipRef eclipsesound;
    engine::ClipRef line1sound;

    // Where the tweens take the pieces: the logo's world height and the name's, and the
    // eclipse's sideways scale.
    static constexpr float kLogoHeight = 500;
    static constexpr float kNameHeight = 1.5f;
    static constexpr float kEclipseWidth = 25;
    // The blink: from opaque to clear and back, each way in this many seconds.
    static constexpr float kBlinkHalfPeriod = 0.7f;

    // Fetches the sound source of this object and starts the splash.
    void Awake() override;
    // The splash's timetable, once through.
    engine::Routine Splash();

    // The touch button's action: shows the title group; a later touch changes nothing.
    void onToucStart();
    // The blink's per-frame call: the prompt's text keeps its colour with alpha `val`.
    void updateTrailAlpha(float val);

private:
    void Play(const engine::ClipRef& clip, const char* setting);

    engine::Ref<engine::AudioSource> mylogosource;
    tween::Tween blink_;
};

#pragma once
// The title sequence, on the title group: the title scales in, the whole game's clock runs at a
// tenth of its speed for a moment, the guns come in with bursts of fire, the title shakes, and
// the year, an extra caption and a star appear, each with its sound; last the load panel shows,
// whose loader takes the game on.
//
// Timetable in real time from the first frame the group is shown: 0 s title, 1.2 s slow-down,
// 3.2 s normal speed again, 4.1 s the guns' sound, 4.4 s fire and guns, 4.7 s shake, 6.2 s year,
// 6.4 s its sound, 6.8 s the extra caption, 7.4 s star, 9.9 s the load panel.
#include "platform/engine/audio.h"
#include "platform/engine/engine.h"

// Names kept on purpose, spelt as the scenes and scenarios know them: `LogoAniamtion`.
class LogoAniamtion : public engine::Component {
public:
    // Scene settings: the pieces...
    engine::Ref<engine::GameObject> title;
    engine::Ref<engine::GameObject> guns;
    engine::Ref<engine::GameObject> year;  // hidden at first
    engine::Ref<engine::GameObject> extra;
    engine::Ref<engine::GameObject> star;          // hidden at first
    engine::Ref<engine::GameObject> FireSprinkle;  // the three bursts, hidden at first
    engine::Ref<engine::GameObject> FireSprinkle1;
    engine::Ref<engine::GameObject> FireSprinkle2;
    engine::Ref<engine::GameObject> Loadpanel;  // hidden; carries the loader
    // ...and the sounds.
    engine::ClipRef title_Sound;
    engine::ClipRef guns_Sound;
    engine::ClipRef year_Sound;
    engine::ClipRef star_Sound;

    // The game's clock during the slow-down.
    static constexpr float kSlowTimeScale = 0.1f;
    // The title's shake: degrees about z at first, and the delay before it.
    static constexpr float kShakeDegrees = 5;
    static constexpr float kShakeDelay = 0.1f;

    // Fetches the sound source of this object.
    void Awake() override;
    // Starts the sequence on the group's first shown frame.
    void Start() override;
    // The sequence, once through.
    engine::Routine TitleSequence();
    // The slow-down never outlives the sequence: hiding or removing the group mid-way gives the
    // game its normal clock back.
    void OnDisable() override;
    // Quick start's click: the sequence ends at once with the load panel, at normal speed.
    void EndTitleWait();

private:
    void Play(const engine::ClipRef& clip, const char* setting);

    engine::Ref<engine::AudioSource> speaker;
    bool slowed_ = false;  // the slow-down is on and this sequence owes the clock its speed
    engine::Ref<engine::GameObject> skipArea_;  // quick start's, while the sequence runs
};

#pragma once
// A thunderstorm that plays once: lightning flashes with thunder claps, then rain that stays.
// All of it runs on the scaled game clock, so a pause holds it and slow motion stretches it.
#include "platform/engine/audio.h"
#include "platform/engine/engine.h"
#include "platform/engine/renderer.h"

class LightningThundering : public engine::Component {
public:
    // Scene settings: the four lightning objects and the four thunder claps...
    engine::Ref<engine::GameObject> Lightthunder1, Lightthunder2, Lightthunder3, Lightthunder4;
    engine::ClipRef Thundersound, Thundersound1, Thundersound2, Thundersound3;
    // ...the rain sound and the two rain objects.
    engine::ClipRef Raining;
    engine::Ref<engine::GameObject> Playerrain1, Playerrain2;
    // The audio source of this object, looked up at the first frame.
    engine::Ref<engine::AudioSource> sourceobject;
    // The scene's look: each strike flashes it, and the rain objects make it rain. May be empty.
    engine::Ref<engine::SceneLook> look;

    // How long one strike's flash lasts, seconds of game time, and how long the rain takes to
    // come on fully or to stop.
    static constexpr float kFlashTime = 0.6f;
    static constexpr float kRainFade = 2.0f;

    // Finds the audio source and starts the storm.
    void Start() override;
    // Fades the flash out and the rain in or out on the look.
    void Update() override;

    // The storm, once through; it ends by starting the rain.
    engine::Routine Storm();
    // Plays the rain sound once more, a moment after the storm's own.
    engine::Routine Rain();

private:
    void Play(const engine::ClipRef& clip);
    // Shows or hides one storm object; showing a lightning object starts a flash.
    void SetShown(engine::Ref<engine::GameObject>& object, bool shown);

    float flashAge_ = kFlashTime;  // seconds since the last strike
};

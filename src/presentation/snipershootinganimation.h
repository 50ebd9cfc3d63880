#pragma once
// The sniper's shot at the end of the intro cinematic: a camera zoom that steps the field of view
// down one degree a frame, then the shot, which snaps the view back to 60 degrees, swaps the
// idle sniper for the firing one and plays the shot sound once.
//
// Every frame while the component is shown a new instance of PlaySniperAnim starts; each waits
// 1 s, lowers the field of view one step, waits 3 s and fires. The first to fire hides
// `falseidle` (the object carrying this component, or one above it), which ends the others.
#include <string>

#include "platform/engine/animation.h"
#include "platform/engine/audio.h"
#include "platform/engine/camera.h"
#include "platform/engine/engine.h"

// Names kept on purpose, spelt as the scenes and scenarios know them: `snipershootinganimation`,
// `fielvalue`, `sourceaudeo`.
class snipershootinganimation : public engine::Component {
public:
    // Scene settings.
    std::string idle = "idle";
    engine::Ref<engine::Camera> cam;                // the camera that zooms
    engine::Ref<engine::Camera> keepbighorncamera;  // shown when the component is created
    int fielvalue = 150;                            // the next field of view, degrees
    engine::Ref<engine::GameObject> takeshot;       // the firing sniper, hidden at first
    engine::Ref<engine::GameObject> falseidle;      // the idle sniper it replaces
    engine::ClipRef playshoot;

    // Parts of its own object, fetched at creation.
    engine::Ref<engine::AudioSource> sourceaudeo;
    engine::Ref<engine::Animation> anim;

    // The field of view at the shot, and the narrowest the zoom goes (degrees): at high frame
    // rates the stepping would otherwise run past 0 before the shot.
    static constexpr int kShotFieldOfView = 60;
    static constexpr int kNarrowestFieldOfView = 1;

    void Awake() override;
    // Starts one more instance of the zoom.
    void Update() override;
    engine::Routine PlaySniperAnim();

private:
    bool fired_ = false;  // the shot is taken once, whatever is left running
};

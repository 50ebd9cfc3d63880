/*
 * Runs a splash screen as one coroutine that starts tweens and sounds and waits between them. The
 * tweens run on by themselves while the coroutine waits, so a wait sets when the next step begins,
 * not how long a movement lasts. The last step starts an endless blink that calls back into
 * updateTrailAlpha. The touch handler stands apart from the coroutine and does not stop it.
 */
#include "presentation/company_name.h"

#include "platform/engine/ui.h"
#include "presentation/intro_common.h"
#include "presentation/quick_start.h"

using engine::WaitForSeconds;

namespace {
const intro::Owner kOwner{"CompanyName"};

// The axis mask limits the tween to y, so the zeros given for x and z are not targets. A piece
// that is not set is reported under its setting's name and the splash goes on without it.
void MoveUp(const engine::Ref<engine::GameObject>& object, float y, float seconds,
            const char* setting) {
    if (!object) return kOwner.Missing(setting);
    tween::MoveTo(object.get(), {0, y, 0}, tween::kY, seconds).SetEase(tween::Ease::OutSine);
}

void ScaleTo(const engine::Ref<engine::GameObject>& object, engine::Vec3 to, tween::Axes axes,
             float seconds, const char* setting) {
    if (!object) return kOwner.Missing(setting);
    tween::ScaleTo(object.get(), to, axes, seconds).SetEase(tween::Ease::OutSine);
}
}  // namespace

void CompanyName::Awake() {
    mylogosource = GetComponent<engine::AudioSource>();
    if (!mylogosource) kOwner.Missing("sound source on " + gameObject().Path());
    // With quick start the touch that starts the title is taken from the first frame on.
    if (quick_start::On() && TouchScreenbtn) TouchScreenbtn->SetActive(true);
    StartCoroutine(Splash());
}

void CompanyName::Play(const engine::ClipRef& clip, const char* setting) {
    intro::PlayOnce(mylogosource, clip, kOwner, setting);
}

engine::Routine CompanyName::Splash() {
    MoveUp(logo, kLogoHeight, 0.7f, "logo");
    Play(logosound, "logosound");
    // Together with the next wait this makes 2.4 s, well past the 0.7 s rise of the logo.
    co_await WaitForSeconds(1.9f);
    co_await WaitForSeconds(0.5f);

    ScaleTo(logo, {1, 1, 1}, tween::kX | tween::kY, 0.1f, "logo");
    Play(logosound2, "logosound2");
    // The rise takes 1.5 s but the wait after it is 1.2 s, so `eclipse` starts widening while the
    // name is still moving.
    MoveUp(comanyName, kNameHeight, 1.5f, "comanyName");
    co_await WaitForSeconds(1.2f);

    ScaleTo(eclipse, {kEclipseWidth, 1, 1}, tween::kX, 0.5f, "eclipse");
    Play(eclipsesound, "eclipsesound");
    co_await WaitForSeconds(1.5f);

    ScaleTo(line, {1, 1, 1}, tween::kX, 0.5f, "line");
    Play(line1sound, "line1sound");
    co_await WaitForSeconds(0.5f);

    ScaleTo(line2, {1, 1, 1}, tween::kX, 0.5f, "line2");
    // Both lines share this one clip; there is no separate setting for the second.
    Play(line1sound, "line1sound");
    co_await WaitForSeconds(1.0f);

    intro::Show(touchIndicater, true, kOwner, "touchIndicater");
    // With quick start the button is already active since Awake; otherwise this is the step that
    // brings it in.
    intro::Show(TouchScreenbtn, true, kOwner, "TouchScreenbtn");
    co_await WaitForSeconds(1.0f);

    ScaleTo(logo, {1, 1, 1}, tween::kX | tween::kY, 0.1f, "logo");
    // Owned by this component: the blink goes with the splash.
    blink_ = tween::Value(this, 1, 0, kBlinkHalfPeriod, [this](float v) { updateTrailAlpha(v); })
                 .SetEase(tween::Ease::Linear)
                 .SetLoops(tween::kEndless, tween::LoopType::PingPong);
}

void CompanyName::onToucStart() { intro::Show(gameLogo, true, kOwner, "gameLogo"); }

// Called by the blink tween with `val` going from 1 to 0 and back, 1.4 s for the round trip. The
// label is looked up on each call, so one that has gone is noticed and ends the blink.
void CompanyName::updateTrailAlpha(float val) {
    engine::Text* text = touchIndicater ? touchIndicater->GetComponent<engine::Text>() : nullptr;
    if (!text) {
        kOwner.Missing("touchIndicater's text label");
        blink_.Kill();  // nothing to blink: one line, not one a frame
        return;
    }
    // The colour is copied and written back with a new alpha, so red, green and blue stay as they
    // are.
    engine::Color c = text->color;
    c.a = val;
    text->color = c;
}

/*
 * Plays the title sequence as one coroutine that waits between steps. While the clock is slowed,
 * `slowed_` records that normal speed is still owed; the sequence, a skipping click and OnDisable
 * each restore it and clear the flag. The normal end and the skip both hide the skip area and show
 * the load panel.
 */
#include "presentation/logo_aniamtion.h"

#include "platform/engine/time.h"
#include "platform/tween/tween.h"
#include "presentation/intro_common.h"
#include "presentation/quick_start.h"

using engine::WaitForSeconds;

namespace {
const intro::Owner kOwner{"LogoAniamtion"};

// Scales `object` to 1 on x and y.
void ScaleIn(const engine::Ref<engine::GameObject>& object, float seconds, tween::Ease ease,
             const char* setting) {
    // A missing object loses only its own tween; the waits in TitleSequence keep their length.
    if (!object) return kOwner.Missing(setting);
    tween::ScaleTo(object.get(), {1, 1, 1}, tween::kX | tween::kY, seconds).SetEase(ease);
}
}  // namespace

void LogoAniamtion::Awake() {
    speaker = GetComponent<engine::AudioSource>();
    if (!speaker) kOwner.Missing("sound source on " + gameObject().Path());
}

void LogoAniamtion::Start() {
    StartCoroutine(TitleSequence());
    if (quick_start::On()) {
        engine::Ref<LogoAniamtion> self(this);
        // The callback tests a reference at the click, so a press that finds this component gone
        // does nothing.
        skipArea_ = quick_start::AddArea(&gameObject(), [self] {
            if (self) self->EndTitleWait();
        });
    }
}

void LogoAniamtion::EndTitleWait() {
    // Stopped first so that no later step of the sequence runs; the stopped routine can no longer
    // reset the clock, so that is done here.
    StopAllCoroutines();
    if (slowed_) {
        slowed_ = false;
        engine::Time::SetTimeScale(1);
    }
    if (skipArea_) skipArea_->SetActive(false);
    intro::Show(Loadpanel, true, kOwner, "Loadpanel");
}

void LogoAniamtion::Play(const engine::ClipRef& clip, const char* setting) {
    intro::PlayOnce(speaker, clip, kOwner, setting);
}

engine::Routine LogoAniamtion::TitleSequence() {
    Play(title_Sound, "title_Sound");
    ScaleIn(title, 1.5f, tween::Ease::OutSine, "title");
    co_await WaitForSeconds(1.2f);

    engine::Time::SetTimeScale(kSlowTimeScale);
    slowed_ = true;
    // The wait counts game time: 0.2 s at a tenth of the speed lasts 2 s of real time.
    co_await WaitForSeconds(0.2f);

    engine::Time::SetTimeScale(1);
    slowed_ = false;
    co_await WaitForSeconds(0.9f);

    Play(guns_Sound, "guns_Sound");
    co_await WaitForSeconds(0.3f);

    intro::Show(FireSprinkle, true, kOwner, "FireSprinkle");
    intro::Show(FireSprinkle1, true, kOwner, "FireSprinkle1");
    intro::Show(FireSprinkle2, true, kOwner, "FireSprinkle2");
    ScaleIn(guns, 0.5f, tween::Ease::InOutExpo, "guns");
    co_await WaitForSeconds(0.3f);

    if (title)
        tween::ShakeRotation(title.get(), {0, 0, kShakeDegrees}).SetDelay(kShakeDelay);
    else
        kOwner.Missing("title");
    co_await WaitForSeconds(1.5f);

    intro::Show(year, true, kOwner, "year");
    co_await WaitForSeconds(0.2f);

    Play(year_Sound, "year_Sound");
    co_await WaitForSeconds(0.4f);

    ScaleIn(extra, 0.5f, tween::Ease::OutSine, "extra");
    co_await WaitForSeconds(0.6f);

    intro::Show(star, true, kOwner, "star");
    Play(star_Sound, "star_Sound");
    co_await WaitForSeconds(2.5f);

    // The load panel's own skip area takes the clicks from here on.
    if (skipArea_) skipArea_->SetActive(false);
    intro::Show(Loadpanel, true, kOwner, "Loadpanel");
}

void LogoAniamtion::OnDisable() {
    // After a normal end or a skip the flag is already false, and the clock is left alone.
    if (!slowed_) return;
    slowed_ = false;
    engine::Time::SetTimeScale(1);
    engine::Log::Debug("LogoAniamtion: stopped during the slow-down; the clock runs at 1 again");
}

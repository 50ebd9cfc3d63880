#include "menu/loadnextscene.h"

#include "game/progress_keys.h"
#include "menu/menu_common.h"
#include "platform/engine/link_opener.h"
#include "platform/engine/time.h"
#include "platform/progress_store/prefs.h"
#include "presentation/quick_start.h"

using progress::Prefs;

namespace {
constexpr std::string_view kName = "loadnextscene";
}  // namespace

void loadnextscene::Start() {
    engine::Time::SetTimeScale(1);
    menu::SetShown(loadingSceen, kName, "loadingSceen", true);
    StartCoroutine(CheckRateSwitch());
}

void loadnextscene::OnDestroy() {
    if (request_) request_->Cancel();
}

std::optional<std::string_view> loadnextscene::FlagFor(std::string_view body) {
    if (body.empty() || body == keys::kFalse) return keys::kFalse;
    if (body == keys::kTrue) return keys::kTrue;
    return std::nullopt;
}

engine::Routine loadnextscene::CheckRateSwitch() {
    request_ = menu::StartSwitchRequest(kName, switchUrl, requestTimeoutSeconds);
    co_await menu::SwitchAnswered(request_);
    // An error page is read like any other answer: text the bridge does not know leaves the flag
    // as it is, and only a request with no answer at all counts as an empty body.
    const std::string body = menu::AnswerBody(request_);
    request_.reset();
    if (auto flag = FlagFor(body)) Prefs::SetString(keys::kCanShowRateUs, *flag);
    // Quick start: a click ends the wait. The area lies on the loading screen, under the rate
    // button, which stays pressable.
    if (quick_start::On() && loadingSceen) {
        engine::Ref<loadnextscene> self(this);
        quick_start::AddArea(loadingSceen.get(), [self] {
            if (self) self->EndWait();
        });
    }
    co_await engine::WaitForSeconds(kMenuDelay);
    EndWait();
}

void loadnextscene::EndWait() {
    if (leaving_) return;
    leaving_ = true;
    menu::SetShown(loadingSceen, kName, "loadingSceen", true);
    engine::SceneManager::LoadScene(kMenuIndex);
}

void loadnextscene::RateUs() {
    Prefs::SetString(keys::kGunTwoBuyed, keys::kTrue);
    engine::LinkOpener::Open(storePageURL);
}

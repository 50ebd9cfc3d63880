/*
 * Decides from a remote document and stored flags whether the rating offer is shown. Start
 * launches the fetch and meanwhile sets the panel by the stored flag; the answer then overwrites
 * that flag and sets both panels. A value kept per world stops later panels from fetching once a
 * fetch has finished.
 */
#include "menu/rate_us_to_get_rid_ads.h"

#include "game/progress_keys.h"
#include "menu/menu_common.h"
#include "platform/engine/link_opener.h"
#include "platform/engine/log.h"
#include "platform/engine/screen.h"
#include "platform/progress_store/prefs.h"

using progress::Prefs;

namespace {

constexpr std::string_view kName = "rateUsToGetRidAds";

struct RateUsStatics {
    bool canDownload = true;
};

}  // namespace

bool& rateUsToGetRidAds::canDownload() {
    return engine::World::Current().Get<RateUsStatics>().canDownload;
}

void rateUsToGetRidAds::Start() {
    engine::Screen::SetSleepTimeout(engine::Screen::NeverSleep);
    if (canDownload()) StartCoroutine(FetchSwitch());
    menu::ShowOfferByStoredFlag(RateUsPanel, kName);
}

void rateUsToGetRidAds::OnDestroy() {
    if (request_) request_->Cancel();
}

engine::Routine rateUsToGetRidAds::FetchSwitch() {
    request_ = menu::StartSwitchRequest(kName, documentUrl, requestTimeoutSeconds);
    co_await menu::SwitchAnswered(request_);
    const std::string body = menu::SwitchBody(request_);
    request_.reset();
    engine::Log::Debug(std::string(40, 'L') + body);
    // The word may stand anywhere in the document. A failed request gives an empty body, which
    // cannot contain it, so a failure stores "false" and hides both panels.
    const bool on = body.find(keys::kTrue) != std::string::npos;
    Prefs::SetString(keys::kCanShowRateUs, on ? keys::kTrue : keys::kFalse);
    menu::SetShown(RateUsPanel, kName, "RateUsPanel", on);
    menu::SetShown(RateUsForGun, kName, "RateUsForGun", on);
    // Reached after a failed request too, so later panels of this run do not retry it.
    canDownload() = false;
}

void rateUsToGetRidAds::GetFreeGunForRateUs() {
    Prefs::SetString(keys::kRateUs, keys::kTrue);
    Prefs::SetString(keys::kGunOneBuyed, keys::kTrue);
    engine::LinkOpener::Open(RateUSURL);
}

void rateUsToGetRidAds::RemoveAds() {
    Prefs::SetString(keys::kGunOneBuyed, keys::kTrue);
    engine::LinkOpener::Open(storeAppURL);
}

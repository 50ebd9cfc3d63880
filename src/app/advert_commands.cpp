/*
 * Lets scenario scripts drive and inspect the full-screen adverts of the two test networks.
 * Registration pairs a command with its action and, where it takes a word, with a checker that
 * returns an empty string for a good word and the complaint otherwise. The actions keep no state
 * here: they look the networks up through ads::Services on each run and report failure through the
 * context.
 */
#include "app/advert_commands.h"

#include <string>
#include <vector>

#include "app/scenario.h"
#include "platform/ad_services/test_network.h"
#include "platform/engine/log.h"

namespace app {
namespace {

using Args = std::vector<std::string>;
using scenario_args::Quote;

// Null when the service in place is of another kind, so callers test the pointer before use.
ads::TestBannerNetwork* Banner() {
    return dynamic_cast<ads::TestBannerNetwork*>(&ads::Services::Banner());
}
ads::TestVideoNetwork* Video() {
    return dynamic_cast<ads::TestVideoNetwork*>(&ads::Services::Video());
}

// What is up: "interstitial <unit>" or "video <placement>", or "".
std::string Up() {
    // An interstitial is named first, so a video up at the same time goes unmentioned.
    if (auto* b = Banner(); b && b->showing()) return "interstitial " + b->current()->name;
    if (auto* v = Video(); v && v->showing()) return "video " + v->current()->name;
    return "";
}

std::string CheckOnOff(const Args& a) {
    if (a[0] == "on" || a[0] == "off") return "";
    return "advert-autoclose needs on or off, got " + Quote(a[0]);
}

std::string CheckShownNone(const Args& a) {
    if (a[0] == "shown" || a[0] == "none") return "";
    return "expect-advert needs shown or none, got " + Quote(a[0]);
}

void AutoClose(const Args& a, ScenarioContext& ctx) {
    ads::TestBannerNetwork* banner = Banner();
    ads::TestVideoNetwork* video = Video();
    // Both are checked before either script changes, so a failure leaves the settings as they
    // were.
    if (!banner || !video)
        return ctx.Fail("expected the test advert networks, got networks of another kind");
    banner->script().autoClose = video->script().autoClose = a[0] == "on";
    // Adverts left up stand for a person in front of them: game time waits behind them.
    ads::Services::SetWatched(a[0] == "off");
}

void Close(const Args&, ScenarioContext& ctx) {
    // Read before the closing calls, so the log line names the advert whatever they change.
    const std::string up = Up();
    if (up.empty()) return ctx.Fail("expected a full-screen advert up, got none");
    if (auto* b = Banner(); b && b->showing()) b->CloseShown();
    if (auto* v = Video(); v && v->showing()) v->CloseShown();
    engine::Log::Debug("scenario: closing the advert " + up);
}

void Expect(const Args& a, ScenarioContext& ctx) {
    const std::string up = Up();
    if (a[0] == "shown" && up.empty()) ctx.Fail("expected a full-screen advert up, got none");
    if (a[0] == "none" && !up.empty()) ctx.Fail("expected no full-screen advert, got " + up);
}

}  // namespace

void RegisterAdvertCommands() {
    ScenarioRunner::AddCommand("advert-autoclose", 1, 1, AutoClose, CheckOnOff);
    ScenarioRunner::AddCommand("advert-close", 0, 0, Close);
    ScenarioRunner::AddCommand("expect-advert", 1, 1, Expect, CheckShownNone);
}

}  // namespace app

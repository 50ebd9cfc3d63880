/*
 * Small helpers that menu components call to toggle scene objects and to run a rating switch
 * request. A coroutine starts the request, waits on it, then reads its body. A null request passes
 * through the wait and the body readers, so callers need no separate branch for an empty address.
 */
#include "menu/menu_common.h"

#include "game/progress_keys.h"
#include "platform/engine/log.h"
#include "platform/progress_store/prefs.h"

namespace menu {

void SetShown(const engine::Ref<engine::GameObject>& object, std::string_view component,
              std::string_view field, bool shown) {
    if (object) {
        object->SetActive(shown);
        return;
    }
    engine::Log::Error(std::string(component) + ": " + std::string(field) + " is not set");
}

void ShowOfferByStoredFlag(const engine::Ref<engine::GameObject>& panel,
                           std::string_view component) {
    // The odd default only reaches the log, where it tells a flag that was never stored from a
    // stored "false".
    engine::Log::Debug("============   " +
                       progress::Prefs::GetString(keys::kCanShowRateUs, "falseeeee"));
    // With neither flag stored, both reads fall back to "false" and the panel stays hidden. A
    // rated game wins over the switch: "true" in both gives no offer.
    const bool offer = !keys::IsFlagSet(keys::kRateUs, keys::kFalse) &&
                       keys::IsFlagSet(keys::kCanShowRateUs, keys::kFalse);
    SetShown(panel, component, "RateUsPanel", offer);
}

std::shared_ptr<engine::WebRequest> StartSwitchRequest(std::string_view component,
                                                       const std::string& url,
                                                       double timeoutSeconds) {
    if (url.empty()) {
        engine::Log::Debug(std::string(component) +
                           ": no rating switch address set, counted as no answer");
        return nullptr;
    }
    engine::WebRequestOptions options;
    options.timeoutSeconds = timeoutSeconds;
    return engine::WebRequest::Get(url, options);
}

engine::WaitUntil SwitchAnswered(std::shared_ptr<engine::WebRequest> request) {
    // The condition owns its own reference, so the request stays alive for the whole wait even if
    // the caller drops its pointer.
    return engine::WaitUntil(
        [request = std::move(request)] { return !request || request->done(); });
}

std::string SwitchBody(const std::shared_ptr<engine::WebRequest>& request) {
    return request && request->ok() ? request->body() : std::string();
}

std::string AnswerBody(const std::shared_ptr<engine::WebRequest>& request) {
    if (!request) return {};
    return request->ok() ? request->body() : request->errorBody();
}

}  // namespace menu

#pragma once
// What the menu's components share: showing and hiding a scene setting that may be missing, and
// the request behind both rating switches.
#include <memory>
#include <string>
#include <string_view>

#include "platform/engine/engine.h"
#include "platform/web/web_request.h"

namespace menu {

// Shows or hides `object`; a setting the scene left empty is skipped with an error line that
// names the component and the field ("ButtonControll: YouDontHaveCoins is not set").
void SetShown(const engine::Ref<engine::GameObject>& object, std::string_view component,
              std::string_view field, bool shown);

// The first-frame step of both reward panels: logs the stored switch flag (read with the default
// "falseeeee"), then hides `panel` when the game is rated and otherwise shows it exactly while the
// flag reads "true".
void ShowOfferByStoredFlag(const engine::Ref<engine::GameObject>& panel,
                           std::string_view component);

// Starts the GET of a rating switch with a time limit of `timeoutSeconds` of real time. An empty
// address sends nothing and returns nullptr, with a debug line: the caller counts it as a failed
// request, that is an empty body.
std::shared_ptr<engine::WebRequest> StartSwitchRequest(std::string_view component,
                                                       const std::string& url,
                                                       double timeoutSeconds);

// Waits for the switch answer: until `request` is done, or one frame when there is none.
engine::WaitUntil SwitchAnswered(std::shared_ptr<engine::WebRequest> request);

// The body of a finished switch request; "" for a failed one or for none at all.
std::string SwitchBody(const std::shared_ptr<engine::WebRequest>& request);
// The text the server answered with, whatever the answer's status: the body of a good answer or
// the page of an error status (a 404 page); "" only when no answer came at all (no address, no
// connection, a time-out, a body over the size limit).
std::string AnswerBody(const std::shared_ptr<engine::WebRequest>& request);

}  // namespace menu

#include "platform/engine/application.h"

#include "platform/engine/log.h"

namespace engine {
namespace {
bool& Requested() {
    static bool requested = false;
    return requested;
}
}  // namespace

void Application::Quit() {
    if (!Requested()) Log::Debug("the player quit the game");
    Requested() = true;
}

bool Application::quitRequested() { return Requested(); }

void Application::CancelQuit() { Requested() = false; }

}  // namespace engine

#include "platform/engine/application.h"

#include "platform/engine/log.h"
#include "platform/engine/world.h"

namespace engine {
namespace {

// The quit request of a world.
struct QuitRequest {
    bool requested = false;
};

}  // namespace

void Application::Quit() {
    bool& requested = World::Current().Get<QuitRequest>().requested;
    if (!requested) Log::Debug("the player quit the game");
    requested = true;
}

// Asked every frame: looking makes no value.
bool Application::quitRequested() {
    const QuitRequest* quit = World::Current().Find<QuitRequest>();
    return quit && quit->requested;
}

void Application::CancelQuit() {
    if (QuitRequest* quit = World::Current().Find<QuitRequest>()) quit->requested = false;
}

}  // namespace engine

/*
 * Keeps the sleep timeout in the current world's own record, so setting it in one world leaves
 * other worlds alone.
 */
#include "platform/engine/screen.h"

#include "platform/engine/world.h"

namespace engine {
namespace {

struct ScreenWorld {
    int sleepTimeout = Screen::SystemSetting;
};

}  // namespace

int Screen::sleepTimeout() { return World::Current().Get<ScreenWorld>().sleepTimeout; }

void Screen::SetSleepTimeout(int timeout) {
    World::Current().Get<ScreenWorld>().sleepTimeout = timeout;
}

}  // namespace engine

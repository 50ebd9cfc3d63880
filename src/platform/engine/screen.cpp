#include "platform/engine/screen.h"

namespace engine {

int Screen::sleepTimeout = Screen::SystemSetting;

}  // namespace engine

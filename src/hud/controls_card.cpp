#include "hud/controls_card.h"

#include "platform/engine/log.h"

namespace hud {

void ShowControlsCard() { engine::Log::Debug("controls card requested"); }

}  // namespace hud

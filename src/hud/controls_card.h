#pragma once
// The controls card: what each key, button and gesture does, shown over the game.
namespace hud {
void ShowControlsCard();
}

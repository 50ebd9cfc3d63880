#pragma once
// Writes the coin balance into every coin label of its scene as "Coins: <balance>", on its first
// frame and whenever a button asks for a refresh.
#include <vector>

#include "platform/engine/engine.h"
#include "platform/engine/ui.h"

class CoinHandler : public engine::Component {
public:
    // Scene setting: every label that shows the balance.
    std::vector<engine::Ref<engine::Text>> allCoinTexts;

    void Start() override;
    // Button handler: rewrites every label, reading the balance again for each.
    void refreshCoinTexts();
};

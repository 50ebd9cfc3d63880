/*
 * Labels are written at start and on each refreshCoinTexts call, so a balance changed in between
 * shows only after the next call.
 */
#include "menu/coin_handler.h"

#include <string>

#include "game/progress_keys.h"
#include "platform/engine/log.h"
#include "platform/progress_store/prefs.h"

void CoinHandler::Start() { refreshCoinTexts(); }

void CoinHandler::refreshCoinTexts() {
    for (std::size_t i = 0; i < allCoinTexts.size(); ++i) {
        // An unset label is logged by index and skipped, so the rest are still written.
        if (!allCoinTexts[i]) {
            engine::Log::Error("CoinHandler: allCoinTexts entry " + std::to_string(i) +
                               " is not set");
            continue;
        }
        allCoinTexts[i]->text =
            "Coins: " + std::to_string(progress::Prefs::GetInt(keys::kDeerTotalCoin, 0));
    }
}

#include "menu/level_select_script.h"

#include <algorithm>

#include "menu/menu_common.h"
#include "mission/progress_keys.h"
#include "platform/engine/log.h"
#include "platform/engine/ui.h"
#include "platform/progress_store/prefs.h"

using engine::Log;
using progress::Prefs;

void LevelSelectScript::Start() { processLevels(); }

void LevelSelectScript::SetLock(std::size_t index, bool locked) {
    engine::GameObject* button = index < levels.size() ? levels[index].get() : nullptr;
    if (!button || button->childCount() < 2) {
        Log::Error("LevelSelectScript: levels entry " + std::to_string(index) +
                   " has no lock overlay");
        return;
    }
    button->GetChild(1)->SetActive(locked);
}

void LevelSelectScript::processLevels() {
    levelsCompleted = Prefs::GetInt(keys::kOpenWorldCompleted, 0);
    secondworldlevelcompleted = Prefs::GetInt(keys::kRedStagWorldCompleted, 0);
    thirdworldlevelcompleted = Prefs::GetInt(keys::kBigBuckWorldCompleted, 0);

    for (std::size_t i = 0; i < levels.size(); ++i) SetLock(i, true);

    const std::int32_t counts[kWorlds] = {levelsCompleted, secondworldlevelcompleted,
                                          thirdworldlevelcompleted};
    for (int world = 0; world < kWorlds; ++world) {
        const std::int32_t base = world * kButtonsPerWorld;
        const std::int32_t last = std::min(counts[world], kButtonsPerWorld - 1);
        for (std::int32_t i = 0; i <= last; ++i) {
            SetLock(static_cast<std::size_t>(base + i), false);
            setButtons(i, base);
        }
    }
}

void LevelSelectScript::setButtons(std::int32_t number, std::int32_t base) {
    const auto index = static_cast<std::size_t>(base + number);
    engine::GameObject* object = index < levels.size() ? levels[index].get() : nullptr;
    engine::Button* button = object ? object->GetComponent<engine::Button>() : nullptr;
    if (!button) {
        Log::Error("LevelSelectScript: levels entry " + std::to_string(index) + " has no button");
        return;
    }
    engine::Ref<LevelSelectScript> self(this);
    const std::int32_t mission = base + number + 1;
    button->AddListener([self, mission] {
        if (self) self->loadLevel(mission);
    });
}

void LevelSelectScript::loadLevel(std::int32_t mission) {
    Prefs::SetInt(keys::kNextMissionNum, mission);
    gameObject().SetActive(false);
    ActiveStorePanel();
}

void LevelSelectScript::ActiveStorePanel() {
    menu::SetShown(Storepanel, "LevelSelectScript", "Storepanel", true);
}

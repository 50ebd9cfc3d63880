#pragma once
// The level select: the thirty mission buttons, ten per world. In each world the first mission
// is open and every mission won opens the next; the lock overlay of a button (its child index 1)
// shows while it is closed. Pressing an open button records the mission in "NextMissionNum",
// hides the level select and shows the gun panel.
#include <cstdint>
#include <vector>

#include "platform/engine/engine.h"

class LevelSelectScript : public engine::Component {
public:
    static constexpr int kButtonsPerWorld = 10;
    static constexpr int kWorlds = 3;

    // Scene settings: the mission buttons in mission order (entries 0 to 9 world 1, 10 to 19
    // world 2, 20 to 29 world 3) and the gun panel.
    std::vector<engine::Ref<engine::GameObject>> levels;
    engine::Ref<engine::GameObject> Storepanel;

    // Missions won per world, read on the first frame.
    std::int32_t levelsCompleted = 0;
    std::int32_t secondworldlevelcompleted = 0;
    std::int32_t thirdworldlevelcompleted = 0;

    void Start() override;

    // Locks every button, then opens min(count + 1, 10) buttons of each world and gives each
    // open button its click action.
    void processLevels();
    // Gives levels[base + number] a click action that chooses mission base + number + 1.
    void setButtons(std::int32_t number, std::int32_t base);
    // Records mission `mission`, hides the level select and shows the gun panel.
    void loadLevel(std::int32_t mission);
    void ActiveStorePanel();

private:
    void SetLock(std::size_t index, bool locked);
};

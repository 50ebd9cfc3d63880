#pragma once
// The level select: the mission buttons, ten per world of the catalogue (thirty in three). In each
// world the first mission is open and every mission won opens the next; the lock overlay of a
// button (its child index 1) shows while it is closed. Pressing an open button records the mission
// in "NextMissionNum", hides the level select and shows the gun panel; pressing a locked one says
// for a while which mission to win first. A won mission shows a tick, an open one its deer and time
// limit.
#include <cstdint>
#include <string>
#include <vector>

#include "game/catalogue.h"
#include "platform/engine/engine.h"
#include "platform/engine/ui.h"

class LevelSelectScript : public engine::Component {
public:
    static constexpr int kButtonsPerWorld = game::kMissionsPerWorld;
    static constexpr int kWorlds = game::kWorldCount;

    // Scene settings: the mission buttons in mission order (entries 0 to 9 world 1, 10 to 19
    // world 2, 20 to 29 world 3) and the gun panel.
    std::vector<engine::Ref<engine::GameObject>> levels;
    engine::Ref<engine::GameObject> Storepanel;
    // Scene setting: the note that says why a locked mission cannot be played, shown for
    // kLockedNoteSeconds (real time) after its button is pressed.
    engine::Ref<engine::Text> lockedNote;
    static constexpr float kLockedNoteSeconds = 2;

    // Missions won per world, read on the first frame (the catalogue's worlds after the third in
    // laterWorldsCompleted).
    std::int32_t levelsCompleted = 0;
    std::int32_t secondworldlevelcompleted = 0;
    std::int32_t thirdworldlevelcompleted = 0;
    std::vector<std::int32_t> laterWorldsCompleted;

    void Start() override;

    // Locks every button, then opens min(count + 1, 10) buttons of each world and gives each
    // open button its click action.
    void processLevels();
    // Gives levels[base + number] a click action that chooses mission base + number + 1.
    void setButtons(std::int32_t number, std::int32_t base);
    // Records mission `mission`, hides the level select and shows the gun panel.
    void loadLevel(std::int32_t mission);
    void ActiveStorePanel();
    // A locked mission's button was pressed: shows lockedNote with LockedText(mission).
    void lockedLevel(std::int32_t mission);
    // Shows the tick of each won mission and the deer count and time limit of each open one, on
    // the mission buttons' children "Tick", "Deer" and "Time" where they have them.
    void ShowMissionFigures();

    // "Win mission 4 first" for mission 5; the first mission of a world, which opens by itself,
    // reads "Mission 11 is locked".
    static std::string LockedText(std::int32_t mission);
    // A time limit as minutes and seconds: 200 reads "3:20", 80 "1:20".
    static std::string TimeLimitText(float seconds);

private:
    // The missions won of each world, world 1 first.
    std::vector<std::int32_t> WonPerWorld() const;
    void SetLock(std::size_t index, bool locked);
    engine::Routine HideLockedNote(int shown);

    // Counts the notes shown, so that only the latest one's timer hides it.
    int notesShown_ = 0;
};

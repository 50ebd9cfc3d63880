/*
 * Stored win counts decide which mission buttons are open and what they show. Start runs
 * processLevels before ShowMissionFigures because the first fills the count members that the
 * second reads through WonPerWorld. A press then leads either to loadLevel, which stores the
 * mission and swaps this panel for the gun panel, or to lockedLevel, which shows a timed note.
 * Button indexes count from 0 across all worlds and missions from 1, so index 13 is the fourth
 * button of world 2 and mission 14.
 */
#include "menu/level_select_script.h"

#include <algorithm>

#include "game/catalogue.h"
#include "game/progress_keys.h"
#include "menu/menu_common.h"
#include "platform/engine/log.h"
#include "platform/engine/ui.h"
#include "platform/progress_store/prefs.h"

using engine::Log;
using progress::Prefs;

void LevelSelectScript::Start() {
    processLevels();
    ShowMissionFigures();
}

void LevelSelectScript::SetLock(std::size_t index, bool locked) {
    engine::GameObject* button = index < levels.size() ? levels[index].get() : nullptr;
    // The overlay is child 1, so a button needs at least two children before GetChild(1) is asked
    // for.
    if (!button || button->childCount() < 2) {
        Log::Error("LevelSelectScript: levels entry " + std::to_string(index) +
                   " has no lock overlay");
        return;
    }
    button->GetChild(1)->SetActive(locked);
}

std::vector<std::int32_t> LevelSelectScript::WonPerWorld() const {
    std::vector<std::int32_t> counts = {levelsCompleted, secondworldlevelcompleted,
                                        thirdworldlevelcompleted};
    counts.insert(counts.end(), laterWorldsCompleted.begin(), laterWorldsCompleted.end());
    // Pads with zeros or cuts to exactly kWorlds entries, so callers can index by world without a
    // further check.
    counts.resize(static_cast<std::size_t>(kWorlds), 0);
    return counts;
}

void LevelSelectScript::processLevels() {
    // Emptied first so that a repeated call rebuilds the later worlds' counts from the stored
    // values.
    laterWorldsCompleted.clear();
    for (int w = 1; w <= kWorlds; ++w)
        game::WorldSetting(w, levelsCompleted, secondworldlevelcompleted, thirdworldlevelcompleted,
                           laterWorldsCompleted) = Prefs::GetInt(game::WorldAt(w).wonKey, 0);

    // With everything locked first, the loop below only has to open buttons; entries past the last
    // world stay locked.
    for (std::size_t i = 0; i < levels.size(); ++i) SetLock(i, true);

    const std::vector<std::int32_t> counts = WonPerWorld();
    for (int world = 0; world < kWorlds; ++world) {
        const std::int32_t base = world * kButtonsPerWorld;
        // The position of the last open button: 4 wins give 4, opening positions 0 to 4, and 10
        // wins are capped at 9. A stored count of -3 opens none, and the locked loop below then
        // starts at 0 instead of before the world's first button.
        const std::int32_t last =
            std::min(counts[static_cast<std::size_t>(world)], kButtonsPerWorld - 1);
        for (std::int32_t i = 0; i <= last; ++i) {
            SetLock(static_cast<std::size_t>(base + i), false);
            setButtons(i, base);
        }
        // A locked button answers a press with the reason it is locked.
        for (std::int32_t i = std::max(last + 1, 0); i < kButtonsPerWorld; ++i) {
            const auto index = static_cast<std::size_t>(base + i);
            engine::GameObject* object = index < levels.size() ? levels[index].get() : nullptr;
            engine::Button* button = object ? object->GetComponent<engine::Button>() : nullptr;
            if (!button) continue;
            // The listener holds a Ref and tests it at each press, rather than capturing a bare
            // pointer to this component.
            engine::Ref<LevelSelectScript> self(this);
            const std::int32_t mission = base + i + 1;
            button->AddListener([self, mission] {
                if (self) self->lockedLevel(mission);
            });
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
    // ButtonControll::OnPlay reads this number to choose the world's loading panel.
    Prefs::SetInt(keys::kNextMissionNum, mission);
    gameObject().SetActive(false);
    ActiveStorePanel();
}

void LevelSelectScript::ActiveStorePanel() {
    menu::SetShown(Storepanel, "LevelSelectScript", "Storepanel", true);
}

void LevelSelectScript::lockedLevel(std::int32_t mission) {
    if (!lockedNote) {
        Log::Error("LevelSelectScript: lockedNote is not set");
        return;
    }
    lockedNote->text = LockedText(mission);
    lockedNote->gameObject().SetActive(true);
    // Each press takes a new number and hands it to its own timer, which compares it after the
    // wait.
    StartCoroutine(HideLockedNote(++notesShown_));
}

engine::Routine LevelSelectScript::HideLockedNote(int shown) {
    co_await engine::WaitForSecondsRealtime(kLockedNoteSeconds);
    // With a second press one second after the first, the first timer wakes holding 1 while
    // notesShown_ is 2 and does nothing; the second hides the note at three seconds. The note is
    // tested again because it may have gone during the wait.
    if (shown == notesShown_ && lockedNote) lockedNote->gameObject().SetActive(false);
}

std::string LevelSelectScript::LockedText(std::int32_t mission) {
    // Mission 21 gives 20 % 10 = 0, the start of a world, where the previous mission's win would
    // not open it. Mission 15 gives 4 and names mission 14.
    if ((mission - 1) % kButtonsPerWorld == 0)
        return "Mission " + std::to_string(mission) + " is locked";
    return "Win mission " + std::to_string(mission - 1) + " first";
}

std::string LevelSelectScript::TimeLimitText(float seconds) {
    // Fractions are cut off and negative limits read as 0:00. For 65.9 seconds, whole is 65 and
    // rest is 5, so the zero is added and the text is 1:05.
    const int whole = std::max(0, static_cast<int>(seconds));
    const int rest = whole % 60;
    return std::to_string(whole / 60) + (rest < 10 ? ":0" : ":") + std::to_string(rest);
}

void LevelSelectScript::ShowMissionFigures() {
    const std::vector<std::int32_t> counts = WonPerWorld();
    for (std::size_t index = 0; index < levels.size(); ++index) {
        engine::GameObject* button = levels[index].get();
        if (!button) continue;
        const auto i = static_cast<std::int32_t>(index % kButtonsPerWorld);
        // The world index is capped at the last entry, so buttons beyond the catalogue's worlds
        // use the last world's count instead of reading past the end.
        const std::int32_t count =
            counts[std::min<std::size_t>(index / kButtonsPerWorld, counts.size() - 1)];
        // With 3 wins, positions 0 to 2 are won and open, while position 3 is open but gets no
        // tick.
        const bool open = i <= count;
        const bool won = i < count;
        if (engine::GameObject* tick = button->FindChild("Tick")) tick->SetActive(won);
        const game::Mission& mission = game::MissionAt(static_cast<int>(index) + 1);
        if (engine::GameObject* deer = button->FindChild("Deer")) {
            deer->SetActive(open);
            if (auto* text = deer->GetComponent<engine::Text>())
                text->text = std::to_string(mission.target) + " DEER";
        }
        if (engine::GameObject* time = button->FindChild("Time")) {
            time->SetActive(open);
            if (auto* text = time->GetComponent<engine::Text>())
                text->text = "TIME " + TimeLimitText(mission.timeLimit);
        }
    }
}

/*
 * Chooses the mission row at creation and, once isMissionCompleted is set, moves the saved
 * progress on by one mission. The two steps meet in the saved "NextMissionNum": Awake reads it and
 * Update advances it.
 */
#include "mission/mission_data.h"

#include <string>

#include "game/progress_keys.h"

namespace {

struct MissionDataStatics {
    engine::Ref<MissionData> instance;
};

}  // namespace

engine::Ref<MissionData>& MissionData::instance() {
    return engine::World::Current().Get<MissionDataStatics>().instance;
}

MissionData* MissionData::Instance() {
    engine::Ref<MissionData>& remembered = instance();
    if (!remembered) remembered = engine::FindObjectOfType<MissionData>();
    return remembered.get();
}

void MissionData::Awake() {
    const int stored = progress::Prefs::GetInt(keys::kNextMissionNum, 1);
    missionNum = stored;
    // A number outside the table (31 after the last mission, or a damaged save) plays the nearest
    // mission instead of reading past the table.
    if (missionNum < game::kFirstMission || missionNum > kMissionCount) {
        missionNum = missionNum < game::kFirstMission ? game::kFirstMission : kMissionCount;
        engine::Log::Error("MissionData: NextMissionNum " + std::to_string(stored) +
                           " is outside 1.." + std::to_string(kMissionCount) +
                           "; playing mission " + std::to_string(missionNum));
    }
    // Also repairs a stored number below 1: 0 is played as mission 1 and saved as 1.
    if (missionNum == 1 && !isMissionCompleted) {
        progress::Prefs::SetInt(keys::kLastMissionCompleted, 0);
        progress::Prefs::SetInt(keys::kNextMissionNum, 1);
    }
    const auto row = static_cast<std::size_t>(missionNum - 1);
    missionTime = missionTimes[row];
    targetHunt = targetHunts[row];
}

void MissionData::Update() {
    if (!isMissionCompleted) return;
    // A mission below the saved next number is already recorded. With mission 7 and a saved 7 the
    // step runs once, storing 7 as completed and 8 as next; flag then blocks a repeat.
    if (missionNum < progress::Prefs::GetInt(keys::kNextMissionNum, 1) || flag != 0) return;
    engine::Log::Debug("Called!!!!!!!!!!!!!!!!!");
    flag = 1;
    progress::Prefs::SetInt(keys::kLastMissionCompleted, missionNum);
    // Reads back the key written just above, so that write must come first.
    progress::Prefs::SetInt(
        keys::kNextMissionNum,
        progress::SaturatingAdd(progress::Prefs::GetInt(keys::kLastMissionCompleted, 1), 1));
}

#pragma once
// The mission table of a mission scene: picks the current mission from "NextMissionNum" when the
// scene is created and records a completed mission in the saved progress store.
#include <array>

#include "game/catalogue.h"
#include "platform/engine/engine.h"

class MissionData : public engine::Component {
public:
    static constexpr int kMissionCount = game::kLastMission;

    // Current mission, its time limit (seconds) and the number of deer to take. Fixed after the
    // creation step.
    int missionNum = 1;
    float missionTime = 0;
    int targetHunt = 0;
    // Scene setting; the mission controller sets it on a win. Turns on the completion step.
    bool isMissionCompleted = false;

    // The game's mission table, from the catalogue's worlds: time limits (seconds) and deer
    // targets, indexed by mission number minus 1 (the level select shows them too).
    static constexpr std::array<float, kMissionCount> kMissionTimes = [] {
        std::array<float, kMissionCount> times{};
        for (int m = 1; m <= kMissionCount; ++m) times[m - 1] = game::MissionAt(m).timeLimit;
        return times;
    }();
    static constexpr std::array<int, kMissionCount> kTargetHunts = [] {
        std::array<int, kMissionCount> targets{};
        for (int m = 1; m <= kMissionCount; ++m) targets[m - 1] = game::MissionAt(m).target;
        return targets;
    }();
    // This scene's copy of the table.
    std::array<float, kMissionCount> missionTimes = kMissionTimes;
    std::array<int, kMissionCount> targetHunts = kTargetHunts;
    // 1 once the completion step has run in this scene.
    int flag = 0;

    // The remembered component of the current world; treated as empty once it has been
    // destroyed.
    static engine::Ref<MissionData>& instance();
    // The MissionData of the loaded scene, or nullptr when there is none.
    static MissionData* Instance();

    // Picks the mission row.
    void Awake() override;
    // The completion step.
    void Update() override;
};

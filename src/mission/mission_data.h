#pragma once
// The mission table of a mission scene: picks the current mission from "NextMissionNum" when the
// scene is created and records a completed mission in the saved progress store.
#include <array>

#include "platform/engine/engine.h"

class MissionData : public engine::Component {
public:
    static constexpr int kMissionCount = 30;

    // Current mission, its time limit (seconds) and the number of deer to take. Fixed after the
    // creation step.
    int missionNum = 1;
    float missionTime = 0;
    int targetHunt = 0;
    // Scene setting; the mission controller sets it on a win. Turns on the completion step.
    bool isMissionCompleted = false;

    // The game's mission table: time limits (seconds) and deer targets, indexed by mission number
    // minus 1 (the level select shows them too).
    static constexpr std::array<float, kMissionCount> kMissionTimes = {
        200, 200, 200, 250, 300, 350, 400, 450, 500, 300,  // world 1
        80,  110, 130, 150, 180, 200, 200, 300, 300, 350,  // world 2
        200, 320, 335, 250, 365, 370, 385, 400, 410, 500,  // world 3
    };
    static constexpr std::array<int, kMissionCount> kTargetHunts = {
        2, 3, 5, 6, 8, 9, 11, 12, 14, 15,  // world 1
        2, 3, 5, 6, 8, 9, 11, 12, 14, 15,  // world 2
        2, 3, 5, 6, 8, 9, 11, 12, 14, 15,  // world 3
    };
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

#pragma once
// The mission controller: fills the HUD, starts the deer spawning, runs the mission clock, decides
// win or loss, writes the result keys and world counters, and hands over to the results screen
// three seconds after the game is over.
#include <set>
#include <string>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/engine/ui.h"
#include "platform/sniper_kit/spawn_point.h"

// Names kept on purpose, spelt as the scenes and scenarios know them: `counttotaluserachivement`,
// `functionkanaamkyarakhon`.
class MissionManager : public engine::Component {
public:
    // The spawn points the spawning picks from, gathered when the spawning starts.
    std::vector<engine::Ref<sniper::SpawnPoint>> activeSpawners;
    // Deer alive in the mission: the spawn points add each new deer, a taken deer is removed.
    // Entries whose deer escaped or was destroyed read as empty.
    std::vector<engine::Ref<engine::GameObject>> enemies;
    float missionTime = 0;  // seconds left on the clock
    int targetHunt = 0;     // targets still open

    // HUD labels, set in the scene.
    engine::Ref<engine::Text> Cointext;
    engine::Ref<engine::Text> slomotext;
    engine::Ref<engine::Text> showheadshottext;
    engine::Ref<engine::Text> missionTimeText;
    engine::Ref<engine::Text> missionTargetsText;
    engine::Ref<engine::Text> missionNoText;

    bool isGameOver = false;
    // Scene setting: holds the clock, and skips the spawning when set on the first frame.
    bool gameOver = false;

    // Seconds of game time between game over and the results scene.
    static constexpr float kHandOffDelay = 3;
    // Pauses between two deer requests.
    static constexpr float kMinSpawnDelay = 2;
    static constexpr float kMaxSpawnDelay = 5;

    // The remembered component of the current world; treated as empty once it has been
    // destroyed.
    static engine::Ref<MissionManager>& instance();
    // The mission controller of the loaded scene, or nullptr when there is none.
    static MissionManager* Instance();

    // Clock texts: "0" + minutes + ":0" or ":" + seconds, both truncated toward zero (so -1.5 s
    // reads "00:0-1"); the first-frame form always uses ":" (300 s reads "05:0").
    static std::string RunningClockText(float seconds);
    static std::string FirstFrameClockText(float seconds);

    // Hooks the spawn points up to the deer list.
    void Awake() override;
    // Fills the HUD and starts the spawning.
    void Start() override;
    // The mission clock, and the coin and slow-motion labels whenever their stored values change.
    void Update() override;

    // Starts the spawning unless `gameOver` is set.
    void SpawnEnemy();
    // Requests the deer one by one, with a random pause between them.
    engine::Routine spawnWithDelay(float minDelay, float maxDelay);
    // A deer was taken: counts it, keeps the head-shot statistics and ends the game on the last.
    void EnemyGotShot(engine::GameObject* enemy, bool headShot);
    // Adds one to the head-shot achievement count.
    void counttotaluserachivement();
    // The slow-motion button: spends one charge and slows every deer in `enemies`.
    void functionkanaamkyarakhon();
    // Shows the slow-motion charges.
    void totalslowmotion();
    // Ends the mission: outcome, world counters, result keys, advert, hand-off.
    void Gameover();
    // Writes the deer taken ("totalTargetHunt") and its negative ("Missiontargethunt").
    void TotalTargetHunt();
    // Waits the hand-off delay, then loads the results scene.
    engine::Routine WaitToLoadLevel();

private:
    // The mission's target from MissionData; 0 (logged) when the scene has none.
    int MissionTarget();
    // Writes a label; a label that is not set is logged once and skipped.
    void SetLabel(engine::Ref<engine::Text>& label, const char* name, std::string text);
    // "taken/target" on the targets label.
    void ShowTargets();
    // The world counter of a won mission in the active scene.
    void CountWorldWin();
    // Shows the stored coin balance on `Cointext` and remembers what it shows.
    void RefreshCoins();

    std::set<std::string> missingLabels_;
    int shownCoins_ = 0;    // the balance `Cointext` shows
    int shownCharges_ = 0;  // the slow-motion charges `slomotext` shows
};

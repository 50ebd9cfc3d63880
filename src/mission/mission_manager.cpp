/*
 * Runs a mission from the first deer request to the results scene. Start copies the time limit and
 * target from MissionData and starts the spawn routine; the listener connected in Awake puts each
 * new deer in enemies, and EnemyGotShot takes it out and lowers targetHunt. The mission ends in
 * Gameover, either from Update when the clock runs out or from EnemyGotShot when no target is
 * left, and isGameOver keeps the second of these from ending it again. The result keys are written
 * before the delayed scene change.
 */
#include "mission/mission_manager.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "ads/ad_manager.h"
#include "game/catalogue.h"
#include "game/progress_keys.h"
#include "mission/enemy_movement_script.h"
#include "mission/mission_data.h"

using progress::Prefs;

namespace {

struct MissionManagerStatics {
    engine::Ref<MissionManager> instance;
    // The one listener of the world's spawn points that lists new deer with the controller.
    engine::Connection spawnListener;
};

MissionManagerStatics& Statics() { return engine::World::Current().Get<MissionManagerStatics>(); }

// "0" + minutes + separator + seconds, the parts truncated toward zero.
std::string ClockText(float seconds, bool padSeconds) {
    // Keeps the conversions to int defined whatever the clock holds.
    if (std::isnan(seconds)) seconds = 0;
    // The limit fits a 32-bit int and also catches infinities; NaN needs its own test above
    // because it fails both comparisons.
    constexpr float kLimit = 1e9f;
    if (seconds > kLimit) seconds = kLimit;
    if (seconds < -kLimit) seconds = -kLimit;
    // For 125.9 seconds this gives 2 minutes and a rest of 5, so the padded form reads "02:05" and
    // the other "02:5".
    const int minutes = static_cast<int>(seconds / 60);
    const int rest = static_cast<int>(seconds) % 60;
    // Written into a buffer: g++ 12 at -O3 takes the string concatenation for an overlapping copy
    // (a false -Wrestrict).
    char buf[32];
    char* const end = buf + sizeof buf;
    char* at = buf;
    *at++ = '0';
    // The error code can be ignored: after the clamp the minutes have at most eight digits and a
    // sign, so the whole text fits the buffer.
    at = std::to_chars(at, end, minutes).ptr;
    *at++ = ':';
    if (padSeconds && rest < 10) *at++ = '0';
    at = std::to_chars(at, end, rest).ptr;
    return std::string(buf, at);
}

// Shortest decimal text that reads back as the same float: 200 -> "200", 80.5 -> "80.5".
std::string Shortest(float value) {
    char buf[32];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
    return ec == std::errc() ? std::string(buf, end) : std::to_string(value);
}

}  // namespace

engine::Ref<MissionManager>& MissionManager::instance() { return Statics().instance; }

MissionManager* MissionManager::Instance() {
    engine::Ref<MissionManager>& remembered = instance();
    if (!remembered) remembered = engine::FindObjectOfType<MissionManager>();
    return remembered.get();
}

std::string MissionManager::RunningClockText(float seconds) { return ClockText(seconds, true); }

std::string MissionManager::FirstFrameClockText(float seconds) { return ClockText(seconds, false); }

void MissionManager::Awake() {
    engine::Connection& listener = Statics().spawnListener;
    // The connection belongs to the world, not to this component, so a later controller finds it
    // in place. A second listener would put each deer in the list twice.
    if (listener.connected()) return;
    // Captures nothing and looks the controller up for each deer, so the listener stays usable
    // after the controller that connected it is destroyed.
    listener = sniper::SpawnPoint::onSpawned().Connect([](engine::GameObject* deer) {
        if (MissionManager* controller = MissionManager::Instance())
            controller->enemies.emplace_back(deer);
        else
            engine::Log::Error("spawn point: no MissionManager in the scene, new deer not listed");
    });
}

void MissionManager::Start() {
    totalslowmotion();
    SetLabel(showheadshottext, "showheadshottext",
             std::to_string(Prefs::GetInt(keys::kCheckHeadShot, 0)));
    RefreshCoins();

    MissionData* data = MissionData::Instance();
    if (!data) {
        // Without the mission table there is no time limit or target: hold the clock.
        engine::Log::Error("MissionManager: no MissionData in the scene, the mission cannot start");
        gameOver = true;
        return;
    }
    missionTime = data->missionTime;
    engine::Log::Error("======== " + Shortest(missionTime));
    targetHunt = data->targetHunt;
    // Must run before gameOver is cleared below, or the scene setting that suppresses the spawning
    // would have no effect.
    SpawnEnemy();
    SetLabel(missionTimeText, "missionTimeText", FirstFrameClockText(missionTime));
    ShowTargets();
    SetLabel(missionNoText, "missionNoText", std::to_string(data->missionNum));
    gameOver = false;
}

void MissionManager::Update() {
    // Kills, purchases and rewarded videos all change the balance; the label follows it, and
    // the slow-motion label follows the stored charges in the same way.
    if (Prefs::GetInt(keys::kDeerTotalCoin, 0) != shownCoins_) RefreshCoins();
    if (Prefs::GetInt(keys::kSlowSpeed, 0) != shownCharges_) totalslowmotion();
    // Any time scale other than exactly 1 holds the clock, a slowed game as well as a paused one.
    if (gameOver || engine::Time::timeScale() != 1.0f) return;
    missionTime -= engine::Time::deltaTime();
    SetLabel(missionTimeText, "missionTimeText", RunningClockText(missionTime));
    // Gameover leaves gameOver unset, so the clock runs on below zero during the hand-off delay;
    // isGameOver keeps this line from firing again each frame.
    if (!isGameOver && missionTime <= 0) Gameover();
}

void MissionManager::SpawnEnemy() {
    if (gameOver) return;
    // Emptied first, so that a repeated call does not list a spawn point twice and make it more
    // likely to be picked.
    activeSpawners.clear();
    for (sniper::SpawnPoint* point : engine::FindObjectsOfType<sniper::SpawnPoint>())
        activeSpawners.emplace_back(point);
    StartCoroutine(spawnWithDelay(kMinSpawnDelay, kMaxSpawnDelay));
}

// The loop counts requests, not deer that appeared, so a request skipped for a vanished spawn
// point still uses up one. With a target of 3 it makes three requests, pauses after each and then
// ends. The limit is the mission's fixed target in MissionData, not this class's targetHunt, which
// falls with each kill.
engine::Routine MissionManager::spawnWithDelay(float minDelay, float maxDelay) {
    for (int i = 0;; ++i) {
        // Fetched anew in each round, because the object may have been destroyed during the pause.
        MissionData* data = MissionData::Instance();
        if (!data) {
            engine::Log::Error("MissionManager: no MissionData in the scene, spawning ends");
            co_return;
        }
        if (i >= data->targetHunt) co_return;
        if (activeSpawners.empty()) {
            engine::Log::Error("MissionManager: no active spawn point in the scene, no deer");
            co_return;
        }
        const int pick = engine::Random::Range(0, static_cast<int>(activeSpawners.size()));
        if (sniper::SpawnPoint* point = activeSpawners[static_cast<std::size_t>(pick)].get()) {
            point->allowSpawning = true;
            point->Spawn();
        } else {
            engine::Log::Error("MissionManager: spawn point " + std::to_string(pick) +
                               " no longer exists, request skipped");
        }
        co_await engine::WaitForSeconds(engine::Random::Range(minDelay, maxDelay));
    }
}

void MissionManager::EnemyGotShot(engine::GameObject* enemy, bool headShot) {
    targetHunt = progress::SaturatingAdd(targetHunt, -1);
    Prefs::AddInt(keys::kAllTotalHunt, 1);
    // kAllTotalHunt above rises with each kill; the two counters below rise only for a head shot,
    // and only while the last completed mission is below the next one.
    if (headShot &&
        Prefs::GetInt(keys::kLastMissionCompleted, 0) < Prefs::GetInt(keys::kNextMissionNum, 0)) {
        const int after = progress::SaturatingAdd(Prefs::GetInt(keys::kCheckHeadShot, 0), 1);
        Prefs::AddInt(keys::kDeerTotalHunt, 1);
        SetLabel(showheadshottext, "showheadshottext", std::to_string(after));
        Prefs::SetInt(keys::kCheckHeadShot, after);
    }
    // Entries of other deer that are already gone stay in the list as empty references, which is
    // why the slow-motion loop has to skip them.
    std::erase_if(enemies, [enemy](const engine::Ref<engine::GameObject>& entry) {
        return entry.get() == enemy;
    });
    ShowTargets();
    // Checked after the label has shown the last kill. Further deer may fall during the hand-off
    // delay, and isGameOver stops them from ending the mission a second time.
    if (!isGameOver && targetHunt <= 0) Gameover();
}

void MissionManager::counttotaluserachivement() { Prefs::AddInt(keys::kDeerTotalHunt, 1); }

void MissionManager::totalslowmotion() {
    shownCharges_ = Prefs::GetInt(keys::kSlowSpeed, 0);
    SetLabel(slomotext, "slomotext", std::to_string(shownCharges_));
}

void MissionManager::functionkanaamkyarakhon() {
    // The label shows the charges from before this use until the next frame's refresh.
    totalslowmotion();
    const int charges = Prefs::GetInt(keys::kSlowSpeed, 0);
    if (charges <= 0) return;
    // The charge is spent before the deer are looked at, so it is used up even when the list is
    // empty.
    Prefs::SetInt(keys::kSlowSpeed, charges - 1);
    const auto deer = enemies;  // a copy: the list must not change under the loop
    for (const auto& entry : deer) {
        engine::GameObject* one = entry.get();
        if (!one) continue;  // escaped or destroyed without being taken
        if (auto* behaviour = one->GetComponent<EnemyMovementScript>())
            behaviour->SlowDownEnemySpeed();
        else
            engine::Log::Error("MissionManager: deer " + one->Path() +
                               " has no EnemyMovementScript, not slowed");
    }
}

// Does not test isGameOver itself, so callers must do so first; a second run could count the world
// win again and would start another scene change.
void MissionManager::Gameover() {
    engine::Log::Error("++++++++kahan se gameover hoa hai ?");
    if (AdManager* ads = engine::FindObjectOfType<AdManager>())
        ads->show_interstitial();
    else
        engine::Log::Error("MissionManager: no ad controller in the scene, interstitial skipped");
    isGameOver = true;
    // The outcome rests on the open targets alone: running out of time with one left is a loss,
    // whatever was taken before.
    if (targetHunt <= 0) {
        Prefs::SetInt(keys::kDidUserWin, 1);
        // MissionData advances "NextMissionNum" only in its own Update, so the comparison in
        // CountWorldWin still sees the value from before this win.
        CountWorldWin();
        // Marks the mission completed, so the table moves "NextMissionNum" on.
        if (MissionData* data = MissionData::Instance()) data->isMissionCompleted = true;
    } else {
        Prefs::SetInt(keys::kDidUserWin, 0);
    }
    TotalTargetHunt();
    StartCoroutine(WaitToLoadLevel());
}

void MissionManager::CountWorldWin() {
    const game::World* world = game::WorldOfScene(engine::SceneManager::GetActiveScene().name);
    // A scene that belongs to no world has no counters to raise.
    if (!world) return;
    const std::string_view counter = world->wonKey, total = world->wonTotalKey;
    // Counts only missions beyond those already counted (so world 1 replays do not count).
    if (Prefs::GetInt(total, 0) < Prefs::GetInt(keys::kNextMissionNum, 0)) {
        // With a total of 4 and a next mission of 5 the win counts, and the total takes over the
        // new count; with a total of 5 it would not.
        Prefs::SetInt(total, Prefs::AddInt(counter, 1));
    }
}

void MissionManager::TotalTargetHunt() {
    const int target = MissionTarget();
    // With a target of 5 and 2 still open, 3 were taken, so 3 and -3 are stored. The subtraction
    // is done in 64 bits because targetHunt can be negative and the difference could overflow an
    // int.
    const std::int64_t taken = static_cast<std::int64_t>(target) - targetHunt;
    Prefs::SetInt(keys::kTotalTargetHunt, progress::SaturatingAdd(0, taken));
    Prefs::SetInt(keys::kMissionTargetHunt, progress::SaturatingAdd(0, -taken));
}

engine::Routine MissionManager::WaitToLoadLevel() {
    co_await engine::WaitForSeconds(kHandOffDelay);
    engine::SceneManager::LoadScene(game::kResultsScene);
}

int MissionManager::MissionTarget() {
    if (MissionData* data = MissionData::Instance()) return data->targetHunt;
    engine::Log::Error("MissionManager: no MissionData in the scene, target taken as 0");
    return 0;
}

void MissionManager::ShowTargets() {
    const int target = MissionTarget();
    const std::int64_t taken = static_cast<std::int64_t>(target) - targetHunt;
    // Kills beyond the target still count: a target of 5 with targetHunt at -1 reads "6/5". The
    // sign is dropped if more targets are open than the mission has.
    SetLabel(missionTargetsText, "missionTargetsText",
             std::to_string(taken < 0 ? -taken : taken) + "/" + std::to_string(target));
}

void MissionManager::RefreshCoins() {
    shownCoins_ = Prefs::GetInt(keys::kDeerTotalCoin, 0);
    SetLabel(Cointext, "Cointext", std::to_string(shownCoins_));
}

void MissionManager::SetLabel(engine::Ref<engine::Text>& label, const char* name,
                              std::string text) {
    if (!label) {
        // The insert succeeds only for a name not seen before, so the clock label, written each
        // frame, does not flood the log when it is missing.
        if (missingLabels_.insert(name).second)
            engine::Log::Error(std::string("MissionManager: label ") + name +
                               " is not set, not shown");
        return;
    }
    label->text = std::move(text);
}

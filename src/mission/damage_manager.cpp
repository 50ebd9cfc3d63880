#include "mission/damage_manager.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>

#include "mission/enemy_movement_script.h"
#include "mission/mission_manager.h"
#include "platform/engine/animation.h"
#include "platform/progress_store/prefs.h"
#include "platform/sniper_kit/score_keeper.h"

namespace {

// Puts `to` in the pose of `from`: the root first, then each child of `to` after the child of
// `from` with the same name, recursively.
void CopyPose(const engine::GameObject& from, engine::GameObject& to) {
    to.transform().SetPosition(from.transform().position());
    to.transform().SetRotation(from.transform().rotation());
    for (engine::GameObject* part : to.children()) {
        for (engine::GameObject* source : from.children()) {
            if (source->name == part->name) {
                CopyPose(*source, *part);
                break;
            }
        }
    }
}

// The dead body's fall starts from the pose the deer was in: the body's player takes the deer's
// playing clips as they stand (time, weight, speed), or the last clip the deer held, and fades
// from them into its own clip.
void CopyClips(engine::GameObject& from, engine::GameObject& to) {
    engine::Animation* source = from.GetComponent<engine::Animation>();
    engine::Animation* target = to.GetComponent<engine::Animation>();
    if (!source || !target || target->defaultClip.empty() || !target->HasClip(target->defaultClip))
        return;
    const std::string fall = target->defaultClip;
    target->Stop();
    bool copied = false;
    for (std::string_view name : DamageManager::kPoseClips) {
        if (name == fall || !source->HasClip(name) || !target->HasClip(name)) continue;
        const engine::AnimationState& s = (*source)[name];
        if (!s.enabled || !(s.weight > 0)) continue;
        engine::AnimationState& t = (*target)[name];
        t.enabled = true;
        t.weight = s.weight;
        t.time = s.time;
        t.speed = s.speed;
        copied = true;
    }
    const auto& history = source->History();
    if (!copied && !history.empty() && history.back() != fall && target->HasClip(history.back())) {
        // Nothing plays: the deer holds the end of its last one-shot clip (lying down, say).
        const engine::AnimationState& s = (*source)[history.back()];
        engine::AnimationState& t = (*target)[history.back()];
        t.enabled = true;
        t.weight = 1;
        t.time = s.loop ? s.time : (s.speed < 0 ? 0 : s.length);
        t.speed = 0;
    }
    target->CrossFade(fall, DamageManager::kFallBlend);
}

}  // namespace

void DamageManager::Start() { LookUp(); }

void DamageManager::LookUp() {
    if (!EMS) EMS = GetComponent<EnemyMovementScript>();
    if (!MM) MM = engine::FindObjectOfType<MissionManager>();
}

void DamageManager::Update() {
    if (hp <= 0 && gameObject().activeInHierarchy())
        Death(engine::Random::Range(0, static_cast<int>(deadbody.size())));
}

void DamageManager::ApplyDamage(int damage, int suffix, bool headShot, int _id) {
    if (hp < 1 || _id == id) return;
    // Kept within the int range whatever damage a gun is given.
    const std::int64_t left = static_cast<std::int64_t>(hp) - damage;
    hp = static_cast<int>(std::clamp<std::int64_t>(left, std::numeric_limits<int>::min(),
                                                   std::numeric_limits<int>::max()));
    id = _id;
    LookUp();
    if (hp > 0) {
        if (EMS)
            EMS->gothit();
        else
            engine::Log::Error("DamageManager " + gameObject().Path() +
                               ": no EnemyMovementScript, the wounded deer cannot run");
    } else {
        if (MM)
            MM->EnemyGotShot(&gameObject(), headShot);
        else
            engine::Log::Error("DamageManager " + gameObject().Path() +
                               ": no MissionManager, the kill is not counted");
        Death(suffix);
    }
    engine::Log::Debug(" === ++++++++++++ kithay hit hoi hai bullet==== " + std::to_string(hp));
}

void DamageManager::Death(int suffix) {
    engine::GameObject& deer = gameObject();
    const bool hasRagdoll = suffix >= 0 && suffix < static_cast<int>(deadbody.size()) &&
                            deadbody[static_cast<std::size_t>(suffix)].valid();
    if (hasRagdoll) {
        engine::GameObject* ragdoll =
            engine::Instantiate(deadbody[static_cast<std::size_t>(suffix)],
                                deer.transform().position(), deer.transform().rotation());
        if (ragdoll) {
            CopyPose(deer, *ragdoll);
            CopyClips(deer, *ragdoll);
            engine::Destroy(ragdoll, kRagdollLife);
        }
    } else {
        // Without a ragdoll the deer still has to go, or it would die again every frame.
        engine::Log::Error("DamageManager " + deer.Path() + ": no ragdoll at index " +
                           std::to_string(suffix));
    }
    engine::Destroy(&deer, kDeerLife);
    deer.SetActive(false);

    if (sniper::ScoreKeeper* keeper = sniper::ScoreKeeper::Find())
        keeper->AddScore(suffix == 2 ? progress::SaturatingAdd(0, std::int64_t{Score} * 5) : Score,
                         distancedamage);
}

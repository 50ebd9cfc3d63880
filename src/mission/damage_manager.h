#pragma once
// The damage receiver on a deer's root: takes the damage of each bullet once, wounds or kills
// the deer, reports a kill to the mission controller and swaps the deer for a ragdoll.
#include <array>
#include <string_view>
#include <vector>

#include "platform/engine/engine.h"

class EnemyMovementScript;
class MissionManager;

class DamageManager : public engine::Component {
public:
    int hp = 100;
    int id = 0;                              // identity of the last bullet that damaged this deer
    std::vector<engine::Template> deadbody;  // ragdoll templates
    int Score = 10;
    float distancedamage = 0;
    // Looked up at the first frame (or at the first hit, if that comes earlier).
    engine::Ref<EnemyMovementScript> EMS;
    engine::Ref<MissionManager> MM;

    // Seconds before the ragdoll and the deer are removed.
    static constexpr float kRagdollLife = 5;
    static constexpr float kDeerLife = 1;
    // The clips a ragdoll takes over from its deer, so that its fall starts from the deer's
    // pose, and the seconds its own clip fades in over them.
    static constexpr std::array<std::string_view, 5> kPoseClips = {"idle", "walk", "run", "lay",
                                                                   "up"};
    static constexpr float kFallBlend = 0.35f;

    void Start() override;
    // Serves kills made by other damage paths: a dead deer still shown gets its death step.
    void Update() override;

    // One bullet's damage; a bullet that already damaged this deer, or a dead deer, is ignored.
    void ApplyDamage(int damage, int suffix, bool headShot, int _id);
    // Ragdoll `suffix` takes the deer's place; the kit's score keeper gets the score.
    void Death(int suffix);

private:
    void LookUp();
};

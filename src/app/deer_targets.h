#pragma once
// The deer a player can aim at in a mission: which ones are still live, which is nearest to the
// player, and where their hit zones are. Shared by the scenario's `shoot` and the autoplay.
#include <string_view>

#include "mission/mission_manager.h"
#include "platform/engine/game_object.h"
#include "platform/engine/math.h"
#include "platform/engine/physics.h"
#include "platform/sniper_kit/gun_handler.h"

namespace app {

// A deer that can still be shot: it exists, is shown and is not on its way out.
bool LiveDeer(const engine::GameObject* deer);

// Where distances to the player are measured from: the object tagged "Player", else the gun
// handler's camera, else the gun handler itself.
engine::Vec3 PlayerPosition(sniper::GunHandler& guns);

// The index in `mission.enemies` of the live deer nearest to the player for which `wanted` is
// true (every live deer when it is empty), or -1 when there is none.
template <class Wanted>
int NearestLiveDeer(const MissionManager& mission, sniper::GunHandler& guns, Wanted wanted) {
    const engine::Vec3 from = PlayerPosition(guns);
    int best = -1;
    float bestDistance = 0;
    for (std::size_t i = 0; i < mission.enemies.size(); ++i) {
        engine::GameObject* deer = mission.enemies[i].get();
        if (!LiveDeer(deer) || !wanted(*deer)) continue;
        const float d = engine::Vec3::Distance(from, deer->transform().position());
        if (best < 0 || d < bestDistance) {
            best = static_cast<int>(i);
            bestDistance = d;
        }
    }
    return best;
}
int NearestLiveDeer(const MissionManager& mission, sniper::GunHandler& guns);

// The collider of the first object in `deer`'s tree that carries `tag` ("hit_head", "hit_body")
// and a collider, or nullptr.
engine::Collider* DeerZone(engine::GameObject& deer, std::string_view tag);

}  // namespace app

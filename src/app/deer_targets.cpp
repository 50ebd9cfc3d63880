/*
 * Answers which deer still count as targets, where distances to the player start and which
 * collider stands for a hit zone.
 */
#include "app/deer_targets.h"

#include <vector>

#include "platform/engine/engine.h"

namespace app {

using engine::GameObject;

bool LiveDeer(const GameObject* deer) {
    return deer && deer->activeInHierarchy() && !deer->destroying() && !deer->destroyQueued();
}

engine::Vec3 PlayerPosition(sniper::GunHandler& guns) {
    if (GameObject* player = engine::FindWithTag("Player")) return player->transform().position();
    if (guns.camera) return guns.camera->transform().position();
    return guns.transform().position();
}

int NearestLiveDeer(const MissionManager& mission, sniper::GunHandler& guns) {
    return NearestLiveDeer(mission, guns, [](const GameObject&) { return true; });
}

engine::Collider* DeerZone(GameObject& deer, std::string_view tag) {
    // Depth-first walk on an explicit stack: the last child pushed is visited before its earlier
    // siblings, so its branch wins when several match.
    std::vector<GameObject*> open{&deer};
    while (!open.empty()) {
        GameObject* at = open.back();
        open.pop_back();
        if (at->CompareTag(tag)) {
            // A tagged object without a collider does not end the search.
            if (auto* collider = at->GetComponent<engine::Collider>()) return collider;
        }
        for (GameObject* child : at->children()) open.push_back(child);
    }
    return nullptr;
}

}  // namespace app

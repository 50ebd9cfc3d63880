#pragma once
// How scene builders tell the navigation mesh where deer can walk. The ground that deer walk on
// carries a NavMeshSurface (WalkableGround, on the terrain's object); everything standing that a
// deer must walk round carries a NavMeshObstacle: rocks and buildings an upright box
// (MarkObstacle), tree trunks an upright cylinder (MarkTrunk). Foliage (crowns, bushes, grass;
// tagged "Foliage") is never marked: deer walk through it.
#include "platform/engine/game_object.h"
#include "platform/engine/math.h"
#include "platform/engine/nav_mesh.h"

namespace scenes {

// The navigation mesh on a terrain's object, sized for the deer.
engine::NavMeshSurface* WalkableGround(engine::GameObject* terrainObject);
// An upright box of `size` around `center`, both in the object's local space (metres before its
// scale).
engine::NavMeshObstacle* MarkObstacle(engine::GameObject* object, engine::Vec3 size,
                                      engine::Vec3 center = {});
// An upright cylinder standing on the object's origin, `radius` and `height` in its local space.
engine::NavMeshObstacle* MarkTrunk(engine::GameObject* object, float radius, float height);

}  // namespace scenes

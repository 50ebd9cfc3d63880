#include "scenes/walk_obstacles.h"

namespace scenes {

engine::NavMeshSurface* WalkableGround(engine::GameObject* terrainObject) {
    // The surface's defaults fit a deer (half a metre clear of obstacles, 1.8 m of headroom,
    // 0.4 m steps, slopes up to 40 degrees).
    return terrainObject->AddComponent<engine::NavMeshSurface>();
}

engine::NavMeshObstacle* MarkObstacle(engine::GameObject* object, engine::Vec3 size,
                                      engine::Vec3 center) {
    auto* obstacle = object->AddComponent<engine::NavMeshObstacle>();
    obstacle->shape = engine::NavMeshObstacle::Shape::Box;
    obstacle->size = size;
    obstacle->center = center;
    return obstacle;
}

engine::NavMeshObstacle* MarkTrunk(engine::GameObject* object, float radius, float height) {
    auto* obstacle = object->AddComponent<engine::NavMeshObstacle>();
    obstacle->shape = engine::NavMeshObstacle::Shape::Capsule;
    obstacle->radius = radius;
    obstacle->height = height;
    obstacle->center = {0, height / 2, 0};
    return obstacle;
}

}  // namespace scenes

#pragma once
// Navigation meshes: the walkable ground of a scene, built with Recast and searched with Detour.
//
// A scene that has walkers puts a NavMeshSurface on its terrain (or, for a flat mesh, on any
// object) and a NavMeshObstacle on everything that stands in their way: rocks, tree trunks,
// buildings. Foliage (objects tagged "Foliage") never blocks, even when it carries an obstacle.
//
// The surface builds its mesh once, on its first frame (after the first-frame steps, so that
// scenery planted then counts) or at the first path asked of it before that. The ground is the
// terrain's height field read through its height cache; ground steeper than `agentSlope`, steps
// higher than `agentClimb`, places with less headroom than `agentHeight` under an obstacle, and
// everything closer than `agentRadius` to an obstacle or to the ground's edge are left out. The
// mesh is cut into square tiles; an obstacle shown, hidden or destroyed after the build rebuilds
// only the tiles under it, on the surface's next frame.
//
// Each frame the surface also moves the NavMeshAgents standing on it, all together: along their
// paths, steering round one another and never left inside one another (see nav_agent.h).
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/engine/game_object.h"
#include "platform/engine/math.h"
#include "platform/engine/ref.h"

namespace engine {

class NavMeshAgent;
class Terrain;

// A path on a navigation mesh: its corners from the start to the end, all on the mesh.
struct NavMeshPath {
    enum class Status {
        Complete,  // ends at the goal (or at the nearest point of the mesh to a goal off it)
        Partial,   // ends short: the search limit was reached before the goal
        Invalid,   // no path: a point far from the mesh, or a goal that cannot be reached
    };
    Status status = Status::Invalid;
    std::vector<Vec3> corners;

    // Length on x/z from the first corner to the last, metres.
    float length() const;
};

// Something that stands in walkers' way. Its footprint is an upright box (`center` and `size`)
// or an upright cylinder (`center`, `radius`, `height`) in the object's local space; it follows
// the object's position, scale and turn about y. It is read where it stands when the tiles
// under it are built.
class NavMeshObstacle : public Component {
public:
    enum class Shape { Box, Capsule };

    NavMeshObstacle();
    ~NavMeshObstacle() override;

    Shape shape = Shape::Box;
    Vec3 center;
    Vec3 size = Vec3::one();  // box, metres before scaling
    float radius = 0.5f;      // cylinder, metres before scaling (by the larger of x and z)
    float height = 2;         // cylinder, metres before scaling

    // True when it counts now: alive, enabled, on a shown object that is not tagged "Foliage".
    bool blocking() const;

    // Where it stands on x/z (convex, counter-clockwise from above) and from which height to
    // which, in world space.
    struct Footprint {
        std::vector<Vec3> outline;
        float bottom = 0;
        float top = 0;
        Vec3 min, max;  // box around it
    };
    Footprint footprint() const;

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class NavMeshSurface;
    // Tells the surfaces built so far that the tiles under it must be built again.
    void Changed();
    bool built_ = false;  // some surface has built it in
    Vec3 builtMin_, builtMax_;
};

class NavMeshSurface : public Component {
public:
    NavMeshSurface();
    ~NavMeshSurface() override;

    // The walker the mesh is made for, in metres (the slope in degrees). The defaults fit a
    // deer: it keeps half a metre from what stands in its way, needs 1.8 m of headroom, climbs
    // steps of 0.4 m and walks slopes up to 40 degrees.
    float agentRadius = 0.5f;
    float agentHeight = 1.8f;
    float agentClimb = 0.4f;
    float agentSlope = 40;
    // The grid the mesh is built on: cell width on x/z and cell height, metres. On grounds wider
    // than kMaxCells cells the cells grow to keep the build bounded. Obstacles are widened by
    // half a cell, so that none slips between cell centres.
    float cellSize = 0.5f;
    float cellHeight = 0.1f;
    // Without a Terrain on this object: the flat mesh's extent on x/z, centred on the object at
    // its height.
    Vec3 size{100, 0, 100};

    static constexpr int kTileCells = 128;     // tile side in cells
    static constexpr int kMaxCells = 2048;     // cells along the longer side at most
    static constexpr int kMaxPathPolys = 512;  // polygons of one path search at most
    static constexpr int kSearchNodes = 4096;  // nodes of one path search at most

    // Builds the mesh now if it has not been built; false (logged) when it cannot be.
    bool Build();
    bool built() const;
    // Whether the mesh has any walkable ground (false before the build).
    bool hasMesh() const;
    int tileCount() const;
    int polygonCount() const;
    // The cell width the mesh was built with (cellSize, or more on a large ground).
    float builtCellSize() const;

    // The path from `from` to `to`, each taken to the nearest point of the mesh (within a few
    // metres for the start and kGoalReach for the goal). Builds the mesh first if need be.
    NavMeshPath CalculatePath(Vec3 from, Vec3 to);
    // The nearest point of the mesh to `point`, at most `maxDistance` away on x/z.
    bool SamplePosition(Vec3 point, float maxDistance, Vec3& onMesh);
    // Whether an agent's centre may stand at (x, z): on the mesh's ground, clear of obstacles by
    // the agent radius. False off the mesh and before the build.
    bool Walkable(float x, float z) const;
    // The ground height under (x, z): the terrain's, or this object's height on a flat mesh.
    float GroundHeight(float x, float z) const;
    // The shown Terrain on this object that the mesh is built on, if any.
    Terrain* terrain() const;
    // Whether (x, z) lies on this surface's ground (its terrain's footprint, or its flat extent).
    bool Covers(float x, float z) const;

    // Agents standing on this surface, in the order they joined it.
    std::size_t agentCount() const;

    // The first shown surface (in creation order) whose ground holds `point` on x/z.
    static NavMeshSurface* At(Vec3 point);

    // How far from a goal the mesh is searched for the nearest point, metres on x/z.
    static constexpr float kGoalReach = 32;

    void Awake() override;
    // Builds on the first frame, rebuilds the tiles obstacles changed, then moves the agents.
    void Update() override;

    // The mesh and the agents' step (nav_mesh_impl.h), for the engine's own files.
    struct Impl;

private:
    friend class NavMeshAgent;
    friend class NavMeshObstacle;

    // The footprints of every obstacle that counts now, each marked as built in.
    static std::vector<NavMeshObstacle::Footprint> BlockingFootprints();

    void Join(NavMeshAgent* agent);
    void Leave(NavMeshAgent* agent);
    void ObstacleChanged(Vec3 min, Vec3 max);
    // Plans `agent`'s path to its target; false (path cleared) when there is none.
    bool Plan(NavMeshAgent& agent);
    void StepAgents(float dt);

    std::unique_ptr<Impl> impl_;
};

}  // namespace engine

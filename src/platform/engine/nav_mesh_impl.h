#pragma once
// Internal state of a NavMeshSurface, shared by nav_mesh.cpp (building and queries) and
// nav_crowd.cpp (moving the agents). Not for game code.
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <cstdint>
#include <vector>

#include "platform/engine/nav_mesh.h"

namespace engine {

struct NavMeshSurface::Impl {
    Impl();
    ~Impl();
    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;

    // The mesh.
    bool built = false;
    bool hasMesh = false;
    dtNavMesh* mesh = nullptr;
    dtNavMeshQuery* query = nullptr;
    dtQueryFilter filter;
    float origin[3] = {0, 0, 0};  // the grid's low corner; y is below the lowest ground
    float cell = 0.3f;            // cell width on x/z actually used
    float cellHeight = 0.1f;
    int cellsX = 0, cellsZ = 0;  // the whole grid
    int tilesX = 0, tilesZ = 0;
    float groundLow = 0, groundHigh = 0;                            // heights of the ground
    float groundFrom[2] = {0, 0}, groundTo[2] = {0, 0};             // its footprint on x/z
    int walkableHeight = 0, walkableClimb = 0, walkableRadius = 0;  // in cells
    int polygons = 0;
    // One byte a cell: 1 where an agent's centre may stand.
    std::vector<std::uint8_t> walkable;
    // Tiles to build again on the next frame.
    std::vector<std::uint8_t> dirty;
    bool anyDirty = false;
    // Grows whenever tiles are rebuilt; agents plan again when theirs is older.
    std::uint64_t version = 1;

    // Search buffers, reused by every path.
    std::vector<dtPolyRef> polys;
    std::vector<float> straight;
    std::vector<unsigned char> straightFlags;
    std::vector<dtPolyRef> straightRefs;

    // The agents on this surface in the order they joined; a null where one left, until the
    // next step closes the gaps.
    std::vector<NavMeshAgent*> agents;
    bool gaps = false;

    // Each agent's place in the step, beside `agents` (kept from step to step: where each
    // stood and went last, which the next step's grid and look-ahead use).
    struct Mover {
        NavMeshAgent* agent = nullptr;
        float x = 0, z = 0;            // where it is now in the step (or ended the last)
        float startX = 0, startZ = 0;  // where it began this step
        float vx = 0, vz = 0;          // how it walked in the last step it was moved in
        float radius = 0;
        bool active = false;   // took part in the last (or this) step
        bool placed = false;   // moved by something else since the last step
        bool touched = false;  // moved or pushed in this step
        bool walked = false;   // moved along its path in this step
        bool alone = false;    // its steering found no other agent within reach
        // No other agent stood within (freeUntil - slackSum) of it, as long as no agent has
        // come from elsewhere since it looked (appearances is still seenAppearances).
        float freeUntil = -1;
        std::uint64_t seenAppearances = 0;
    };
    std::vector<Mover> movers;
    // A hash grid of the movers' cells at the start of the step: chains of mover indices.
    std::vector<int> heads;
    std::vector<int> nextInCell;
    std::vector<std::uint64_t> cellOf;
    float gridCell = 4;
    float widest = 0;    // the largest radius among the movers
    float farthest = 0;  // the longest way any mover went in this step, pushes included
    float slack = 0;     // the longest way any mover may walk in this step
    float fastest = 0;   // the top speed any agent walked at in the last step
    float slackSum = 0;  // twice every step's slack so far: how much nearer two agents came
    std::uint64_t appearances = 0;  // agents put somewhere or shown again, so far
    std::vector<int> pushed;        // every agent pushed in this step
    // Separation passes: the movers to look round, those pushed, and which pass listed each.
    std::vector<int> work;
    std::vector<int> pushedNow;
    std::vector<int> inPass;
    // The agents the running one touches or is about to.
    std::vector<int> contacts;
};

}  // namespace engine

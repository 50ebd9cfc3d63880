#pragma once
// Navigation agents for characters such as the deer.
//
// An agent standing on a navigation mesh (a NavMeshSurface, see nav_mesh.h) plans its path with
// Detour when given a destination and walks it corner to corner; the surface moves all its
// agents together each frame, so that they steer round one another and never stay inside one
// another (their discs of `radius` are pushed apart). A destination off the mesh is taken to the
// nearest point of the mesh; one that cannot be reached leaves the agent standing, with a log
// line. Where no surface holds it the agent walks in a straight line on x/z, as on open ground.
//
// Either way it keeps to the ground: its height becomes that of the shown terrain under it,
// read through the terrain's height cache (without a terrain its height is kept). Every move uses
// the frame's scaled step. Its speed rises towards `speed` at `acceleration` and drops to a lower
// `speed` at once (slow motion takes effect on the next step). With `updateRotation` it turns
// about y only, towards where it goes, at most `angularSpeed` degrees a second.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/engine/game_object.h"
#include "platform/engine/math.h"
#include "platform/engine/ref.h"

namespace engine {

class NavMeshSurface;
class Terrain;

class NavMeshAgent : public Component {
public:
    ~NavMeshAgent() override;

    float speed = 3.5f;          // top speed, metres per second
    float angularSpeed = 120;    // degrees per second
    float acceleration = 8;      // metres per second per second; 0 or infinite: at once
    float stoppingDistance = 0;  // holds this far (along the path) from the destination
    float radius = 0.5f;         // metres: other agents keep out of this disc
    float height = 2;            // metres
    // A stopped agent keeps its path but does not move. SetDestination leaves this flag alone.
    bool isStopped = false;
    bool updateRotation = true;

    // Where the agent is going (on the mesh: the path's end); its own position until a
    // destination is set, and again once a destination could not be reached.
    Vec3 destination() const;
    // Plans a path to `target`. False (and the old path kept) when the point is not finite;
    // false and standing where it is, with a log line, when it cannot be reached.
    bool SetDestination(Vec3 target);
    void Stop() { isStopped = true; }
    void Resume() { isStopped = false; }
    // Forgets the destination; the agent stands where it is.
    void ResetPath();

    // A destination is set and has not been reached. An agent holding at its stopping distance
    // keeps its path, so that it walks on if the destination moves away.
    bool hasPath() const { return hasPath_; }
    // Never computing: paths are planned at once when the destination is set.
    bool pathPending() const { return false; }
    // Distance on x/z along the path to the destination; 0 without a path.
    float remainingDistance() const;
    // Movement on x/z of the last step, in metres per second.
    Vec3 velocity() const { return velocity_; }
    // The corners still ahead: the agent's position, then each corner to the destination.
    // Empty without a path.
    std::vector<Vec3> pathCorners() const;
    // Puts the agent at `position` (on the ground) at once and forgets its path.
    void Warp(Vec3 position);
    // The surface this agent walks on, if any.
    NavMeshSurface* navSurface() const { return surface_.get(); }

    void Update() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    friend class NavMeshSurface;

    // Joins the surface under the agent, if there is one and it has not joined one yet.
    NavMeshSurface* Surface();
    void Leave();
    // The straight-line walk of an agent with no surface under it.
    void WalkStraight(float dt);
    // The speed for this step: `speed` (checked), reached at `acceleration` from the last one.
    float StepSpeed(float dt);
    // Turns towards the unit direction (x, z) on the ground.
    void TurnTowards(float x, float z, float dt);
    // `p` put on the ground when a terrain lies under it; the terrain is remembered.
    Vec3 OnGround(Vec3 p);
    void LogUnreachable(Vec3 target, const std::string& why);

    // The destination and the path to it.
    Vec3 target_;                  // what was asked for
    Vec3 destination_;             // where the path ends
    bool destinationSet_ = false;  // destination() reads the position until then
    bool hasPath_ = false;
    bool partial_ = false;           // the path ends short of the goal: plan again at its end
    Vec3 partialEnd_;                // where that path ended
    std::vector<Vec3> corners_;      // on a surface: the path's corners, the first its start
    std::vector<float> tail_;        // length on x/z from each corner to the last
    std::size_t next_ = 0;           // the corner walked towards
    std::uint64_t meshVersion_ = 0;  // the surface's tiles the path was planned on
    float stuck_ = 0;                // seconds without getting nearer the next corner
    float bestToCorner_ = 0;         // the nearest it came to that corner

    // Motion.
    Vec3 velocity_;
    float currentSpeed_ = 0;
    Vec3 placed_;  // the position this agent last gave its transform; another means it was moved
    bool placedKnown_ = false;
    // Heading on x/z (a unit vector), kept from the rotation this agent last gave its transform.
    float headX_ = 0, headZ_ = 1;
    Quat turned_;
    bool headingKnown_ = false;
    float turnStepFor_ = -1;  // the most turn of one step (degrees) that turnCos_/turnSin_ hold
    float turnCos_ = 1, turnSin_ = 0;

    bool warnedSpeed_ = false;  // a bad speed was reported once
    bool warnedAcceleration_ = false;
    Ref<NavMeshSurface> surface_;
    bool joined_ = false;
    Ref<Terrain> ground_;  // the terrain walked on last
};

}  // namespace engine

#pragma once
// Navigation agents for characters such as the deer.
//
// There is no navigation mesh: an agent walks in a straight line on the x/z plane towards its
// destination, which is all the open hunting grounds need. While walking it keeps to the ground:
// its height becomes that of the shown terrain under it (it stays with the terrain it walked on
// last while that one is shown and under it); without a terrain its height is kept. With
// `updateRotation` it turns about y towards where it goes, at most `angularSpeed` degrees a
// second. Speed changes at once: `acceleration` is not used.
#include "platform/engine/game_object.h"
#include "platform/engine/math.h"
#include "platform/engine/ref.h"

namespace engine {

class Terrain;

class NavMeshAgent : public Component {
public:
    float speed = 3.5f;          // metres per second
    float angularSpeed = 120;    // degrees per second
    float acceleration = 8;      // unused: speed changes at once
    float stoppingDistance = 0;  // holds this far from the destination
    // A stopped agent keeps its path but does not move. SetDestination leaves this flag alone.
    bool isStopped = false;
    bool updateRotation = true;

    // Where the agent is going; its own position until a destination is set.
    Vec3 destination() const;
    // Sets the point to walk to. False (and the old path kept) when the point is not finite.
    bool SetDestination(Vec3 target);
    void Stop() { isStopped = true; }
    void Resume() { isStopped = false; }
    // Forgets the destination; the agent stands where it is.
    void ResetPath();

    // A destination is set and has not been reached. An agent holding at its stopping distance
    // keeps its path, so that it walks on if the destination moves away.
    bool hasPath() const { return hasPath_; }
    // Never computing: paths are straight lines.
    bool pathPending() const { return false; }
    // Distance on x/z to the destination; 0 without a path.
    float remainingDistance() const;
    // Movement on x/z of the last step, in metres per second.
    Vec3 velocity() const { return velocity_; }
    // Puts the agent at `position` (on the ground) at once and forgets its path.
    void Warp(Vec3 position);

    void Update() override;
    void OnDisable() override { velocity_ = {}; }

private:
    void TurnTowards(Vec3 direction, float dt);
    // `p` put on the ground when a terrain lies under it; the terrain is remembered.
    Vec3 OnGround(Vec3 p);

    Vec3 destination_;
    bool destinationSet_ = false;  // destination() reads the position until then
    bool hasPath_ = false;
    bool warnedSpeed_ = false;  // a bad speed was reported once
    Vec3 velocity_;
    Ref<Terrain> ground_;  // the terrain walked on last
};

}  // namespace engine

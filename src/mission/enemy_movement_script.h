#pragma once
// A deer's whole behaviour: it wanders between waypoints, rests and lies down between walks, and,
// once wounded, runs for an escape point. Slow motion slows it for 20 seconds.
#include <string>
#include <vector>

#include "platform/engine/animation.h"
#include "platform/engine/audio.h"
#include "platform/engine/engine.h"
#include "platform/engine/nav_agent.h"

enum class EnemyState : int { idle = 0, walk = 1, running = 2 };

// Names kept on purpose, spelt as the scenes and scenarios know them: `HitBoady`,
// `DeerRuningMusic`, `slowswalkpeed`.
class EnemyMovementScript : public engine::Component {
public:
    // Seconds of scaled game time one slow-down lasts.
    static constexpr float kSlowMotionSeconds = 20;

    // Looked up when the deer is created.
    engine::Ref<engine::NavMeshAgent> agent;
    engine::Ref<engine::Animation> animationComponent;
    std::vector<engine::Ref<engine::GameObject>> enemydestination;  // objects tagged "Destination"
    engine::Ref<engine::GameObject> player;                         // the object tagged "Player"
    // Looked up on the first frame.
    std::vector<engine::Ref<engine::GameObject>> endPoint;  // objects tagged "EndPoint"
    engine::Ref<engine::AudioSource> audioSource;

    // Template settings: clip names on the animation player.
    std::string walk = "walk";
    std::string idle = "idle";
    std::string run = "run";
    std::string lay = "lay";
    std::string up = "up";
    // Kind names; they choose the walk clip's speed factor.
    std::string Deer1, Deer2, Deer3, Deer4;
    // Take the animation player from the first child object.
    bool allosaurus = false;
    float normalSpeed = 0;
    float runningSpeed = 0;
    engine::ClipRef DeerEscapeMusic, DeerDeath, HitBoady, Bark;
    // Arrival radius of an alerted deer.
    float distance = 2;

    // Behaviour state.
    EnemyState enemyState = EnemyState::idle;
    int currentDestination = 0;
    int obstaclesCount = 0;  // walks since the deer last lay down
    bool reachedDestination = false;
    bool isAlerted = false;
    bool isSlowmo = false;  // while set, the per-frame speed refresh is skipped

    void Awake() override;
    void Start() override;
    void Update() override;

    // A hit that left the deer alive: it cries out and runs two seconds later.
    void gothit();
    // Starts the escape run.
    void nowEscape();
    void DeerRuningMusic();
    void DeerDeathSound();
    // Slows the deer for 20 seconds.
    void SlowDownEnemySpeed();
    // Ends the slow-down after 20 seconds.
    engine::Routine slowswalkpeed();
    // One rest between walks: waits, maybe lies down and gets up, then starts the next walk.
    engine::Routine Wander();

    // Walk clip speed factor of this deer's kind; false when the kind matches none.
    bool KindFactor(float& factor) const;

private:
    // Picks a random point of `points`, stores its index and sends the agent there; an empty list
    // is logged and nothing changes.
    void GoToRandom(const std::vector<engine::Ref<engine::GameObject>>& points, const char* what);
    void CrossFadeTo(const std::string& clip);
    float ClipLength(const std::string& clip);
    void ScaleClipSpeed(const std::string& clip, float factor);
    void PlayOnce(const engine::ClipRef& clip, const char* what);
    bool HasAnimation(const char* what);
};

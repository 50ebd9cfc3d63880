/*
 * Drives a deer through a loop: Update sees the agent arrive and starts Wander, which rests, picks
 * the next waypoint and clears reachedDestination so that Update can see the next arrival. A hit
 * breaks the loop through gothit and then nowEscape, which ends the waiting routines and sends the
 * deer running. The state enum set along the way selects the agent's speed each frame, except
 * during slow motion.
 */
#include "mission/enemy_movement_script.h"

namespace {

// Keeps the objects as references rather than raw pointers, so GoToRandom can notice a point that
// was destroyed after the lists were filled.
std::vector<engine::Ref<engine::GameObject>> Tagged(std::string_view tag) {
    std::vector<engine::Ref<engine::GameObject>> out;
    for (engine::GameObject* g : engine::FindGameObjectsWithTag(tag)) out.emplace_back(g);
    return out;
}

}  // namespace

void EnemyMovementScript::Awake() {
    player = engine::FindWithTag("Player");
    if (allosaurus) {
        engine::GameObject* child =
            gameObject().childCount() > 0 ? gameObject().GetChild(0) : nullptr;
        animationComponent = child ? child->GetComponent<engine::Animation>() : nullptr;
    } else {
        animationComponent = GetComponent<engine::Animation>();
    }
    agent = GetComponent<engine::NavMeshAgent>();
    enemydestination = Tagged("Destination");
    if (!agent)
        engine::Log::Error("EnemyMovementScript " + gameObject().Path() + ": no NavMeshAgent");
}

void EnemyMovementScript::Start() {
    endPoint = Tagged("EndPoint");
    audioSource = GetComponent<engine::AudioSource>();
    StartCoroutine(Wander());
}

void EnemyMovementScript::Update() {
    const engine::Vec3 here = transform().position();
    // Coming within 1 unit of the player alerts the deer, and nothing in this class clears the
    // flag again.
    if (!isAlerted) {
        const engine::GameObject* target = player.get();
        if (target && engine::Vec3::Distance(here, target->transform().position()) <= 1)
            isAlerted = true;
    }
    // Nothing below can destroy the agent (the wander routine first waits), so one look-up
    // serves the whole step.
    engine::NavMeshAgent* navigator = agent.get();
    if (navigator) {
        // The alerted case is tested first with its own radius: at 1.5 units and the default
        // distance of 2, an alerted deer stops, while a calm one walks on until it is within 1.
        const float toDestination = engine::Vec3::Distance(here, navigator->destination());
        if (isAlerted && !reachedDestination && toDestination <= distance) {
            // An alerted deer only stops; it keeps its clip and state and starts no new walk.
            reachedDestination = true;
            navigator->Stop();
        } else if (!reachedDestination && toDestination <= 1) {
            // Latches the arrival; without it each further frame within reach would start another
            // Wander.
            reachedDestination = true;
            navigator->Stop();
            CrossFadeTo(idle);
            enemyState = EnemyState::idle;
            StartCoroutine(Wander());
        }
        if (!isSlowmo) {
            // This refresh also brings the agent back to full speed after a slow-down: a running
            // speed of 8 is cut to 2, and returns to 8 in the first Update after isSlowmo is
            // cleared.
            navigator->speed = enemyState == EnemyState::running ? runningSpeed
                               : enemyState == EnemyState::walk  ? normalSpeed
                                                                 : 0.0f;
        }
    }
}

// The first match wins, in the order Deer2, Deer1, Deer3, Deer4: a deer with both "Stag" and
// "Deer_BareHorn" gets 1.5, not 2. Without a match, factor is left as the caller set it.
bool EnemyMovementScript::KindFactor(float& factor) const {
    if (Deer2 == "Stag") {
        factor = 1.5f;
    } else if (Deer1 == "Deer_World") {
        factor = 1;
    } else if (Deer3 == "Deer_male_prefab") {
        factor = 1.1f;
    } else if (Deer4 == "Deer_BareHorn") {
        factor = 2;
    } else {
        return false;
    }
    return true;
}

engine::Routine EnemyMovementScript::Wander() {
    co_await engine::WaitForSeconds(3);
    // The count starts at 0 and two walks bring it to 2, so the third rest is the first to lie
    // down. The walk after getting up already counts as 1, so from then on every second rest lies
    // down.
    if (obstaclesCount >= 2) {
        CrossFadeTo(lay);
        // Without an animation player the length is 0, so the routine still waits 2 seconds here
        // and goes on.
        co_await engine::WaitForSeconds(ClipLength(lay) + 2);
        CrossFadeTo(up);
        co_await engine::WaitForSeconds(ClipLength(up) + 1);
        // Getting up: the walk clip keeps its speed on this path.
        GoToRandom(enemydestination, "waypoint");
        CrossFadeTo(walk);
        reachedDestination = false;
        enemyState = EnemyState::walk;
        obstaclesCount = 1;
        co_return;
    }
    float factor = 1;
    if (!KindFactor(factor)) co_return;  // a deer of no known kind stays put
    GoToRandom(enemydestination, "waypoint");
    // The speed stays on the animation player, so the factor compounds from walk to walk.
    ScaleClipSpeed(walk, factor);
    CrossFadeTo(walk);
    enemyState = EnemyState::walk;
    // No wait separates the new destination from this reset; clearing the latch before a wait
    // would let Update take the old waypoint for a new arrival.
    reachedDestination = false;
    ++obstaclesCount;
}

void EnemyMovementScript::gothit() {
    isAlerted = true;
    PlayOnce(HitBoady, "HitBoady");
    PlayOnce(Bark, "Bark");
    Invoke(&EnemyMovementScript::nowEscape, 2, "nowEscape");
}

// The routines must end before the run is set up: a Wander still waiting would wake during the
// escape and turn the deer back to a walk towards a waypoint.
void EnemyMovementScript::nowEscape() {
    engine::Log::Debug("Now should Esapaed ");
    Invoke(&EnemyMovementScript::DeerRuningMusic, 2, "DeerRuningMusic");
    // Ends the wander routines and a slow-motion restore alike.
    StopAllCoroutines();
    GoToRandom(endPoint, "escape point");
    CrossFadeTo(run);
    enemyState = EnemyState::running;
    reachedDestination = false;
}

void EnemyMovementScript::DeerRuningMusic() { PlayOnce(DeerEscapeMusic, "DeerEscapeMusic"); }

void EnemyMovementScript::DeerDeathSound() { PlayOnce(DeerDeath, "DeerDeath"); }

void EnemyMovementScript::SlowDownEnemySpeed() {
    isSlowmo = true;
    if (agent) agent->speed *= 0.25f;
    ScaleClipSpeed(walk, 0.4f);
    ScaleClipSpeed(run, 0.4f);
    StartCoroutine(slowswalkpeed());
}

engine::Routine EnemyMovementScript::slowswalkpeed() {
    co_await engine::WaitForSeconds(kSlowMotionSeconds);
    // Only the clips are restored by hand; clearing the flag lets Update set the agent's speed.
    isSlowmo = false;
    ScaleClipSpeed(walk, 2.5f);
    ScaleClipSpeed(run, 2.5f);
}

void EnemyMovementScript::GoToRandom(const std::vector<engine::Ref<engine::GameObject>>& points,
                                     const char* what) {
    if (points.empty()) {
        engine::Log::Error("EnemyMovementScript " + gameObject().Path() + ": no " + what +
                           " to go to");
        return;
    }
    const int index = engine::Random::Range(0, static_cast<int>(points.size()));
    currentDestination = index;
    const engine::GameObject* target = points[static_cast<std::size_t>(index)].get();
    if (!target) {
        engine::Log::Error("EnemyMovementScript " + gameObject().Path() + ": " + what + " " +
                           std::to_string(index) + " no longer exists");
        return;
    }
    if (!agent) return;
    agent->SetDestination(target->transform().position());
    // Needed because Update stopped the agent when it arrived at the previous point.
    agent->Resume();
}

bool EnemyMovementScript::HasAnimation(const char* what) {
    if (animationComponent) return true;
    engine::Log::Error("EnemyMovementScript " + gameObject().Path() + ": no animation player for " +
                       what);
    return false;
}

void EnemyMovementScript::CrossFadeTo(const std::string& clip) {
    if (HasAnimation(clip.c_str())) animationComponent->CrossFade(clip);
}

float EnemyMovementScript::ClipLength(const std::string& clip) {
    return HasAnimation(clip.c_str()) ? (*animationComponent)[clip].length : 0.0f;
}

void EnemyMovementScript::ScaleClipSpeed(const std::string& clip, float factor) {
    if (HasAnimation(clip.c_str())) (*animationComponent)[clip].speed *= factor;
}

// The source is looked up again here, so a sound requested before Start has run can still play.
void EnemyMovementScript::PlayOnce(const engine::ClipRef& clip, const char* what) {
    if (!audioSource) audioSource = GetComponent<engine::AudioSource>();
    if (!audioSource || !clip) {
        engine::Log::Error("EnemyMovementScript " + gameObject().Path() + ": " + what +
                           (audioSource ? " clip is not set" : " has no audio source") +
                           ", skipped");
        return;
    }
    audioSource->PlayOneShot(clip);
}

/*
 * Adds the scenario commands shoot, scope and zoom, and registers the screen and advert commands
 * along with them. The Check functions judge the words alone, before the scenario runs; the
 * command functions then look up the gun handler, gun and deer in the scene as it is at that
 * moment. A helper that finds nothing reports it through ctx.Fail and returns null, so its caller
 * just returns. Shoot also steps frames itself until the bullet has landed, so that the next line
 * sees the outcome.
 */
#include "app/mission_commands.h"

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "app/advert_commands.h"
#include "app/deer_targets.h"
#include "app/headless.h"
#include "app/scenario.h"
#include "app/screen_commands.h"
#include "mission/mission_manager.h"
#include "platform/engine/engine.h"
#include "platform/engine/physics.h"
#include "platform/sniper_kit/gun.h"
#include "platform/sniper_kit/gun_handler.h"

namespace app {

namespace {

using engine::GameObject;
using scenario_args::Number;
using scenario_args::Quote;
using Args = std::vector<std::string>;

constexpr const char* kNearest = "nearest";

// ---- argument checks (exit 2 before anything runs) ----

std::string CheckDeer(const Args& a) {
    if (a[0] == kNearest) return "";
    // The length of the deer list is not known yet, so an index past its end passes here and fails
    // in PickDeer.
    const auto index = scenario_args::Int(a[0]);
    if (!index || *index < 0 || *index > std::numeric_limits<int>::max())
        return "shoot needs a deer index from 0 up or nearest, got " + Quote(a[0]);
    return "";
}

std::string CheckScope(const Args& a) {
    if (a[0] == "on" || a[0] == "off") return "";
    return "scope needs on or off, got " + Quote(a[0]);
}

std::string CheckZoom(const Args& a) {
    const auto step = scenario_args::Int(a[0]);
    if (!step || *step < 0 || *step > std::numeric_limits<int>::max())
        return "zoom needs a whole number from 0 up, got " + Quote(a[0]);
    return "";
}

// ---- what the commands act on ----

sniper::GunHandler* Guns(ScenarioContext& ctx) {
    auto* guns = engine::FindObjectOfType<sniper::GunHandler>();
    if (!guns) ctx.Fail("expected a gun handler in the scene, got none");
    return guns;
}

// Guns has already reported a missing handler, so only an empty slot adds a complaint here and
// each failure is reported once.
sniper::Gun* CarriedGun(ScenarioContext& ctx) {
    sniper::GunHandler* guns = Guns(ctx);
    if (!guns) return nullptr;
    sniper::Gun* gun = guns->CurrentGun();
    if (!gun)
        ctx.Fail("expected a carried gun, got none in slot " + std::to_string(guns->currentGun));
    return gun;
}

GameObject* PickDeer(const std::string& word, MissionManager& mission, sniper::GunHandler& guns,
                     ScenarioContext& ctx) {
    if (word == kNearest) {
        const int nearest = NearestLiveDeer(mission, guns);
        if (nearest < 0) {
            ctx.Fail("expected a live deer to shoot, got none");
            return nullptr;
        }
        return mission.enemies[static_cast<std::size_t>(nearest)].get();
    }
    // Int is dereferenced without a test because CheckDeer, registered with the command, has
    // accepted the word. The value is from 0 up, so the cast to an unsigned index keeps it.
    const auto index = static_cast<std::size_t>(*scenario_args::Int(word));
    const std::size_t count = mission.enemies.size();
    if (index >= count) {
        ctx.Fail("expected a deer at index " + word + ", got " + std::to_string(count) +
                 " deer on the list");
        return nullptr;
    }
    // The entry can be null once its deer is gone. LiveDeer returns false for null, and the
    // message then tells the two cases apart.
    GameObject* deer = mission.enemies[index].get();
    if (!LiveDeer(deer)) {
        ctx.Fail("expected a live deer at index " + word + ", got one that " +
                 (deer ? "is dead or leaving" : "has gone (escaped or destroyed)"));
        return nullptr;
    }
    return deer;
}

// ---- the commands ----

void Shoot(const Args& a, ScenarioContext& ctx) {
    const std::string& zoneWord = a[1];
    if (zoneWord != "head" && zoneWord != "body")
        return ctx.Fail("expected zone head or body, got " + Quote(zoneWord));
    MissionManager* mission = MissionManager::Instance();
    if (!mission) return ctx.Fail("expected a mission controller in the scene, got none");
    sniper::GunHandler* guns = Guns(ctx);
    if (!guns) return;
    sniper::Gun* gun = CarriedGun(ctx);
    if (!gun) return;
    GameObject* deer = PickDeer(a[0], *mission, *guns, ctx);
    if (!deer) return;
    const std::string tag = "hit_" + zoneWord;
    engine::Collider* zone = DeerZone(*deer, tag);
    if (!zone)
        return ctx.Fail("expected a zone tagged " + Quote(tag) + " on " + deer->Path() +
                        ", got none");

    guns->AimAt(zone->bounds().center);
    // A shot counts as fired only when Fire returns true and this counter has moved, so it has to
    // be read before the call.
    const int before = guns->bulletsFired;
    if (!guns->Fire() || guns->bulletsFired == before)
        return ctx.Fail("expected the " + gun->gunName + " to fire, got a refused shot (it fires " +
                        "once every " + Number(gun->fireInterval) + " s)");
    // The deer may be gone by the time the bullet lands: keep its name, not the object.
    const std::string aimedAt = deer->Path();
    engine::Log::Debug("scenario: shot " + aimedAt + " in the " + zoneWord);

    // A killing shot is carried in bullet time; let it land so the next line sees its effect.
    const engine::Ref<sniper::GunHandler> held(guns);
    // The limit in seconds becomes frames at the scenario's own rate, so the wait covers the same
    // game time at any fps. No frame is stepped if the shot has already been delivered.
    const std::int64_t limit = FramesFor(kShotLandingLimit, ctx.fps());
    for (std::int64_t i = 0; i < limit && held && !held->lastShot().delivered; ++i)
        ctx.StepFrames(1);
    if (!held)
        return ctx.Fail("expected the shot to land, got the gun handler gone with its scene");
    const sniper::ShotResult& shot = held->lastShot();
    if (!shot.delivered)
        return ctx.Fail("expected the bullet to land within " + Number(kShotLandingLimit) +
                        " s, got one still in the air");
    // A line that shoots passes only when the bullet struck something that takes hits.
    if (shot.receivers.empty())
        ctx.Fail("expected the shot to hit " + aimedAt + ", got a miss (" +
                 (shot.stopped ? "stopped after " + Number(shot.endDistance) + " m"
                               : std::string("nothing on its way")) +
                 ")");
}

void Scope(const Args& a, ScenarioContext& ctx) {
    if (sniper::Gun* gun = CarriedGun(ctx)) gun->SetScope(a[0] == "on");
}

void Zoom(const Args& a, ScenarioContext& ctx) {
    sniper::Gun* gun = CarriedGun(ctx);
    if (!gun) return;
    const std::int64_t step = *scenario_args::Int(a[0]);
    // With 3 zoom steps the valid numbers are 0 to 2, so 3 fails. A gun with none refuses even 0
    // and gets its own message, as a range of "0 to -1" would make no sense.
    const auto steps = static_cast<std::int64_t>(gun->zoomFOVs.size());
    if (step >= steps) {
        return ctx.Fail(
            steps == 0
                ? "expected a gun with zoom steps, got the " + gun->gunName + " with none"
                : "expected a zoom step from 0 to " + std::to_string(steps - 1) + ", got " + a[0]);
    }
    gun->zoomStep = static_cast<int>(step);
}

}  // namespace

void RegisterMissionCommands() {
    RegisterScreenCommands();
    // Shoot reads a[0] and a[1], Scope and Zoom read a[0], all without testing the size, so the
    // counts given here must match.
    ScenarioRunner::AddCommand("shoot", 2, 2, Shoot, CheckDeer);
    ScenarioRunner::AddCommand("scope", 1, 1, Scope, CheckScope);
    ScenarioRunner::AddCommand("zoom", 1, 1, Zoom, CheckZoom);
    RegisterAdvertCommands();
}

}  // namespace app

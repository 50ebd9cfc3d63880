#include "scenes/deer_templates.h"

#include <cmath>
#include <string>

#include "game/looks.h"
#include "mission/damage_manager.h"
#include "mission/destroer_deer.h"
#include "mission/enemy_movement_script.h"
#include "mission/hit_body.h"
#include "platform/engine/animation.h"
#include "platform/engine/audio.h"
#include "platform/engine/log.h"
#include "platform/engine/nav_agent.h"
#include "platform/engine/physics.h"
#include "platform/engine/renderer.h"

namespace scenes {

namespace {

using engine::GameObject;
using engine::Vec3;

// Proportions of a doe (scale 1), in metres, with +z the way the deer faces. The head sits
// above the top of the body, so a shot from the raised hide at the head never clips the body
// on its way in.
constexpr Vec3 kHullCenter{0, 0.85f, 0.2f};
constexpr Vec3 kHullSize{0.6f, 1.7f, 2.0f};
constexpr Vec3 kBodyAt{0, 0.95f, 0};
constexpr Vec3 kBodySize{0.55f, 0.6f, 1.4f};
constexpr Vec3 kHeadAt{0, 1.5f, 0.85f};
constexpr Vec3 kHeadSize{0.4f, 0.4f, 0.6f};

// How each kind is drawn: its figure and the colour of its coat, and as the reindeer of the
// snowy upland: their coats, and the size of their antlers (the renderer's variant).
struct Look {
    game::DeerKind figure;
    engine::Color coat;
    engine::Color reindeerCoat;
    int reindeerAntlers;
};
constexpr Look kLooks[kDeerKindCount] = {
    {game::DeerKind::Doe, {0.55f, 0.37f, 0.21f, 1}, {0.50f, 0.44f, 0.37f, 1}, 0},
    {game::DeerKind::Stag, {0.45f, 0.27f, 0.14f, 1}, {0.42f, 0.35f, 0.28f, 1}, 2},
    {game::DeerKind::Grey, {0.49f, 0.45f, 0.40f, 1}, {0.56f, 0.52f, 0.47f, 1}, 1},
    {game::DeerKind::BareHorn, {0.62f, 0.45f, 0.26f, 1}, {0.47f, 0.41f, 0.34f, 1}, 1},
};

// The dead body's clip: it rolls onto its side and stays there.
constexpr const char* kDeathClip = "death";
constexpr float kDeathLength = 0.9f;

// How fast a deer turns towards where it walks, degrees a second.
constexpr float kTurnSpeed = 120;
// Arrival radius of an alerted deer.
constexpr float kAlertedArrival = 2;

int Checked(int kind) {
    if (kind >= 0 && kind < kDeerKindCount) return kind;
    engine::Log::Error("deer templates: no deer kind " + std::to_string(kind) + ", building a " +
                       std::string(kDeerKinds[0].name));
    return 0;
}

std::string Name(int kind) { return std::string(kDeerKinds[static_cast<std::size_t>(kind)].name); }

void AddFigure(GameObject* object, int kind, bool reindeer) {
    const auto k = static_cast<std::size_t>(kind);
    auto* figure = object->AddComponent<engine::MeshRenderer>();
    game::SetLook(*figure, game::DeerLook(reindeer ? game::DeerKind::Reindeer : kLooks[k].figure));
    figure->color = reindeer ? kLooks[k].reindeerCoat : kLooks[k].coat;
    figure->variant = reindeer ? kLooks[k].reindeerAntlers : 0;
    const float s = kDeerKinds[k].scale;
    figure->size = {s, s, s};
}

GameObject* AddPart(std::string_view name, GameObject* parent, Vec3 at) {
    auto* part = GameObject::Create(std::string(name), parent);
    part->transform().localPosition = at;
    return part;
}

// A hit zone: a solid box the kit's bullets stop at, with the game's hit receiver on it. The head
// zone says so to the kit, which asks it whether a shot kills before following it in bullet time.
// Zones only answer raycasts: the deer's hull alone meets triggers and destroyers.
void AddZone(std::string_view name, const char* tag, bool head, GameObject* deer, Vec3 at,
             Vec3 size) {
    GameObject* zone = AddPart(name, deer, at);
    zone->tag = tag;
    auto* box = zone->AddComponent<engine::BoxCollider>();
    box->size = size;
    box->queriesOnly = true;
    auto* receiver = zone->AddComponent<Hit_Body>();
    receiver->isHeadZone = head;
    receiver->rootObject = deer;
}

// Each kind answers to its own name in its own kind field, which gives it its walk factor.
void SetKind(EnemyMovementScript& behaviour, int kind) {
    const std::string name = Name(kind);
    switch (kind) {
        case 0:
            behaviour.Deer1 = name;
            break;
        case 1:
            behaviour.Deer2 = name;
            break;
        case 2:
            behaviour.Deer3 = name;
            break;
        default:
            behaviour.Deer4 = name;
            break;
    }
}

}  // namespace

const DeerKind& DeerKindAt(int kind) { return kDeerKinds[static_cast<std::size_t>(Checked(kind))]; }

GameObject* BuildDeer(int kind, bool reindeer) {
    kind = Checked(kind);
    const DeerKind& k = kDeerKinds[static_cast<std::size_t>(kind)];
    const float s = k.scale;
    const std::string name = Name(kind);

    auto* deer = GameObject::Create(name);
    deer->tag = "Enemy";
    auto* hull = deer->AddComponent<engine::BoxCollider>();
    hull->center = kHullCenter * s;
    hull->size = kHullSize * s;
    auto* body = deer->AddComponent<engine::Rigidbody>();
    body->isKinematic = true;
    body->useGravity = false;

    auto* agent = deer->AddComponent<engine::NavMeshAgent>();
    agent->speed = 0;  // the behaviour sets it every frame from what the deer is doing
    agent->angularSpeed = kTurnSpeed;
    // Other deer keep out of a disc that holds the whole hull, however the two are turned.
    agent->radius = std::hypot(kHullSize.x / 2, kHullCenter.z + kHullSize.z / 2) * s;
    agent->height = kHullSize.y * s;

    auto* animation = deer->AddComponent<engine::Animation>();
    for (const DeerClip& clip : kDeerClips)
        animation->AddClip(std::string(clip.name), clip.length, clip.loop);
    animation->defaultClip = "idle";
    animation->playAutomatically = true;

    deer->AddComponent<engine::AudioSource>();
    AddFigure(deer, kind, reindeer);

    auto* behaviour = deer->AddComponent<EnemyMovementScript>();
    SetKind(*behaviour, kind);
    behaviour->normalSpeed = k.normalSpeed;
    behaviour->runningSpeed = k.runningSpeed;
    behaviour->distance = kAlertedArrival;
    behaviour->allosaurus = false;
    behaviour->DeerEscapeMusic = engine::MakeClip(name + "_escape", 2.0f);
    behaviour->DeerDeath = engine::MakeClip(name + "_death", 1.5f);
    behaviour->HitBoady = engine::MakeClip("deer_hit_thud", 0.3f);
    behaviour->Bark = engine::MakeClip(name + "_bark", 0.8f);

    auto* damage = deer->AddComponent<DamageManager>();
    damage->deadbody.push_back(RagdollTemplate(kind, reindeer));

    deer->AddComponent<DestroerDeer>();

    AddZone(kBodyPart, "hit_body", false, deer, kBodyAt * s, kBodySize * s);
    AddZone(kHeadPart, "hit_head", true, deer, kHeadAt * s, kHeadSize * s);
    return deer;
}

GameObject* BuildRagdoll(int kind, bool reindeer) {
    kind = Checked(kind);
    const float s = kDeerKinds[static_cast<std::size_t>(kind)].scale;
    auto* ragdoll = GameObject::Create(Name(kind) + "_Ragdoll");
    // The parts only carry the pose; nothing is simulated, and a body lying in the grass does
    // not stop bullets meant for the deer behind it.
    AddPart(kBodyPart, ragdoll, kBodyAt * s);
    AddPart(kHeadPart, ragdoll, kHeadAt * s);
    AddFigure(ragdoll, kind, reindeer);
    auto* fall = ragdoll->AddComponent<engine::Animation>();
    // The deer's own clips too: the fall starts from the pose the deer was in when it was shot.
    for (const DeerClip& clip : kDeerClips)
        fall->AddClip(std::string(clip.name), clip.length, clip.loop);
    fall->AddClip(kDeathClip, kDeathLength, false);
    fall->defaultClip = kDeathClip;
    fall->playAutomatically = true;
    return ragdoll;
}

engine::Template DeerTemplate(int kind, bool reindeer) {
    kind = Checked(kind);
    return engine::Template{Name(kind), [kind, reindeer] { return BuildDeer(kind, reindeer); }};
}

engine::Template RagdollTemplate(int kind, bool reindeer) {
    kind = Checked(kind);
    return engine::Template{Name(kind) + "_Ragdoll",
                            [kind, reindeer] { return BuildRagdoll(kind, reindeer); }};
}

std::vector<engine::Template> DeerTemplates(bool reindeer) {
    std::vector<engine::Template> out;
    for (int kind = 0; kind < kDeerKindCount; ++kind) out.push_back(DeerTemplate(kind, reindeer));
    return out;
}

}  // namespace scenes

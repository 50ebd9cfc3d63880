#include "scenes/intro_scene.h"

#include <cmath>
#include <string>

#include "ads/ad_manager.h"
#include "game/looks.h"
#include "platform/engine/animation.h"
#include "platform/engine/audio.h"
#include "platform/engine/camera.h"
#include "platform/engine/engine.h"
#include "platform/engine/nav_agent.h"
#include "platform/engine/renderer.h"
#include "platform/engine/terrain.h"
#include "platform/engine/ui.h"
#include "presentation/bighorn.h"
#include "presentation/deer_run_ai.h"
#include "presentation/gunplayanim.h"
#include "presentation/intro_common.h"
#include "presentation/reindeer.h"
#include "presentation/run_stag.h"
#include "presentation/skip.h"
#include "presentation/snipershootinganimation.h"
#include "presentation/spotdeer.h"
#include "scenes/ui_builders.h"
#include "scenes/walk_obstacles.h"

namespace scenes {

namespace {

using engine::Color;
using engine::GameObject;
using engine::Vec3;

constexpr float kPi = 3.14159265358979f;

// The meadow: a gentle bowl of grass in the middle of a 300 m square, the waypoints on a ring
// round its centre.
constexpr Vec3 kTerrainSize{300, 30, 300};
constexpr Vec3 kMeadow{150, 0, 150};
constexpr float kWaypointRing = 45;
constexpr int kWaypointCount = 6;

float Height(float x, float z) {
    const float fromMeadow = std::hypot(x - kMeadow.x, z - kMeadow.z);
    const float rim = std::min(fromMeadow / 140, 1.0f);
    return 4 + 10 * rim * rim + 1.5f * std::sin(x / 23) * std::cos(z / 31);
}

Vec3 Ground(float x, float z) { return {x, Height(x, z), z}; }

// A fixed scatter for the scenery, so that every run shows the same meadow.
float Scatter(int i, int salt) {
    const float v = std::sin(static_cast<float>(i * 127 + salt * 311) * 12.9898f) * 43758.547f;
    return v - std::floor(v);
}

engine::MeshRenderer* Look(GameObject* g, engine::Shape shape, Color color, Vec3 size) {
    auto* r = g->AddComponent<engine::MeshRenderer>();
    r->shape = shape;
    r->color = color;
    r->size = size;
    return r;
}

engine::Camera* AddCamera(GameObject* parent, const char* name, Vec3 at, Vec3 lookAt, int depth,
                          float fieldOfView) {
    auto* g = GameObject::Create(name, parent);
    g->transform().SetPosition(at);
    g->transform().LookAt(lookAt);
    auto* camera = g->AddComponent<engine::Camera>();
    camera->depth = depth;
    camera->fieldOfView = fieldOfView;
    camera->farClip = 800;
    return camera;
}

// `count` pieces of scenery at fixed spots between `inner` and `inner + width` metres from the
// meadow's centre, each sized by `size` of a fixed number in [0, 1).
template <class Size, class Mark>
void ScatterRound(GameObject* parent, const std::string& name, int count, float inner, float width,
                  int salt, engine::Shape shape, Color color, Size size, Mark mark) {
    for (int i = 0; i < count; ++i) {
        const float a = 2 * kPi * Scatter(i, salt);
        const float r = inner + width * Scatter(i, salt + 1);
        auto* piece = GameObject::Create(name + std::to_string(i + 1), parent);
        piece->transform().SetPosition(
            Ground(kMeadow.x + r * std::cos(a), kMeadow.z + r * std::sin(a)));
        const Vec3 pieceSize = size(Scatter(i, salt + 2));
        Look(piece, shape, color, pieceSize);
        mark(piece, pieceSize);
    }
}

void BuildGround() {
    auto* look = GameObject::Create("SceneLook")->AddComponent<engine::SceneLook>();
    look->skyTop = {0.28f, 0.42f, 0.66f, 1};
    look->skyHorizon = {0.93f, 0.72f, 0.52f, 1};  // early evening
    look->fogColor = {0.80f, 0.70f, 0.60f, 1};
    look->sunDirection = {-0.7f, -0.45f, -0.2f};

    auto* ground = GameObject::Create("Terrain");
    auto* terrain = ground->AddComponent<engine::Terrain>();
    terrain->size = kTerrainSize;
    terrain->heightAt = Height;
    WalkableGround(ground);

    GameObject* waypoints = GameObject::Create("Destinations");
    for (int i = 0; i < kWaypointCount; ++i) {
        const float a = 2 * kPi * static_cast<float>(i) / kWaypointCount + 0.4f;
        auto* w = GameObject::Create("Destination" + std::to_string(i + 1), waypoints);
        w->tag = std::string(intro::kWaypointTag);
        w->transform().SetPosition(Ground(kMeadow.x + kWaypointRing * std::cos(a),
                                          kMeadow.z + kWaypointRing * std::sin(a)));
    }

    // Trees on the rim, rocks in the grass; deer run round the trunks and the rocks.
    GameObject* scenery = GameObject::Create("Scenery");
    ScatterRound(
        scenery, "Tree", 60, 75, 60, 1, engine::Shape::Tree, {0.16f, 0.34f, 0.18f, 1},
        [](float v) {
            return Vec3{3, 8, 3} + Vec3{2, 6, 2} * v;
        },
        [](GameObject* tree, Vec3 size) { MarkTrunk(tree, 0.035f * size.x, 0.28f * size.y); });
    ScatterRound(
        scenery, "Rock", 14, 10, 25, 4, engine::Shape::Rock, {0.47f, 0.45f, 0.42f, 1},
        [](float v) {
            return Vec3{1.04f, 0.8f, 0.8f} + Vec3{2.08f, 1.6f, 1.6f} * v;
        },
        [](GameObject* rock, Vec3 size) { MarkObstacle(rock, size); });
}

// A deer of the cinematic: agent, clips, sound source and figure, facing +z.
GameObject* Deer(GameObject* parent, const char* name, Vec3 at, game::DeerKind kind, Color color,
                 float scale) {
    auto* deer = GameObject::Create(name, parent);
    deer->transform().SetPosition(Ground(at.x, at.z));
    deer->transform().localScale = {scale, scale, scale};
    auto* agent = deer->AddComponent<engine::NavMeshAgent>();
    agent->speed = 6;
    agent->angularSpeed = 240;
    auto* clips = deer->AddComponent<engine::Animation>();
    clips->AddClip("idle", 2.0f);
    clips->AddClip("eat", 2.5f);
    clips->AddClip("run", 0.7f);
    clips->AddClip("jump", 0.9f, false);
    clips->AddClip("lay", 2.5f, false);
    clips->defaultClip = "idle";
    deer->AddComponent<engine::AudioSource>();
    game::SetLook(*Look(deer, engine::Shape::Figure, color, Vec3::one()), game::DeerLook(kind));
    return deer;
}

// A camera behind and above a deer that goes where it goes.
void FollowCamera(GameObject* deer, const char* name, int depth) {
    const Vec3 at = deer->transform().position();
    AddCamera(deer, name, at + Vec3{0, 3.5f, -9}, at + Vec3{0, 1, 6}, depth, 55);
}

struct Cards {
    engine::Image* grey;
    engine::Image* spot;
    engine::Image* stag;
    engine::Image* rein;
    engine::Image* bighorn;
};

// A full-screen card naming a deer kind, hidden until the director shows it. Cards take no
// clicks, so the skip button works under them.
engine::Image* Card(GameObject* cards, const char* name, const char* kind, const char* line,
                    Color color) {
    auto* g = GameObject::Create(name, cards);
    auto* image = g->AddComponent<engine::Image>();
    image->rect = {0, 0, 1280, 720};
    image->color = color;
    image->sprite = std::string("card_") + name;
    image->raycastTarget = false;
    Label(g, "Kind", {240, 260, 800, 110}, kind, 72)->raycastTarget = false;
    // A thin rule between the deer's name and its line.
    auto* rule = GameObject::Create("Rule", g)->AddComponent<engine::Image>();
    rule->rect = {490, 372, 300, 3};
    rule->sprite = "line";
    rule->color = {0.96f, 0.87f, 0.65f, 0.8f};
    rule->raycastTarget = false;
    engine::Text* caption = Label(g, "Line", {240, 380, 800, 60}, line, 30);
    caption->color = {0.96f, 0.90f, 0.78f, 1};
    caption->raycastTarget = false;
    g->SetActive(false);
    return image;
}

Cards BuildCards(GameObject* ui) {
    GameObject* cards = GameObject::Create("Cards", ui);
    return {
        Card(cards, "loadingreydeer", "THE GREY DEER", "Quiet at the meadow's edge",
             {0.22f, 0.24f, 0.26f, 1}),
        Card(cards, "loadingspot", "THE SPOTTED DEER", "Quick, and hard to follow",
             {0.42f, 0.30f, 0.16f, 1}),
        Card(cards, "loadingstag", "THE STAG", "The crown of the forest", {0.30f, 0.18f, 0.10f, 1}),
        Card(cards, "loadingrein", "THE REINDEER", "Down from the snow line",
             {0.26f, 0.34f, 0.44f, 1}),
        Card(cards, "loadingbighorn", "THE BIGHORN", "One shot. Make it count.",
             {0.36f, 0.12f, 0.10f, 1})};
}

// The scope overlay: black all round a square window with a cross-hair, hidden until a runner
// raises it. Its own image is clear; the pieces under it draw the view.
engine::Image* BuildScope(GameObject* ui) {
    auto* object = GameObject::Create("Scope", ui);
    auto* scope = object->AddComponent<engine::Image>();
    scope->rect = {0, 0, 1280, 720};
    scope->sprite = "scope_overlay";
    scope->color = Color::clear();
    scope->raycastTarget = false;
    struct Piece {
        const char* name;
        engine::Rect rect;
    };
    const Piece pieces[] = {
        {"Left", {0, 0, 400, 720}},         {"Right", {880, 0, 400, 720}},
        {"Top", {400, 0, 480, 120}},        {"Bottom", {400, 600, 480, 120}},
        {"CrossLevel", {400, 359, 480, 2}}, {"CrossUpright", {639, 120, 2, 480}}};
    for (const Piece& p : pieces) {
        auto* image = GameObject::Create(p.name, object)->AddComponent<engine::Image>();
        image->rect = p.rect;
        image->color = Color::black();
        image->raycastTarget = false;
    }
    object->SetActive(false);
    return scope;
}

// The part of one later deer kind: its deer and the camera that follows it, hidden until the
// director shows it.
GameObject* Part(const char* name, const char* deerName, Vec3 at, game::DeerKind kind, Color color,
                 float scale, GameObject*& deer) {
    GameObject* part = GameObject::Create(name);
    deer = Deer(part, deerName, at, kind, color, scale);
    FollowCamera(deer, "Camera", 3);
    return part;
}

// The sniper on a rise south of the meadow: the idle figure carrying the shot with the zooming
// camera, and the firing figure with its gun, hidden until the shot.
GameObject* BuildSniperShot(GameObject* part, engine::Camera* keepCamera) {
    GameObject* shot = GameObject::Create("TakeShotBySniper", part);
    const Vec3 spot = Ground(150, 70);
    const Vec3 aim = Ground(kMeadow.x, kMeadow.z) + Vec3{0, 1, 0};

    auto* idle = GameObject::Create("SniperIdle", shot);
    idle->transform().SetPosition(spot);
    idle->AddComponent<engine::AudioSource>();
    auto* idleClips = idle->AddComponent<engine::Animation>();
    idleClips->AddClip("idle", 2);
    idleClips->defaultClip = "idle";
    Look(idle, engine::Shape::Capsule, {0.25f, 0.30f, 0.22f, 1}, {0.5f, 1.0f, 0.5f})->offset = {
        0, 0.3f, 0};
    engine::Camera* zoom = AddCamera(idle, "ZoomCam", spot + Vec3{0, 1.2f, 0.4f}, aim, 5, 150);

    auto* firing = GameObject::Create("SniperFiring", shot);
    firing->transform().SetPosition(spot);
    Look(firing, engine::Shape::Capsule, {0.25f, 0.30f, 0.22f, 1}, {0.5f, 1.0f, 0.5f})->offset = {
        0, 0.3f, 0};
    auto* gun = GameObject::Create("SniperGun", firing);
    gun->transform().SetPosition(spot + Vec3{0.2f, 0.8f, 0.6f});
    gun->transform().LookAt(aim);
    auto* gunClips = gun->AddComponent<engine::Animation>();
    gunClips->AddClip("shoot", 0.6f, false);
    gunClips->playAutomatically = false;
    gun->AddComponent<gunplayanim>()->shoot = "shoot";
    Look(gun, engine::Shape::Box, {0.12f, 0.10f, 0.09f, 1}, {0.08f, 0.1f, 1.3f});
    firing->SetActive(false);

    auto* sniper = idle->AddComponent<snipershootinganimation>();
    sniper->idle = "idle";
    sniper->cam = zoom;
    sniper->keepbighorncamera = keepCamera;
    sniper->takeshot = firing;
    sniper->falseidle = idle;
    sniper->playshoot = engine::MakeClip("sniper_shot", 1.5f);
    shot->SetActive(false);
    return shot;
}

// The dying bighorn on its side by the meadow's centre, with a camera of its own.
GameObject* BuildDeerDies(GameObject* part) {
    GameObject* dies = GameObject::Create("DeerDies", part);
    GameObject* fallen = Deer(dies, "FallenBighorn", kMeadow, game::DeerKind::BareHorn,
                              {0.45f, 0.36f, 0.28f, 1}, 1.1f);
    fallen->transform().SetEulerAngles({0, 30, 90});
    fallen->GetComponent<engine::Animation>()->defaultClip = "lay";
    const Vec3 at = fallen->transform().position();
    AddCamera(dies, "Camera", at + Vec3{-4, 2.5f, -6}, at, 6, 45);
    dies->SetActive(false);
    return dies;
}

// The bighorn's part: thunder in the sky, the scope overlay, the sniper's shot, the dying deer.
GameObject* BuildBighornPart(engine::Image* scope) {
    GameObject* deer = nullptr;
    GameObject* part = Part("BighornPart", "Bighorn", {110, 0, 190}, game::DeerKind::BareHorn,
                            {0.45f, 0.36f, 0.28f, 1}, 1.1f, deer);
    auto* runner = deer->AddComponent<bighorn>();
    runner->run = "run";
    runner->jump = "jump";
    runner->scopesound = engine::MakeClip("scope", 0.6f);
    runner->sniperzoom = engine::MakeClip("sniper_zoom", 3);
    runner->thundersound = engine::MakeClip("thunder", 3);
    runner->activescope = scope;
    auto bolt = [&](const char* name, float x) {
        auto* g = GameObject::Create(name, part);
        g->transform().SetPosition(Ground(x, 260) + Vec3{0, 45, 0});
        Look(g, engine::Shape::Box, {0.95f, 0.95f, 1, 1}, {0.6f, 70, 0.6f})->emissive = true;
        g->SetActive(false);
        return g;
    };
    runner->skythunder1 = bolt("SkyThunder1", 90);
    runner->skythunder2 = bolt("SkyThunder2", 210);

    // Kept on the bighorn while the sniper's camera zooms; it takes over at the shot.
    const Vec3 at = deer->transform().position();
    engine::Camera* keep = AddCamera(part, "KeepBighornCamera", at + Vec3{-6, 4, -10}, at, 4, 50);
    keep->gameObject().SetActive(false);
    runner->takeshotbysniper = BuildSniperShot(part, keep);
    runner->deerdies = BuildDeerDies(part);
    part->SetActive(false);
    return part;
}

}  // namespace

void BuildIntroScene() {
    BuildGround();

    // The grey deer grazes at the meadow's centre; the sniper watches it from the south.
    GameObject* grey =
        Deer(nullptr, "GreyDeer", kMeadow, game::DeerKind::Grey, {0.55f, 0.55f, 0.52f, 1}, 1.0f);
    const Vec3 greyAt = grey->transform().position();
    engine::Camera* sniperCam =
        AddCamera(nullptr, "SniperCam", Ground(150, 72) + Vec3{0, 2, 0}, greyAt, 2, 25);
    FollowCamera(grey, "DeerCam", 1);
    engine::Camera* deerCam = grey->FindChild("DeerCam")->GetComponent<engine::Camera>();
    deerCam->gameObject().SetActive(false);

    auto* run = GameObject::Create("RunSound");
    auto* runSource = run->AddComponent<engine::AudioSource>();
    runSource->clip = engine::MakeClip("deer_run", 4);
    runSource->loop = true;
    runSource->playOnAwake = true;
    run->SetActive(false);

    // The screen: cards, the scope overlay and, on top of everything, the skip button.
    GameObject* ui = GameObject::Create("IntroUI");
    Cards cards = BuildCards(ui);
    engine::Image* scope = BuildScope(ui);

    GameObject* deer = nullptr;
    GameObject* spotPart = Part("SpotDeerPart", "SpotDeer", {200, 0, 110}, game::DeerKind::Doe,
                                {0.62f, 0.42f, 0.22f, 1}, 0.95f, deer);
    auto* spot = deer->AddComponent<spotdeer>();
    spot->scopesound = engine::MakeClip("scope", 0.6f);
    spot->activescope = scope;
    spotPart->SetActive(false);

    GameObject* stagPart = Part("StagPart", "Stag", {100, 0, 110}, game::DeerKind::Stag,
                                {0.46f, 0.30f, 0.18f, 1}, 1.2f, deer);
    deer->AddComponent<RunStag>();
    stagPart->SetActive(false);

    GameObject* reinPart = Part("ReindeerPart", "Reindeer", {190, 0, 200}, game::DeerKind::Stag,
                                {0.70f, 0.64f, 0.56f, 1}, 1.1f, deer);
    deer->AddComponent<reindeer>();
    reinPart->SetActive(false);

    GameObject* bighornPart = BuildBighornPart(scope);

    auto* director = grey->AddComponent<DeerRunAI>();
    director->Eat = "eat";
    director->Run = "run";
    director->shoot = engine::MakeClip("sniper_shot", 1.5f);
    director->sniperbackground = engine::MakeClip("sniper_background", 60);
    director->Loadingflipsound = engine::MakeClip("card_flip", 0.4f);
    director->deercam = deerCam;
    director->Snipercam = sniperCam;
    director->runsound = runSource;
    director->SpotDeer = spotPart;
    director->stagdeer = stagPart;
    director->reindeer = reinPart;
    director->bighorn = bighornPart;
    director->loadingreydeer = cards.grey;
    director->loadingspot = cards.spot;
    director->loadingstag = cards.stag;
    director->loadingrein = cards.rein;
    director->loadingbighorn = cards.bighorn;

    engine::Button* button = ButtonAt(ui, "Skip", {1100, 30, 150, 60}, nullptr);
    auto* skip = button->gameObject().AddComponent<Skip>();
    button->AddListener(Bind(skip, &Skip::SkipScene));
    button->gameObject().GetComponent<engine::Text>()->text = "SKIP >>";

    // The first scene's ad controller is kept for the whole run.
    GameObject::Create("AdManager")->AddComponent<AdManager>();
}

engine::SceneEntry IntroSceneEntry() { return {kIntroIndex, kIntroName, BuildIntroScene}; }

}  // namespace scenes

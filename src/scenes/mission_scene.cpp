#include "scenes/mission_scene.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>

#include "game/looks.h"
#include "game/progress_keys.h"
#include "hud/controls_card.h"
#include "hud/lightning_thundering.h"
#include "hud/object_hider.h"
#include "hud/pause_manager.h"
#include "hud/rotate_object.h"
#include "hud/scrollbar_zooming.h"
#include "hud/tree_script.h"
#include "menu/settings_panel.h"
#include "mission/escape_area_detector.h"
#include "mission/mission_data.h"
#include "mission/mission_manager.h"
#include "mission/sound_manager.h"
#include "platform/engine/audio.h"
#include "platform/engine/camera.h"
#include "platform/engine/engine.h"
#include "platform/engine/physics.h"
#include "platform/engine/renderer.h"
#include "platform/engine/terrain.h"
#include "platform/progress_store/prefs.h"
#include "platform/sniper_kit/bullet.h"
#include "platform/sniper_kit/bullet_time_camera.h"
#include "platform/sniper_kit/gun.h"
#include "platform/sniper_kit/gun_handler.h"
#include "platform/sniper_kit/input_controller.h"
#include "platform/sniper_kit/score_keeper.h"
#include "platform/sniper_kit/spawn_point.h"
#include "scenes/deer_templates.h"
#include "scenes/settings_builder.h"
#include "scenes/slow_motion_view.h"
#include "scenes/sniper_kit_setup.h"
#include "scenes/ui_builders.h"
#include "scenes/walk_obstacles.h"

namespace scenes {

namespace {

using engine::GameObject;
using engine::Rect;
using engine::Ref;
using engine::Vec3;

constexpr float kPi = 3.14159265358979f;

// How far the escape area reaches above and below the ground base.
constexpr float kEscapeHeight = 200;

// Rising from 0 to 1 between `from` and `to`, smoothly at both ends.
float SmoothStep(float from, float to, float v) {
    if (!(to > from)) return v >= to ? 1.0f : 0.0f;
    const float t = std::clamp((v - from) / (to - from), 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}

// Everything the HUD's handlers and labels need from the rest of the scene.
struct SceneParts {
    Ref<GameObject> terrain;
    Ref<engine::SceneLook> look;
    Ref<GameObject> player;
    Ref<sniper::GunHandler> guns;
    Ref<GameObject> missionObject;
    Ref<MissionManager> mission;
    Ref<GameObject> hud;
};

GameObject* Group(const char* name) { return GameObject::Create(name); }

void BuildTerrain(const WorldSettings& world, SceneParts& parts) {
    auto* ground = GameObject::Create("Terrain");
    auto* terrain = ground->AddComponent<engine::Terrain>();
    terrain->size = world.terrainSize;
    terrain->heightAt = [world](float x, float z) { return GroundHeight(world, x, z); };
    WalkableGround(ground);
    parts.terrain = ground;

    // The world's own light, sky and ground, at the mission's time of day and under its clouds.
    auto* look = ground->AddComponent<engine::SceneLook>();
    ApplyWorldLook(*look, world.biome, MissionNumberToBuild(), world.thunderstorm);
    parts.look = look;
}

// What a thing the player sees looks like: a shape of the front end's library and a colour.
engine::MeshRenderer* AddLook(GameObject* object, engine::Shape shape, Vec3 size,
                              engine::Color color = engine::Color::white()) {
    auto* r = object->AddComponent<engine::MeshRenderer>();
    r->shape = shape;
    r->size = size;
    r->color = color;
    return r;
}

// The visible bullet of a shot followed in bullet time: a bright streak along its flight.
GameObject* BuildBullet() {
    auto* bullet = GameObject::Create("Bullet");
    AddLook(bullet, engine::Shape::Bullet, {0.1f, 0.1f, 2.0f}, {1.0f, 0.9f, 0.6f, 1})->emissive =
        true;
    return bullet;
}

// Degrees the player's view starts below level.
constexpr float kOpeningPitchDown = 7;

// The player on a raised hide over the clearing, facing its centre: the camera, the
// catalogue's guns (only the carried one is shown), both input controllers and the bullet-time
// camera.
void BuildPlayer(const WorldSettings& world, SceneParts& parts) {
    const Vec3 spot = world.clearing + world.playerOffset;
    auto* player = GameObject::Create("Player");
    player->tag = "Player";
    player->transform().SetPosition(GroundPoint(world, spot.x, spot.z) +
                                    Vec3{0, world.hideHeight, 0});

    auto* eye = GameObject::Create("Main Camera", player);
    eye->tag = "MainCamera";
    eye->transform().localPosition = {0, world.eyeHeight, 0};
    auto* camera = eye->AddComponent<engine::Camera>();
    camera->fieldOfView = 60;
    camera->farClip = 1500;
    // A hunter looks out over the land: turned towards the clearing's centre but held near
    // level, so the sky shows in the upper part of the view and the far side of the clearing,
    // where the deer wander, lies just below the middle.
    const Vec3 centre = GroundPoint(world, world.clearing.x, world.clearing.z);
    const Vec3 ahead = centre - eye->transform().position();
    const float yaw = std::atan2(ahead.x, ahead.z) * 180 / 3.14159265f;
    eye->transform().SetEulerAngles({kOpeningPitchDown, yaw, 0});

    auto* handler = player->AddComponent<sniper::GunHandler>();
    handler->camera = camera;
    for (int slot = 0; slot < game::kGunCount; ++slot) {
        auto* object =
            GameObject::Create(game::kGuns[static_cast<std::size_t>(slot)].missionObject, player);
        auto* gun = object->AddComponent<sniper::Gun>();
        gun->UsePreset(slot);
        gun->normalFOV = camera->fieldOfView;
        // Every shot is heard: the report is the gun's own, louder for the bigger guns.
        object->AddComponent<engine::AudioSource>();
        gun->fireClip = engine::MakeClip(std::string("gunshot ") + gun->gunName, 1.2f);
        gun->fireVolume = 0.75f + 0.05f * static_cast<float>(slot);
        game::SetLook(*AddLook(object, engine::Shape::Figure, Vec3::one()), game::Look::Gun);
        handler->guns.emplace_back(gun);
    }

    auto* desktop = player->AddComponent<sniper::FPSInputController>();
    desktop->gunHandler = handler;
    desktop->camera = camera;
    auto* touch = player->AddComponent<sniper::FPSInputControllerMobile>();
    touch->gunHandler = handler;
    touch->camera = camera;
    touch->shootArea = kFireButtonRect;
    touch->zoomArea = kZoomButtonRect;

    player->AddComponent<sniper::BulletTimeCamera>()->bulletTemplate =
        engine::Template{"Bullet", BuildBullet};
    parts.player = player;
    parts.guns = handler;
}

void BuildWaypoints(const WorldSettings& world) {
    GameObject* group = Group("Waypoints");
    const std::vector<Vec3> points = WaypointPositions(world);
    for (std::size_t i = 0; i < points.size(); ++i) {
        auto* w = GameObject::Create("Waypoint" + std::to_string(i + 1), group);
        w->tag = "Destination";
        w->transform().SetPosition(points[i]);
    }
}

void BuildEscapes(const WorldSettings& world) {
    GameObject* group = Group("EndPoints");
    for (std::size_t i = 0; i < world.endPoints.size(); ++i) {
        const Vec3 p = world.endPoints[i];
        auto* e = GameObject::Create("EndPoint" + std::to_string(i + 1), group);
        e->tag = "EndPoint";
        e->transform().SetPosition(GroundPoint(world, p.x, p.z));
    }

    // The play area: a deer whose hull leaves this volume has got away.
    auto* area = GameObject::Create("EscapeArea");
    area->transform().SetPosition(
        {world.terrainSize.x / 2, world.groundBase, world.terrainSize.z / 2});
    auto* volume = area->AddComponent<engine::BoxCollider>();
    volume->isTrigger = true;
    volume->size = {std::max(world.terrainSize.x - 2 * world.escapeMargin, 1.0f), 2 * kEscapeHeight,
                    std::max(world.terrainSize.z - 2 * world.escapeMargin, 1.0f)};
    area->AddComponent<EscapeAreaDetector>();
}

void BuildDestroyers(const WorldSettings& world) {
    GameObject* group = Group("Destroyers");
    for (const GroundBox& box : world.destroyers) {
        auto* object = GameObject::Create(box.name, group);
        object->tag = "destroyer";
        const Vec3 base = GroundPoint(world, box.center.x, box.center.z);
        object->transform().SetPosition(base + Vec3{0, box.size.y / 2 - box.center.y, 0});
        object->AddComponent<engine::BoxCollider>()->size = box.size;
    }
}

void BuildSpawnPoints(const WorldSettings& world) {
    GameObject* group = Group("SpawnPoints");
    for (std::size_t i = 0; i < world.spawnOffsets.size(); ++i) {
        const Vec3 at = world.clearing + world.spawnOffsets[i];
        auto* object = GameObject::Create("SpawnPoint" + std::to_string(i + 1), group);
        object->transform().SetPosition(GroundPoint(world, at.x, at.z) +
                                        Vec3{0, world.spawnHeight, 0});
        // The footprint deer land in is the spawn point's scale.
        object->transform().localScale = {world.spawnFootprint, 1, world.spawnFootprint};
        auto* point = object->AddComponent<sniper::SpawnPoint>();
        point->switchedOn = true;
        point->templates = DeerTemplates(world.biome == Biome::SnowUpland);
    }
}

void BuildSounds() {
    auto* object = GameObject::Create("SoundManager");
    object->AddComponent<engine::AudioSource>();
    auto* sounds = object->AddComponent<SoundManager>();
    sounds->headShot = engine::MakeClip("headshot", 1.2f);
    sounds->bodyShot = engine::MakeClip("bodyshot", 0.9f);
}

void BuildScore() { GameObject::Create("ScoreKeeper")->AddComponent<sniper::ScoreKeeper>(); }

// The mission table and the controller share one object; its HUD labels are set in BuildHud.
void BuildMissionController(SceneParts& parts) {
    auto* object = GameObject::Create("MissionManager");
    object->AddComponent<MissionData>();
    parts.mission = object->AddComponent<MissionManager>();
    parts.missionObject = object;
}

// A HUD text on a dim plate of its own rect, so it reads over any sky or grass; it takes no
// clicks. A figure's caption and the figure sit side by side and their plates join into a bar.
engine::Text* HudText(GameObject* hud, const char* name, Rect rect, const char* text, int fontSize,
                      engine::Color plateColor) {
    GameObject* g = GameObject::Create(name, hud);
    auto* plate = g->AddComponent<engine::Image>();  // first, so the text is drawn over it
    plate->rect = rect;
    plate->color = plateColor;
    plate->raycastTarget = false;
    auto* label = g->AddComponent<engine::Text>();
    label->rect = rect;
    label->text = text;
    label->fontSize = fontSize;
    label->raycastTarget = false;
    return label;
}

// A figure the mission controller writes, with the word that says what it counts on its left.
engine::Text* HudFigure(GameObject* hud, const char* name, Rect rect, const char* caption,
                        int fontSize) {
    constexpr float kCaptionWidth = 100;
    const std::string captionName = std::string(name) + "Caption";
    HudText(hud, captionName.c_str(), {rect.x - kCaptionWidth, rect.y, kCaptionWidth, rect.height},
            caption, 16, {0.02f, 0.04f, 0.02f, 0.6f})
        ->color = {0.95f, 0.85f, 0.55f, 1};
    return HudText(hud, name, rect, "", fontSize, {0.02f, 0.04f, 0.02f, 0.4f});
}

// The touch HUD: the mission's figures along the top, each with its caption, the slow-motion,
// zoom and fire buttons down the right edge (the fire and zoom buttons lie over the touch
// controller's own areas).
void BuildHud(SceneParts& parts) {
    auto* hud = GameObject::Create("HUD");
    parts.hud = hud;
    GameObject* slowMotionTint = BuildSlowMotionTint(hud);  // under the rest of the HUD
    MissionManager* mission = parts.mission.get();
    mission->Cointext = HudFigure(hud, "Coins", {114, 12, 150, 44}, "COINS", 28);
    mission->showheadshottext = HudFigure(hud, "HeadShots", {114, 56, 150, 44}, "HEAD SHOTS", 28);
    mission->missionNoText = HudFigure(hud, "Mission", {614, 12, 150, 44}, "MISSION", 28);
    mission->missionTimeText = HudFigure(hud, "Clock", {614, 56, 150, 52}, "TIME LEFT", 36);
    mission->missionTargetsText = HudFigure(hud, "Targets", {1114, 12, 150, 44}, "DEER", 28);
    mission->slomotext = HudFigure(hud, "SlowMotion", {1174, 120, 90, 40}, "SLOW MO", 28);

    engine::Button* slowMotion =
        SpriteButton(hud, "SlowMotionButton", kSlowMotionButtonRect, "hud_slowmotion");
    SlowMotionRing* ring = BuildSlowMotionRing(hud, slowMotionTint, kSlowMotionButtonRect);
    slowMotion->AddListener(Bind(ring, &SlowMotionRing::NoteCharges));
    slowMotion->AddListener(Bind(mission, &MissionManager::functionkanaamkyarakhon));
    slowMotion->AddListener(Bind(ring, &SlowMotionRing::StartIfSpent));
    SpriteButton(hud, "ZoomButton", kZoomButtonRect, "hud_zoom")
        ->AddListener(Bind(parts.guns.get(), &sniper::GunHandler::ZoomButton));
    Ref<sniper::GunHandler> guns = parts.guns;
    SpriteButton(hud, "FireButton", kFireButtonRect, "hud_fire")->AddListener([guns] {
        if (guns) guns->Fire();
    });
    hud->AddComponent<ControlsCardAtStart>();
}

// The pause button on the HUD and its panel (resume, main menu, give up), hidden until the
// player pauses; the pause controller lives on the MissionManager object beside the controller.
void AddPausePanel(const WorldSettings& world, SceneParts& parts) {
    PauseControllerBase* pause =
        world.advertOnPause
            ? static_cast<PauseControllerBase*>(parts.missionObject->AddComponent<MyPauseManager>())
            : parts.missionObject->AddComponent<PauseManager>();
    pause->fPSInputController = parts.player->GetComponent<sniper::FPSInputController>();
    pause->fPSInputControllerMobile =
        parts.player->GetComponent<sniper::FPSInputControllerMobile>();

    GameObject* hud = parts.hud.get();
    SpriteButton(hud, "PauseButton", {20, 620, 90, 80}, "hud_pause")
        ->AddListener(Bind(pause, &PauseControllerBase::pauseGame));
    GameObject* panel = Panel(hud, "PausePanel", {0, 0, 1280, 720});
    panel->GetComponent<engine::Image>()->color = {0, 0, 0, 0.7f};
    Label(panel, "Title", {490, 150, 300, 60}, "PAUSED", 48);
    SpriteButton(panel, "Resume", {490, 260, 300, 80}, "pause_resume")
        ->AddListener(Bind(pause, &PauseControllerBase::resumeGame));
    SpriteButton(panel, "MainMenu", {490, 360, 300, 80}, "pause_menu")
        ->AddListener(Bind(pause, &PauseControllerBase::MainMenu));
    // Giving up ends the mission from the frozen game: the panel then releases it, or the
    // hand-off to the results screen (on game time) would never come.
    engine::Button* giveUp = SpriteButton(panel, "GiveUp", {490, 460, 300, 80}, "pause_giveup");
    giveUp->AddListener(Bind(pause, &PauseControllerBase::GameoverifNo));
    giveUp->AddListener(Bind(pause, &PauseControllerBase::resumeGame));
    // The settings panel itself is built last of the HUD, over everything (AddSettingsPanel).
    SpriteButton(panel, "Settings", {490, 560, 300, 80}, "pause_settings")
        ->AddListener([hud = parts.hud] {
            if (!hud) return;
            if (GameObject* settings = hud->FindChild("SettingsPanel"))
                if (auto* panel = settings->GetComponent<SettingsPanel>()) panel->Open();
        });
    panel->SetActive(false);
    pause->pausePanel = panel;
}

// The mission's opening hint, which hides itself after a while. It is built before the panels
// that block clicks, so that they lie over it.
void AddHint(SceneParts& parts) {
    auto* hint = Label(parts.hud.get(), "Hint", {390, 300, 500, 50},
                       "Take the deer before the clock runs out", 30);
    auto* hider = hint->gameObject().AddComponent<ObjectHider>();
    hider->objectToHide = &hint->gameObject();
}

// The scope's zoom slider under the HUD, shown while the scope is raised; its range covers the
// carried gun's zoom steps, so the step it gives stays inside the gun's list.
void AddZoomSlider(SceneParts& parts) {
    auto* object = GameObject::Create("ZoomSlider", parts.hud.get());
    auto* slider = object->AddComponent<engine::Slider>();
    // Left of the button column, so that the shown slider covers none of the buttons.
    slider->rect = {1020, 180, 60, 320};
    slider->minValue = 0;
    const int slot = sniper::GunHandler::CarriedSlotFromFlags();
    sniper::Gun* gun = parts.guns->guns[static_cast<std::size_t>(slot)].get();
    const std::size_t steps = gun ? gun->zoomFOVs.size() : 1;
    slider->maxValue = static_cast<float>(steps > 0 ? steps - 1 : 0);
    slider->wholeNumbers = true;

    auto* zooming = parts.player->AddComponent<ScrollbarZooming>();
    zooming->slider = object;
    zooming->sliderScript = slider;
    zooming->gunHandle = parts.guns;
    slider->AddListener([z = Ref<ScrollbarZooming>(zooming)](float) {
        if (z) z->DoZoom();
    });
    object->SetActive(false);
}

// A plain tree of the world: a trunk and a crown, with no collider, so that it never stops a
// bullet. The meadow and the upland plant conifers, the autumn wood broadleaf trees.
GameObject* BuildTree(Biome biome) {
    auto* tree = GameObject::Create("Tree");
    auto* trunk = GameObject::Create("Trunk", tree);
    trunk->transform().localScale = {0.5f, 4, 0.5f};
    MarkTrunk(trunk, 0.5f, 1);  // deer walk round the trunk, through the crown's shade
    auto* crown = GameObject::Create("Crown", tree);
    crown->transform().localPosition = {0, 5, 0};
    crown->transform().localScale = {3, 3, 3};
    const SceneryColors colors = SceneryColorsOf(biome);
    if (biome == Biome::AutumnWood)
        AddLook(tree, engine::Shape::Broadleaf, {7, 10, 7}, colors.leaves[1]);
    else
        AddLook(tree, engine::Shape::Tree, {4.5f, 10, 4.5f}, colors.needles);
    return tree;
}

// Scenery that stands in the way (rocks, the trees of the woods round the clearing, the
// windmill): every such object is placed through here, on the ground at (x, z) and turned by
// `yaw` degrees, so that whatever makes a thing solid is done in one place.
GameObject* PlaceSolid(const WorldSettings& world, GameObject* group, const std::string& name,
                       float x, float z, float yaw) {
    auto* object = GameObject::Create(name, group);
    object->transform().SetPosition(GroundPoint(world, x, z));
    object->transform().SetEulerAngles({0, yaw, 0});
    return object;
}

// A repeatable value in [0, 1) for an integer, so that the scenery is the same every time
// without touching the game's random numbers.
float Scatter(int n) {
    auto u = static_cast<std::uint32_t>(n) * 2654435761u;
    u ^= u >> 15;
    u *= 2246822519u;
    u ^= u >> 13;
    return static_cast<float>(u & 0xffffffu) / 16777216.0f;
}

// A point on a loose ring round the clearing: the golden angle between neighbours, the reach
// between `from` and `to` clearing radii.
engine::Vec3 RingPoint(const WorldSettings& world, int i, float from, float to, float turn) {
    const float angle = static_cast<float>(i) * 2.39996f + turn;
    const float reach = world.clearingRadius * (from + (to - from) * Scatter(i * 7 + 3));
    return {world.clearing.x + reach * std::cos(angle), 0,
            world.clearing.z + reach * std::sin(angle)};
}

// Grey boulders on a loose ring outside the clearing, placed the same way every time (the
// game's random numbers are left alone) and sunk a little into the ground, and a few smaller
// stones among the trees further out.
void AddRocks(const WorldSettings& world) {
    GameObject* group = Group("Rocks");
    const engine::Color stone = SceneryColorsOf(world.biome).rock;
    constexpr int kRocks = 14;
    for (int i = 0; i < kRocks + 10; ++i) {
        const bool boulder = i < kRocks;
        float x = 0, z = 0;
        if (boulder) {
            const float angle = static_cast<float>(i) * 2.39996f;  // the golden angle, radians
            const float reach = world.clearingRadius * (0.85f + 0.12f * static_cast<float>(i % 6));
            x = world.clearing.x + reach * std::cos(angle);
            z = world.clearing.z + reach * std::sin(angle);
        } else {
            const Vec3 p = RingPoint(world, i, 1.3f, 2.2f, 0.6f);
            x = p.x;
            z = p.z;
        }
        const float size =
            boulder ? 0.9f + 0.35f * static_cast<float>((i * 7) % 5) : 0.6f + 0.5f * Scatter(i);
        GameObject* rock = PlaceSolid(world, group, "Rock" + std::to_string(i + 1), x, z,
                                      static_cast<float>(i) * 53.0f);
        const float shade = 0.94f + 0.03f * static_cast<float>(i % 4);
        auto* look = AddLook(rock, engine::Shape::Rock, {size * 1.3f, size, size * 1.1f},
                             {stone.r * shade, stone.g * shade, stone.b * shade, 1});
        look->offset = {0, size * 0.3f, 0};
        look->variant = i;
        // Solid to a bullet, which strikes chips from it; nothing else collides with it.
        rock->tag = kRockTag;
        auto* solid = rock->AddComponent<engine::BoxCollider>();
        solid->center = {0, size * 0.3f, 0};
        solid->size = {size * 1.2f, size * 0.9f, size};
        solid->queriesOnly = true;
        MarkObstacle(rock, {size * 1.3f, size, size * 1.1f}, {0, size * 0.3f, 0});
    }
}

// The woods round the clearing: a belt of trees from one and a quarter clearing radii out,
// thicker in the autumn wood, with bushes along the clearing's edge. Bushes are foliage: a
// bullet passes through them.
void AddWoods(const WorldSettings& world) {
    const SceneryColors colors = SceneryColorsOf(world.biome);
    GameObject* woods = Group("Woods");
    const int trees = world.biome == Biome::AutumnWood ? 46 : 30;
    for (int i = 0; i < trees; ++i) {
        const Vec3 at = RingPoint(world, i, 1.25f, 2.6f, 0.3f);
        GameObject* tree = PlaceSolid(world, woods, "WoodTree" + std::to_string(i + 1), at.x, at.z,
                                      Scatter(i * 5) * 360);
        const float height = 9 + 7 * Scatter(i * 11 + 1);
        MarkTrunk(tree, 0.03f * height, 3);  // deer walk round the trunk
        // The meadow mixes leafy trees among its conifers; the upland has only conifers.
        const bool leafy = world.biome == Biome::AutumnWood
                               ? Scatter(i * 13) < 0.8f
                               : world.biome == Biome::Meadow && Scatter(i * 13) < 0.45f;
        auto* look = leafy
                         ? AddLook(tree, engine::Shape::Broadleaf,
                                   {height * 0.7f, height, height * 0.7f}, colors.leaves[i % 3])
                         : AddLook(tree, engine::Shape::Tree,
                                   {height * 0.42f, height * 1.1f, height * 0.42f}, colors.needles);
        look->variant = i;
    }
    GameObject* bushes = Group("Bushes");
    const int count = world.biome == Biome::SnowUpland ? 12 : 26;
    for (int i = 0; i < count; ++i) {
        const Vec3 at = RingPoint(world, i + 101, 0.8f, 1.35f, 1.1f);
        auto* bush = GameObject::Create("Bush" + std::to_string(i + 1), bushes);
        bush->tag = sniper::kFoliageTag;
        bush->transform().SetPosition(GroundPoint(world, at.x, at.z));
        bush->transform().SetEulerAngles({0, Scatter(i * 3) * 360, 0});
        const float size = 1.2f + 1.4f * Scatter(i * 17 + 5);
        const Vec3 extent{size * 1.4f, size, size * 1.2f};
        auto* hull = bush->AddComponent<engine::BoxCollider>();
        hull->size = extent;
        hull->center = {0, size / 2, 0};
        hull->queriesOnly = true;
        AddLook(bush, engine::Shape::Bush, extent, colors.bush)->variant = i;
    }
}

// Trees over the terrain, a windmill whose rotor turns, and in some worlds a thunderstorm.
void AddScenery(const WorldSettings& world, SceneParts& parts) {
    auto* trees = parts.terrain->AddComponent<TreeScript>();
    trees->terrain = parts.terrain->GetComponent<engine::Terrain>();
    const Biome biome = world.biome;
    trees->tree = engine::Template{"Tree", [biome] { return BuildTree(biome); }};

    GameObject* mill = PlaceSolid(world, nullptr, "Windmill", world.terrainSize.x * 0.85f,
                                  world.terrainSize.z * 0.2f, 0);
    auto* rotor = GameObject::Create("Rotor", mill);
    rotor->transform().localPosition = {0, 12, 0};
    auto* spin = rotor->AddComponent<rotateObject>();
    spin->rotationAngle = {0, 0, 1};
    spin->speed = 1.5f;
    AddLook(mill, engine::Shape::Windmill, {12, 12, 12});
    MarkObstacle(mill, {3.9f, 12, 3.9f}, {0, 6, 0});  // the legs' wide base
    AddLook(rotor, engine::Shape::Rotor, {10, 10, 10})->offset = {0, 0, 1.0f};
    AddRocks(world);
    AddWoods(world);

    if (!world.thunderstorm) return;
    auto* weather = GameObject::Create("Weather");
    weather->AddComponent<engine::AudioSource>();
    auto* storm = weather->AddComponent<LightningThundering>();
    auto flash = [weather](const char* name) {
        auto* g = GameObject::Create(name, weather);
        g->SetActive(false);
        return g;
    };
    storm->Lightthunder1 = flash("Lightning1");
    storm->Lightthunder2 = flash("Lightning2");
    storm->Lightthunder3 = flash("Lightning3");
    storm->Lightthunder4 = flash("Lightning4");
    storm->Thundersound = engine::MakeClip("thunder", 3);
    storm->Thundersound1 = engine::MakeClip("thunder1", 3);
    storm->Thundersound2 = engine::MakeClip("thunder2", 3);
    storm->Thundersound3 = engine::MakeClip("thunder3", 3);
    storm->Raining = engine::MakeClip("rain", 30);
    storm->Playerrain1 = flash("Rain1");
    storm->Playerrain2 = flash("Rain2");
    storm->look = parts.look;
}

}  // namespace

namespace {

// A world's settings as the catalogue names it, before its look.
WorldSettings Named(int number) {
    WorldSettings w;
    const game::World& world = game::WorldAt(number);
    w.number = number;
    w.buildIndex = world.buildIndex;
    w.name = world.sceneName;
    return w;
}

}  // namespace

WorldSettings WorldOne() { return Named(1); }

WorldSettings WorldTwo() {
    WorldSettings w = Named(2);
    w.loadingArt = "loadcard_world2";
    w.menuTint = {1.15f, 0.85f, 0.7f, 1};
    w.terrainSize = {500, 45, 500};
    w.groundBase = 14;
    w.hillHeight = 4;
    w.hillLength = 110;
    w.hillPhase = 1.3f;
    w.clearing = {260, 0, 240};
    w.clearingRadius = 65;
    w.waypointRadius = 45;
    w.waypointCount = 9;
    w.waypointTurn = 15;
    w.spawnOffsets = {{0, 0, -22}, {-24, 0, 10}, {22, 0, 18}, {4, 0, 26}};
    w.endPoints = {{6, 0, 240}, {494, 0, 240}, {260, 0, 494}, {260, 0, 6}};
    w.destroyers = {{"Gorge", {60, 4, 440}, {60, 12, 40}}, {"Cliff", {460, 2, 60}, {40, 30, 40}}};
    w.playerOffset = {-4, 0, -5};
    w.advertOnPause = true;
    w.thunderstorm = true;
    w.biome = Biome::AutumnWood;
    return w;
}

WorldSettings WorldThree() {
    WorldSettings w = Named(3);
    w.loadingArt = "loadcard_world3";
    w.menuTint = {1.2f, 1.3f, 1.45f, 1};
    w.terrainSize = {450, 50, 450};
    w.groundBase = 16;
    w.hillHeight = 5;
    w.hillLength = 100;
    w.hillPhase = 2.6f;
    w.clearing = {220, 0, 230};
    w.clearingRadius = 58;
    w.waypointRadius = 38;
    w.waypointCount = 10;
    w.waypointTurn = 9;
    w.spawnOffsets = {{-16, 0, -16}, {18, 0, -10}, {0, 0, 22}};
    w.endPoints = {{6, 0, 230}, {444, 0, 230}, {220, 0, 444}};
    w.destroyers = {{"River", {225, 3, 12}, {450, 8, 10}},
                    {"Cliff", {40, 2, 410}, {40, 30, 40}},
                    {"Ravine", {420, 4, 420}, {30, 12, 30}}};
    w.playerOffset = {3, 0, -4};
    w.thunderstorm = true;
    w.biome = Biome::SnowUpland;
    return w;
}

// The look of each world of the catalogue, in its order.
constexpr std::array<WorldSettings (*)(), 3> kWorldLooks = {WorldOne, WorldTwo, WorldThree};
static_assert(kWorldLooks.size() == game::kWorlds.size(),
              "every world of the catalogue has a look");

WorldSettings WorldSettingsOf(int number) {
    const int n = std::clamp(number, 1, game::kWorldCount);
    return kWorldLooks[static_cast<std::size_t>(n - 1)]();
}

std::vector<WorldSettings> MissionWorlds() {
    std::vector<WorldSettings> worlds;
    for (int n = 1; n <= game::kWorldCount; ++n) worlds.push_back(WorldSettingsOf(n));
    return worlds;
}

float GroundHeight(const WorldSettings& w, float x, float z) {
    const float length = w.hillLength > 1 ? w.hillLength : 1;
    const float k = 2 * kPi / length;
    const float hills =
        0.6f * std::sin(k * x + w.hillPhase) * std::cos(0.77f * k * z + 0.5f * w.hillPhase) +
        0.4f * std::sin(0.48f * k * (x + z) + 1.7f * w.hillPhase);
    const float ripple = std::sin(0.35f * k * x + w.hillPhase) * std::cos(0.3f * k * z);
    const float fromCentre = std::hypot(x - w.clearing.x, z - w.clearing.z);
    const float rise = SmoothStep(w.clearingRadius, 1.5f * w.clearingRadius, fromCentre);
    return w.groundBase + w.hillHeight * rise * hills + w.rippleHeight * ripple;
}

int MissionNumberToBuild() {
    const int stored = progress::Prefs::GetInt(keys::kNextMissionNum, game::kFirstMission);
    return std::clamp(stored, game::kFirstMission, game::kLastMission);
}

Vec3 GroundPoint(const WorldSettings& world, float x, float z) {
    return {x, GroundHeight(world, x, z), z};
}

std::vector<Vec3> WaypointPositions(const WorldSettings& world) {
    std::vector<Vec3> out;
    const int count = std::max(world.waypointCount, 0);
    for (int i = 0; i < count; ++i) {
        const float angle =
            (world.waypointTurn + 360.0f * static_cast<float>(i) / count) * kPi / 180;
        const float x = world.clearing.x + world.waypointRadius * std::cos(angle);
        const float z = world.clearing.z + world.waypointRadius * std::sin(angle);
        out.push_back(GroundPoint(world, x, z));
    }
    return out;
}

void BuildMission(const WorldSettings& world) {
    ArmSniperKit();
    SceneParts parts;
    BuildTerrain(world, parts);
    BuildMissionController(parts);
    BuildPlayer(world, parts);
    BuildWaypoints(world);
    BuildEscapes(world);
    BuildDestroyers(world);
    BuildSpawnPoints(world);
    BuildSounds();
    BuildScore();
    BuildHud(parts);
    AddZoomSlider(parts);
    AddHint(parts);
    AddPausePanel(world, parts);
    AddScenery(world, parts);
    // The settings panel over everything else of the HUD, the pause panel included.
    BuildSettingsPanel(parts.hud.get());
}

engine::SceneEntry MissionSceneEntry(WorldSettings world) {
    const int index = world.buildIndex;
    std::string name = world.name;
    return {index, std::move(name), [world = std::move(world)] { BuildMission(world); }};
}

}  // namespace scenes

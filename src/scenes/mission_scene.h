#pragma once
// The mission scenes of the three worlds, built by one builder from per-world settings.
//
// Every mission scene holds: the terrain; the player on a raised hide with the main camera, the
// six guns, both input controllers and the bullet-time camera; the deer waypoints ("Destination")
// on a ring around the clearing; the escape points ("EndPoint") near the edges, outside the
// escape area, a large trigger that removes deer leaving it; destroying colliders ("destroyer")
// away from the deer's paths; the spawn points with the four deer templates; the shot sounds;
// the score keeper; the mission table and controller on the object "MissionManager"; and the HUD
// under the root "HUD".
#include <string>
#include <string_view>
#include <vector>

#include "game/catalogue.h"
#include "platform/engine/math.h"
#include "platform/engine/scene_manager.h"
#include "platform/engine/ui.h"
#include "scenes/world_looks.h"

namespace scenes {

// A solid box of the scene, placed by its centre on x/z; it stands on the ground there.
struct GroundBox {
    std::string name;
    engine::Vec3 center;  // x and z; y is how far the box is sunk below the ground (metres)
    engine::Vec3 size;
};

// What makes one world's mission scene its own, and how the world looks elsewhere (its loading
// card, its entry in the menu). Its build index and scene name are the catalogue's. Positions are
// on x/z (y unused) and measured from the terrain's corner at the origin.
struct WorldSettings {
    int number = 1;  // the catalogue's world (game::WorldAt)
    int buildIndex = game::WorldAt(1).buildIndex;
    std::string name = game::WorldAt(1).sceneName;

    // The picture of its loading cards, and the light over its picture on the menu's entry.
    const char* loadingArt = "loadcard_world1";
    engine::Color menuTint{1, 1, 1, 1};

    // The ground: size, a flat base height, and gentle hills that fade out over the clearing so
    // that shots from the hide are not blocked.
    engine::Vec3 terrainSize{400, 40, 400};
    float groundBase = 12;
    float hillHeight = 3;       // metres from the base to a crest, outside the clearing
    float hillLength = 90;      // metres between two crests
    float hillPhase = 0;        // shifts the hills so that each world has its own ground
    float rippleHeight = 0.3f;  // the small unevenness left inside the clearing

    // The clearing where the deer wander, with the waypoints on a ring around its centre.
    engine::Vec3 clearing{200, 0, 200};
    float clearingRadius = 60;  // flat inside, hills from one and a half times this out
    float waypointRadius = 40;
    int waypointCount = 8;
    float waypointTurn = 0;  // degrees the ring is turned by

    // Spawn points, as offsets from the clearing's centre, and the side of their square
    // footprint (the spawn point's scale).
    std::vector<engine::Vec3> spawnOffsets{{0, 0, -18}, {-20, 0, 14}, {21, 0, 16}};
    float spawnFootprint = 12;
    float spawnHeight = 20;  // above the ground: new deer are dropped onto it

    // Escape points near the edges; the escape area keeps this far from every edge, so that a
    // fleeing deer leaves it well before it reaches its escape point.
    std::vector<engine::Vec3> endPoints{{6, 0, 200}, {394, 0, 200}, {200, 0, 394}};
    float escapeMargin = 25;

    // Destroying colliders (a river, a cliff), away from the waypoints.
    std::vector<GroundBox> destroyers{{"River", {200, 3, 12}, {400, 8, 10}},
                                      {"Cliff", {375, 2, 375}, {30, 25, 30}}};

    // The hide: the player's place as an offset from the clearing's centre, its height above
    // the ground and the camera's height above the player.
    engine::Vec3 playerOffset{0, 0, -6};
    float hideHeight = 5;
    float eyeHeight = 1.7f;

    // The pause controller: the variant that also asks for an advert when the player pauses
    // (`_mypauseManager`), or the plain one (`_pausemanager`).
    bool advertOnPause = false;
    // A thunderstorm plays over the mission.
    bool thunderstorm = false;
    // How the world looks: its ground, grass, trees and far hills (see world_looks.h).
    Biome biome = Biome::Meadow;
};

// The worlds of the catalogue, each with its look: "Big Buck 1" (index 4), "red stag" (index 5),
// "Mission1" (index 6).
WorldSettings WorldOne();
WorldSettings WorldTwo();
WorldSettings WorldThree();
// World `number` of the catalogue (held within its worlds), and all of them in order.
WorldSettings WorldSettingsOf(int number);
std::vector<WorldSettings> MissionWorlds();

// Ground height above the terrain's corner at (x, z).
float GroundHeight(const WorldSettings& world, float x, float z);
// The point on the ground at (x, z).
engine::Vec3 GroundPoint(const WorldSettings& world, float x, float z);
// Where the waypoints stand, in ring order.
std::vector<engine::Vec3> WaypointPositions(const WorldSettings& world);

// The mission a scene being built now plays (the saved "NextMissionNum", kept within 1..30):
// its number within its world sets the time of day and the clouds.
int MissionNumberToBuild();

// Screen rectangles of the HUD's buttons on the 1280x720 screen; the touch controller's fire and
// zoom areas are the same rectangles.
inline constexpr engine::Rect kSlowMotionButtonRect{1100, 164, 160, 160};
inline constexpr engine::Rect kZoomButtonRect{1100, 340, 160, 160};
inline constexpr engine::Rect kFireButtonRect{1100, 520, 160, 160};

// Tag of the boulders: a bullet that strikes one raises chips of stone instead of dust.
inline constexpr const char* kRockTag = "Rock";

// Builds the mission scene of `world` into the scene being loaded.
void BuildMission(const WorldSettings& world);
// The build-list entry of `world`.
engine::SceneEntry MissionSceneEntry(WorldSettings world);

}  // namespace scenes

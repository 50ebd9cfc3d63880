#pragma once
// How each world's missions look: a green summer meadow, an autumn woodland, a snowy upland. A
// world gives the ground, the grass, the trees and the far hills their colours; the mission's
// number within its world sets the time of day and the cloud cover, the same way every time.
#include "platform/engine/renderer.h"

namespace scenes {

enum class Biome { Meadow, AutumnWood, SnowUpland };

// The time of day (hours, 0..24) and the cloud cover (0..1) of a mission of a world.
struct MissionWeather {
    float hour = 12;
    float cloudCover = 0.3f;
};
MissionWeather WeatherOf(Biome biome, int missionNumber);

// The sun's direction (the way its light travels) at `hour` in `biome`: it rises in the east
// (+x), stands in the south (-z) at noon and sets in the west, higher in summer than in winter.
engine::Vec3 SunDirection(Biome biome, float hour);

// Fills `look` for a mission of `biome`; `storm` when a thunderstorm plays over it.
void ApplyWorldLook(engine::SceneLook& look, Biome biome, int missionNumber, bool storm);

// The colours the scenery of a world is given.
struct SceneryColors {
    engine::Color needles;    // conifers
    engine::Color leaves[3];  // broadleaf crowns, picked by variant
    engine::Color bush;
    engine::Color rock;
};
SceneryColors SceneryColorsOf(Biome biome);

}  // namespace scenes

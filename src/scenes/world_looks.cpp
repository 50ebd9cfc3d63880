#include "scenes/world_looks.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace scenes {
namespace {

using engine::Color;
using engine::Vec3;

constexpr float kPi = 3.14159265358979f;

Color Mix(Color a, Color b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
            a.a + (b.a - a.a) * t};
}
Color Scale(Color c, float k) { return {c.r * k, c.g * k, c.b * k, c.a}; }

float Smooth(float from, float to, float v) {
    const float t = std::clamp((v - from) / (to - from), 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}

// The ten missions of each world, one column each: the hour of day, then the cloud cover.
struct Day {
    float hour, cover;
};
constexpr std::array<std::array<Day, 10>, 3> kDays = {{
    // Summer meadow: mostly fair, from early morning to a golden evening.
    {{{9.5f, 0.15f},
      {12.0f, 0.3f},
      {16.5f, 0.2f},
      {7.5f, 0.35f},
      {14.0f, 0.5f},
      {18.6f, 0.25f},
      {11.0f, 0.1f},
      {17.5f, 0.45f},
      {8.5f, 0.6f},
      {13.0f, 0.35f}}},
    // Autumn woodland: later light, more cloud before the storm.
    {{{15.5f, 0.45f},
      {10.5f, 0.55f},
      {17.4f, 0.4f},
      {12.5f, 0.65f},
      {9.0f, 0.5f},
      {16.5f, 0.7f},
      {13.5f, 0.45f},
      {8.3f, 0.6f},
      {14.5f, 0.75f},
      {11.5f, 0.5f}}},
    // Snowy upland: a short winter day with a low sun.
    {{{11.0f, 0.4f},
      {13.5f, 0.55f},
      {10.0f, 0.35f},
      {14.5f, 0.6f},
      {12.0f, 0.45f},
      {9.5f, 0.5f},
      {15.0f, 0.4f},
      {12.5f, 0.7f},
      {10.5f, 0.55f},
      {13.0f, 0.45f}}},
}};

// The sun's highest elevation at noon, degrees: summer, autumn, winter.
constexpr std::array<float, 3> kNoonElevation = {62, 42, 21};

int Index(Biome b) { return static_cast<int>(b); }

struct Ground {
    Color low, patch, steep, grassRoot, grassTip;
    float grass, flowers, heather, snow;
    Color flower, flower2;
    Color ridge;
    float ridgeHeight, snowLine;
};

constexpr std::array<Ground, 3> kGrounds = {{
    // A green summer meadow with yellow and white flowers, and blue-green hills far off.
    {{0.28f, 0.45f, 0.16f, 1},
     {0.44f, 0.55f, 0.19f, 1},
     {0.46f, 0.43f, 0.37f, 1},
     {0.16f, 0.31f, 0.09f, 1},
     {0.50f, 0.63f, 0.25f, 1},
     1.0f,
     0.16f,
     0.0f,
     0.0f,
     {0.97f, 0.84f, 0.18f, 1},
     {0.96f, 0.95f, 0.92f, 1},
     {0.25f, 0.36f, 0.27f, 1},
     85,
     1},
    // Autumn woodland: fallen russet and gold leaves, dry grass, heather, dark wooded ridges.
    {{0.54f, 0.33f, 0.13f, 1},
     {0.72f, 0.52f, 0.16f, 1},
     {0.36f, 0.29f, 0.22f, 1},
     {0.30f, 0.28f, 0.11f, 1},
     {0.70f, 0.58f, 0.28f, 1},
     0.55f,
     0.0f,
     0.22f,
     0.0f,
     {0.97f, 0.84f, 0.18f, 1},
     {0.96f, 0.95f, 0.92f, 1},
     {0.30f, 0.24f, 0.18f, 1},
     110,
     1},
    // A snowy upland: snow with a few dry stalks through it, and white-capped mountains.
    {{0.87f, 0.90f, 0.95f, 1},
     {0.77f, 0.81f, 0.88f, 1},
     {0.43f, 0.43f, 0.46f, 1},
     {0.42f, 0.38f, 0.27f, 1},
     {0.74f, 0.67f, 0.48f, 1},
     0.25f,
     0.0f,
     0.0f,
     0.85f,
     {0.97f, 0.84f, 0.18f, 1},
     {0.96f, 0.95f, 0.92f, 1},
     {0.40f, 0.44f, 0.52f, 1},
     260,
     0.42f},
}};

}  // namespace

MissionWeather WeatherOf(Biome biome, int missionNumber) {
    // Missions 1..10, 11..20 and 21..30 run through the same ten days of their world.
    const int inWorld = ((missionNumber - 1) % 10 + 10) % 10;
    const Day& day =
        kDays[static_cast<std::size_t>(Index(biome))][static_cast<std::size_t>(inWorld)];
    return {day.hour, day.cover};
}

Vec3 SunDirection(Biome biome, float hour) {
    const float noon = kNoonElevation[static_cast<std::size_t>(Index(biome))] * kPi / 180;
    // From 6 in the morning to 6 in the evening; never quite below the horizon.
    const float dayShare = std::clamp((hour - 6) / 12, 0.0f, 1.0f);
    const float elevation = std::max(noon * std::sin(kPi * dayShare), 3 * kPi / 180);
    const float azimuth = (hour - 12) / 12 * kPi;  // 0: south; -: east, +: west
    // Towards the sun: south is -z, east +x.
    const Vec3 toSun{-std::sin(azimuth) * std::cos(elevation), std::sin(elevation),
                     -std::cos(azimuth) * std::cos(elevation)};
    return -toSun;
}

void ApplyWorldLook(engine::SceneLook& look, Biome biome, int missionNumber, bool storm) {
    const MissionWeather weather = WeatherOf(biome, missionNumber);
    const Vec3 sun = SunDirection(biome, weather.hour);
    const float elevation = std::asin(std::clamp(-sun.y, -1.0f, 1.0f));  // radians
    const float cover = storm ? std::max(weather.cloudCover, 0.6f) : weather.cloudCover;
    const float low = 1 - Smooth(0.06f, 0.6f, elevation);  // 1 for a sun near the horizon
    const bool winter = biome == Biome::SnowUpland;

    // The sun: white-gold high up, orange low down, paler and colder in winter; clouds dim it.
    Color sunColor = Mix({0.95f, 0.88f, 0.74f, 1}, {1.0f, 0.58f, 0.30f, 1}, low * 0.85f);
    if (winter) sunColor = Mix(sunColor, {0.92f, 0.94f, 1.0f, 1}, 0.45f);
    const float strength = (0.55f + 0.35f * Smooth(0.03f, 0.5f, elevation)) *
                           (1 - 0.55f * cover * cover) * (storm ? 0.85f : 1.0f);
    look.sunColor = Scale(sunColor, strength);
    look.sunDirection = sun;

    // The sky: deep blue overhead at noon, paler and warmer at its foot when the sun is low,
    // grey as the clouds close in.
    Color top = Mix({0.22f, 0.45f, 0.82f, 1}, {0.30f, 0.44f, 0.70f, 1}, low);
    Color horizon = Mix({0.70f, 0.81f, 0.93f, 1}, {0.96f, 0.78f, 0.58f, 1}, low * 0.9f);
    if (winter) horizon = Mix(horizon, {0.80f, 0.86f, 0.95f, 1}, 0.4f);
    const Color overcast = storm ? Color{0.40f, 0.43f, 0.48f, 1} : Color{0.62f, 0.65f, 0.70f, 1};
    const float grey = Smooth(0.3f, 1.0f, cover) * (storm ? 0.85f : 0.7f);
    top = Mix(top, overcast, grey);
    horizon = Mix(horizon, Scale(overcast, 1.2f), grey * 0.8f);
    look.skyTop = top;
    look.skyHorizon = horizon;
    look.hazeColor = Mix(horizon, {0.72f, 0.80f, 0.92f, 1}, 0.35f);
    const Ground& g = kGrounds[static_cast<std::size_t>(Index(biome))];
    look.fogColor = Mix(horizon, g.low, 0.12f);
    look.fogDensity = (storm ? 0.0034f : 0.0022f) + (winter ? 0.0006f : 0.0f);
    // Light from the sky: stronger under cloud, when the sun's share is smaller.
    look.skyLight = Scale(Mix(top, {0.62f, 0.66f, 0.72f, 1}, 0.4f), 0.55f + 0.25f * cover);
    // As an eye or a camera does, the light is taken up or down so that flat ground in the open
    // comes out about as bright whatever the hour and the clouds: a grey day is not a dark one.
    // A storm stays darker; snow throws back so much light that winter days stand brighter.
    auto luminance = [](Color c) { return 0.3f * c.r + 0.59f * c.g + 0.11f * c.b; };
    const float onFlat =
        luminance(look.skyLight) + luminance(look.sunColor) * std::max(-sun.y, 0.0f);
    const float wanted = (storm ? 0.82f : 1.05f) * (winter ? 1.08f : 1.0f);
    const float exposure = std::clamp(wanted / std::max(onFlat, 0.05f), 0.8f, 2.4f);
    look.sunColor = Scale(look.sunColor, exposure);
    look.skyLight = Scale(look.skyLight, exposure);

    look.cloudCover = cover;
    // Warm only under a low sun in fair weather; grey cloud stays grey.
    look.cloudColor =
        Mix({1.0f, 0.98f, 0.95f, 1}, {1.0f, 0.72f, 0.52f, 1}, low * 0.6f * (1 - cover));
    look.storminess = storm ? 0.55f + 0.3f * cover : 0.0f;
    const float windy = storm ? 3.5f : 1.2f + 1.6f * cover;
    look.wind = Vec3{0.9f, 0, 0.4f}.normalized() * windy;

    look.groundLow = g.low;
    look.groundPatch = g.patch;
    look.groundSteep = g.steep;
    look.grassRoot = g.grassRoot;
    look.grassTip = g.grassTip;
    look.grassDensity = g.grass;
    look.flowers = g.flowers;
    look.flowerColor = g.flower;
    look.flowerColor2 = g.flower2;
    look.heather = g.heather;
    look.snow = g.snow;
    look.ridgeColor = g.ridge;
    look.ridgeHeight = g.ridgeHeight;
    look.ridgeSnowLine = g.snowLine;
}

SceneryColors SceneryColorsOf(Biome biome) {
    switch (biome) {
        case Biome::Meadow:
            return {{0.13f, 0.29f, 0.15f, 1},
                    {{0.27f, 0.46f, 0.16f, 1}, {0.34f, 0.52f, 0.18f, 1}, {0.24f, 0.41f, 0.14f, 1}},
                    {0.20f, 0.37f, 0.13f, 1},
                    {0.50f, 0.49f, 0.46f, 1}};
        case Biome::AutumnWood:
            return {{0.12f, 0.26f, 0.14f, 1},
                    {{0.66f, 0.25f, 0.07f, 1}, {0.82f, 0.58f, 0.12f, 1}, {0.74f, 0.39f, 0.08f, 1}},
                    {0.52f, 0.28f, 0.09f, 1},
                    {0.45f, 0.42f, 0.38f, 1}};
        case Biome::SnowUpland:
            return {{0.10f, 0.22f, 0.15f, 1},
                    {{0.33f, 0.29f, 0.24f, 1}, {0.38f, 0.33f, 0.27f, 1}, {0.30f, 0.27f, 0.23f, 1}},
                    {0.28f, 0.28f, 0.22f, 1},
                    {0.47f, 0.48f, 0.51f, 1}};
    }
    return SceneryColorsOf(Biome::Meadow);
}

}  // namespace scenes

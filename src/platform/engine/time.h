#pragma once
// Game time of the current world. The engine sets it at the start of every frame; game code only
// reads it, except the time scale, which anyone may set and which takes effect on the next frame.
#include <cstdint>

#include "platform/engine/world.h"

namespace engine {

struct Time {
    // Scaled step of this frame in seconds (real step x the time scale read at frame start).
    static float deltaTime() { return State().deltaTime; }
    // Real step of this frame in seconds.
    static float unscaledDeltaTime() { return State().unscaledDeltaTime; }
    // Global time scale: 1 normal, 0 frozen, between for slow motion. Read at the start of a frame.
    static float timeScale() { return State().timeScale; }
    static void SetTimeScale(float scale) { State().timeScale = scale; }
    // Scaled seconds since the world was made (sum of deltaTime).
    static double time() { return State().time; }
    // Real seconds since the world was made.
    static double realtimeSinceStartup() { return State().realtimeSinceStartup; }
    // Frames stepped so far; the first Step is frame 1.
    static std::int64_t frameCount() { return State().frameCount; }

private:
    static detail::Clock& State() { return World::Current().clock_; }
};

}  // namespace engine

#pragma once
// Game time. The engine sets these at the start of every frame; game code only reads them,
// except `timeScale`, which anyone may set and which takes effect on the next frame.
#include <cstdint>

namespace engine {

struct Time {
    // Scaled step of this frame in seconds (real step x the time scale read at frame start).
    static inline float deltaTime = 0;
    // Real step of this frame in seconds.
    static inline float unscaledDeltaTime = 0;
    // Global time scale: 1 normal, 0 frozen, between for slow motion. Read at the start of a frame.
    static inline float timeScale = 1;
    // Scaled seconds since the engine started (sum of deltaTime).
    static inline double time = 0;
    // Real seconds since the engine started.
    static inline double realtimeSinceStartup = 0;
    // Frames stepped so far; the first Step is frame 1.
    static inline std::int64_t frameCount = 0;
};

}  // namespace engine

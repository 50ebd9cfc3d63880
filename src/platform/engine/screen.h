#pragma once
// Screen facts the game's UI and power handling read.

namespace engine {

struct Screen {
    static constexpr int width = 1280, height = 720;  // the reference UI layout size
    static constexpr int NeverSleep = -1, SystemSetting = -2;
    // How long the display may stay on without input (SystemSetting in a new world); the game
    // sets NeverSleep during play.
    static int sleepTimeout();
    static void SetSleepTimeout(int timeout);
};

}  // namespace engine

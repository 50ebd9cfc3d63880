#pragma once
// The game's own way out: Quit asks whatever runs the frames (the window, the headless loop) to
// end between two frames with status 0, as closing the window does, so progress is saved and
// the save folder let go in the usual way. The request belongs to the current world: a new one
// starts without it.
namespace engine {

class Application {
public:
    // Asks the run to end after this frame; logs it once.
    static void Quit();
    static bool quitRequested();
    // Forgets an earlier request (Engine::Reset does it).
    static void CancelQuit();
};

}  // namespace engine

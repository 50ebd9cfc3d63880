#pragma once
// The window's own controls, handled before the input mapper sees an event:
//   F11 or Alt+Enter  switch between a window and the whole screen, at any time; the player's
//                     full-screen setting follows, and a change of that setting made in the
//                     settings panel switches the window in turn;
//   focus lost        pauses a mission that is running (the pause panel shows, and the game
//                     stays paused when the window comes back);
//   Esc               closes the settings panel when it is open; on the main menu it asks
//                     "Quit the game?" (Esc again, like NO, takes the question back);
//   any other key     with quick start on, ends the wait on screen as a click does.
// The window keeps at least 640x360 pixels. Everything reaches the game as engine input.
#include <SDL.h>

namespace desktop {

class WindowControls {
public:
    static constexpr int kMinWidth = 640;
    static constexpr int kMinHeight = 360;

    // Starts following `window` (nullptr: none): sets its smallest size and takes the stored
    // full-screen setting as already applied.
    void Attach(SDL_Window* window);
    // One SDL event; true when it was used up here and is not for the input mapper.
    bool Handle(const SDL_Event& event);
    // Before a frame: a full-screen setting changed since the last frame switches the window.
    void BeginFrame();
    // Whether the window covers the whole screen now (as last asked of SDL, which some video
    // drivers report only later).
    bool fullScreen() const { return window_ && whole_; }

private:
    void ApplyFullScreen(bool whole);

    SDL_Window* window_ = nullptr;
    bool whole_ = false;
    // The stored setting as last seen: a change of it (the settings panel) switches the window
    // to it. F11's own write reaches the store only with the next frame's input, so the frame
    // before it does not look.
    bool seen_ = false;
    bool ownWritePending_ = false;
};

}  // namespace desktop

#pragma once
// The desktop front end: an SDL2 window with an OpenGL 3.3 core context (or an offscreen one)
// that shows the engine's frames. Each displayed frame: SDL events become engine input, the
// engine steps the frame exactly as headless does, then the 3D view, the UI, adverts and the
// F3 overlay are drawn and the sounds of the frame play.
#include <SDL.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "desktop/audio_output.h"
#include "desktop/frame_stats.h"
#include "desktop/input_mapper.h"
#include "desktop/play_hud.h"
#include "desktop/png.h"
#include "desktop/scene_renderer.h"
#include "desktop/screen_fit.h"
#include "desktop/shot_effects.h"
#include "desktop/ui_renderer.h"
#include "desktop/window_controls.h"

namespace desktop {

enum class WindowMode {
    Windowed,    // a resizable window, 1280x720 at first
    Fullscreen,  // the whole desktop
    Offscreen,   // no window on any display (SDL's offscreen driver through EGL)
};

struct FrontEndOptions {
    WindowMode mode = WindowMode::Windowed;
    int width = 1280;
    int height = 720;
    bool sound = true;
};

// What one Draw cost the CPU, in milliseconds.
struct DrawTimes {
    double sceneMs = 0;
    double uiMs = 0;  // UI, adverts and overlay
    // While measuring (FrontEnd::MeasurePasses): the UI's own pass, finished by the driver.
    gl::PassCost ui;
};

class FrontEnd {
public:
    FrontEnd();
    ~FrontEnd();
    FrontEnd(const FrontEnd&) = delete;
    FrontEnd& operator=(const FrontEnd&) = delete;

    // Creates the window and its GL context and starts the drawing (and the sound when asked).
    // False when there is no display or no OpenGL 3.3; failure() then says why in one line
    // for the player (and an offscreen view logs it as an error). A window refuses SDL's
    // offscreen and dummy drivers unless SDL_VIDEODRIVER asks for them: a window nobody sees
    // is no window.
    bool Open(const FrontEndOptions& options);
    void Close();
    bool open() const { return window_ != nullptr; }

    // Takes every waiting SDL event into engine input. False once the window was closed.
    bool PumpEvents();
    // One SDL event into engine input (PumpEvents calls it for each).
    void HandleEvent(const SDL_Event& event);
    // The held sticks and fingers, hover and relative mode for the frame about to be stepped.
    void BeginFrame(float realDt);
    // After a Step: the sound channels follow their sources, the shot effects take in the
    // frame's shots.
    void AfterStep();
    // Draws what the last frame left into the window's back buffer.
    DrawTimes Draw();
    // Shows the drawn frame.
    void Present();
    // Times each pass of the scene and the UI's pass (benchmarks; see gl::PassMeter).
    void MeasurePasses(bool on);
    // What the last Draw put in the back buffer, rows from the top.
    Picture ReadPixels() const;

    // Plays from build index 0 until the window is closed, the player quits (the menu's QUIT),
    // `stopRequested` says so or no scene is left. Returns the exit status (1 when there is no
    // scene at build index 0).
    int Run(const std::function<bool()>& stopRequested);
    // One frame on the real clock: the events, the frame's input, the step of the real time
    // since the last frame (at most 0.1 s), the sounds, the drawing. Returns the seconds
    // stepped, or -1 (nothing stepped) once the window has been closed.
    double PlayFrame();

    // Why the last Open failed ("" after one that worked).
    const std::string& failure() const { return failure_; }
    // Whether the last failed Open got as far as a display that answered (where a message box
    // can tell a player who started the game from a menu).
    bool failedOnADisplay() const { return failedOnADisplay_; }

    int width() const { return width_; }
    int height() const { return height_; }
    SDL_Window* window() const { return window_; }
    const InputMapper& input() const { return input_; }
    const WindowControls& controls() const { return controls_; }
    const FrameStats& stats() const { return stats_; }
    SceneRenderer& scene() { return *scene_; }
    const ShotEffects& effects() const { return effects_; }

private:
    void UpdateSize();
    bool Fail(const FrontEndOptions& options, std::string why);

    SDL_Window* window_ = nullptr;
    SDL_GLContext context_ = nullptr;
    int width_ = 0, height_ = 0;
    std::unique_ptr<SceneRenderer> scene_;
    std::unique_ptr<UiRenderer> ui_;
    InputMapper input_;
    WindowControls controls_;
    ShotEffects effects_;
    PlayHud hud_;
    AudioOutput audio_;
    FrameStats stats_;
    bool videoStarted_ = false;
    std::chrono::steady_clock::time_point lastFrame_{};
    bool framed_ = false;  // PlayFrame has run once
    std::string failure_;
    bool failedOnADisplay_ = false;
    bool measuring_ = false;
    gl::PassMeter uiMeter_;
};

// Why no window can be opened here ("" when DISPLAY or WAYLAND_DISPLAY is set).
std::string NoDisplayReason();

// Shows a message box over the desktop (or logs the message when none can be shown); for
// faults that end the game before its window opens, such as a second instance.
void ShowErrorBox(const std::string& title, const std::string& message);

}  // namespace desktop

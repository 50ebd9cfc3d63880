#pragma once
// Turns SDL events into engine input for the next frame.
//
// Mouse: over the UI the left button presses buttons (on release over the button it went down
// on) and drags sliders. In a mission a left click fires and dragging with the left button aims;
// while the scope is raised the mouse is in relative mode and every move aims, and a left press
// fires at once. The right button or Z raises and lowers the scope, the wheel changes the zoom
// step, Esc pauses and resumes, F3 shows the frame-time overlay. Fingers go to the touch
// controller (a finger on a UI button presses it instead). A gamepad aims with either stick,
// fires with the right trigger, scopes with a shoulder button, pauses with Start and presses the
// hovered UI button with A. A full-screen advert takes every click.
#include <SDL.h>

#include <map>

#include "desktop/screen_fit.h"
#include "desktop/ui_renderer.h"
#include "platform/engine/ref.h"
#include "platform/engine/ui.h"

namespace desktop {

class InputMapper {
public:
    InputMapper() = default;
    ~InputMapper();
    InputMapper(const InputMapper&) = delete;
    InputMapper& operator=(const InputMapper&) = delete;

    // Degrees turned per window pixel of mouse movement, for a 60 degree view; a narrower view
    // (the scope) turns proportionally less, so the aim stays under the pointer.
    float mouseDegreesPerPixel = 0.1f;
    // Degrees a second a gamepad stick turns fully pushed, for a 60 degree view.
    float stickDegreesPerSecond = 90;

    void SetFit(const ScreenFit& fit) { fit_ = fit; }
    // One SDL event.
    void Handle(const SDL_Event& event);
    // Between events and the engine's step: held sticks and fingers become this frame's input,
    // the hover follows the widgets, relative mode follows the scope. `realDt` is the frame's
    // real time.
    void BeginFrame(float realDt);

    bool quitRequested() const { return quit_; }
    // F3 flips it.
    bool statsShown() const { return stats_; }
    const PointerLook& pointer() const { return pointer_; }

private:
    struct Finger {
        float x = 0, y = 0, dx = 0, dy = 0;  // reference pixels
        bool began = false;
        bool lifted = false;  // up before its first frame: delivered once, then forgotten
        engine::Ref<engine::Button> button;  // put down on a UI button
    };
    void MouseDown(const SDL_MouseButtonEvent& e);
    void MouseUp(const SDL_MouseButtonEvent& e);
    void MouseMove(const SDL_MouseMotionEvent& e);
    void Key(const SDL_KeyboardEvent& e);
    void PadButton(const SDL_ControllerButtonEvent& e);
    void PadAxis(const SDL_ControllerAxisEvent& e);
    void FingerEvent(const SDL_TouchFingerEvent& e);
    void ClickAt(float refX, float refY);
    // Aim by a window-pixel movement of the mouse.
    void AimByPixels(float dx, float dy);
    void DragSlider(float windowX, float windowY);

    ScreenFit fit_;
    PointerLook pointer_;
    bool quit_ = false;
    bool stats_ = false;
    float mouseX_ = -1, mouseY_ = -1;  // window pixels
    bool leftDown_ = false;
    bool dragged_ = false;  // the left button moved far enough to be an aim drag
    float downX_ = 0, downY_ = 0;
    bool relative_ = false;
    engine::Ref<engine::Slider> slider_;  // dragged now
    std::map<SDL_FingerID, Finger> fingers_;
    std::map<SDL_JoystickID, SDL_GameController*> pads_;
    float stickX_ = 0, stickY_ = 0;
    bool triggerHeld_ = false;
};

}  // namespace desktop

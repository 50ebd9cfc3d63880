#pragma once
// Turns SDL events into engine input for the next frame.
//
// In a mission in play the mouse aims all the time, scoped or not, with the pointer hidden and
// held in the window (relative mode): the left button fires, the right button or Z raises and
// lowers the scope, the wheel or + and - zoom it, Q or Shift starts slow motion, Esc pauses.
// Paused, over an advert, on the results screen and in menus the pointer is shown and the left
// button presses buttons (on release over the button it went down on) and drags sliders.
// Space or Enter presses the touch prompt on screen (the intro's skip, the splash's touch);
// Esc or Enter closes a full-screen advert once its close button shows, and the advert takes
// every click and key before that. F1 or H shows and hides the controls card, which any other
// key or button also puts away; F3 shows the frame-time overlay. Fingers go to the touch
// controller (a finger on a UI button presses it instead). A gamepad aims with either stick,
// fires with the right trigger, scopes with a shoulder button, pauses with Start, and with A
// presses the prompt (else the hovered UI button) and closes an advert.
//
// The look follows two settings of the progress store: "SettingsMouseSensitivity", a percent
// of the standard feel (25..400, default 100), and "SettingsInvertY" ("true": moving the mouse
// up looks down).
#include <SDL.h>

#include <map>
#include <string_view>

#include "desktop/screen_fit.h"
#include "desktop/ui_renderer.h"
#include "platform/engine/ref.h"
#include "platform/engine/ui.h"

namespace desktop {

// The look settings the mouse follows, read from the progress store.
struct LookSettings {
    static constexpr std::string_view kSensitivityKey = "SettingsMouseSensitivity";
    static constexpr std::string_view kInvertYKey = "SettingsInvertY";
    static constexpr int kDefaultPercent = 100;
    static constexpr int kLowestPercent = 25;
    static constexpr int kHighestPercent = 400;

    float sensitivity = 1;  // multiplies the standard feel
    bool invertY = false;

    // The stored settings, a sensitivity outside its range brought to the nearest end.
    static LookSettings Stored();
};

class InputMapper {
public:
    InputMapper() = default;
    ~InputMapper();
    InputMapper(const InputMapper&) = delete;
    InputMapper& operator=(const InputMapper&) = delete;

    // Degrees turned per window pixel of mouse movement at the standard sensitivity, for a
    // 60 degree view; a narrower view (the scope) turns proportionally less, so the view moves
    // about as far on the screen as the mouse at every zoom step.
    float mouseDegreesPerPixel = 0.1f;
    // Degrees a second a gamepad stick turns fully pushed, for a 60 degree view.
    float stickDegreesPerSecond = 90;

    void SetFit(const ScreenFit& fit) { fit_ = fit; }
    // One SDL event.
    void Handle(const SDL_Event& event);
    // Between events and the engine's step: held sticks and fingers become this frame's input,
    // the hover follows the widgets, the pointer is captured exactly while a mission is in play.
    // `realDt` is the frame's real time.
    void BeginFrame(float realDt);

    bool quitRequested() const { return quit_; }
    // F3 flips it.
    bool statsShown() const { return stats_; }
    // The mouse aims (a mission in play); the pointer is hidden and held in the window.
    bool aiming() const { return aiming_; }
    const PointerLook& pointer() const { return pointer_; }

private:
    struct Finger {
        float x = 0, y = 0, dx = 0, dy = 0;  // reference pixels
        bool began = false;
        bool lifted = false;  // up before its first frame: delivered once, then forgotten
        engine::Ref<engine::Button> button;  // put down on a UI button
    };
    // Holds or frees the pointer as the game is now in play or not.
    void SyncAiming();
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
    // Puts the controls card away; true when it was up.
    static bool PutCardAway();

    ScreenFit fit_;
    PointerLook pointer_;
    LookSettings look_;
    bool quit_ = false;
    bool stats_ = false;
    float mouseX_ = -1, mouseY_ = -1;  // window pixels
    bool leftDown_ = false;
    bool aiming_ = false;
    engine::Ref<engine::Slider> slider_;  // dragged now
    std::map<SDL_FingerID, Finger> fingers_;
    std::map<SDL_JoystickID, SDL_GameController*> pads_;
    float stickX_ = 0, stickY_ = 0;
    bool triggerHeld_ = false;
};

}  // namespace desktop

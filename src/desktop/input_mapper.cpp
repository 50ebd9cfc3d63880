/*
 * Turns SDL events into aiming, shooting, menu clicks and touches. Handle sorts events as they
 * arrive, and BeginFrame then does the per-frame work: it rereads the look settings, turns the
 * view by the stick, passes on the touches and refreshes the hovered button. The flag `aiming_`,
 * kept by SyncAiming, decides whether the mouse turns the view or works the UI. Calls into
 * `actions` are made at once, while button clicks, slider values and touches are queued through
 * Engine::PostInput. Positions pass through `fit_` from window pixels to reference points before
 * they are compared with widgets.
 */
#include "desktop/input_mapper.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "desktop/advert_overlay.h"
#include "desktop/player_actions.h"
#include "hud/controls_card.h"
#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/progress_store/prefs.h"
#include "platform/sniper_kit/input_state.h"

namespace desktop {
namespace {

using sniper::InputDevice;

// Each input handler calls this, so the active device follows whatever was used last; SyncAiming
// reads it back to choose whether to hold the pointer.
void Using(InputDevice device) { sniper::SetActiveInputDevice(device); }
// Stick values below this are the stick at rest.
constexpr float kStickDeadZone = 0.15f;

// Maps a raw axis to -1..1 with the dead zone cut out and the rest stretched, so motion starts
// from 0 at its edge instead of jumping. Raw 16384 is about 0.5, which gives (0.5 - 0.15) / 0.85,
// about 0.41. The clamp catches -32768, which lies just past -1.
float Stick(Sint16 raw) {
    const float v = std::clamp(static_cast<float>(raw) / 32767.0f, -1.0f, 1.0f);
    if (std::fabs(v) < kStickDeadZone) return 0;
    return (v - std::copysign(kStickDeadZone, v)) / (1 - kStickDeadZone);
}

// The top-most shown, interactable slider under a reference point.
engine::Slider* SliderAt(float x, float y) {
    // Widgets drawn later cover earlier ones, so the list is searched from its end.
    const std::vector<engine::Widget*> order = engine::ui::DrawOrder();
    for (auto it = order.rbegin(); it != order.rend(); ++it)
        if (auto* s = dynamic_cast<engine::Slider*>(*it);
            s && s->interactable && s->rect.Contains(x, y))
            return s;
    return nullptr;
}

}  // namespace

// BeginFrame calls this every frame, so a changed setting takes hold on the next one. The
// percentage is clamped before it becomes a factor, and only the exact text "true" inverts the
// vertical axis.
LookSettings LookSettings::Stored() {
    LookSettings s;
    const int percent =
        std::clamp(static_cast<int>(progress::Prefs::GetInt(kSensitivityKey, kDefaultPercent)),
                   kLowestPercent, kHighestPercent);
    s.sensitivity = static_cast<float>(percent) / 100.0f;
    s.invertY = progress::Prefs::GetString(kInvertYKey, "false") == "true";
    return s;
}

InputMapper::~InputMapper() {
    for (auto& [id, pad] : pads_) SDL_GameControllerClose(pad);
}

void InputMapper::Handle(const SDL_Event& e) {
    switch (e.type) {
        case SDL_QUIT:
            quit_ = true;
            break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_CLOSE) quit_ = true;
            // -1 means the pointer is outside the window; BeginFrame then hovers nothing.
            if (e.window.event == SDL_WINDOWEVENT_LEAVE) mouseX_ = mouseY_ = -1;
            break;
        case SDL_MOUSEBUTTONDOWN:
            // SDL also reports touches as mouse events under this id. FingerEvent handles the
            // touches themselves, so without the test one tap would act twice.
            if (e.button.which != SDL_TOUCH_MOUSEID) MouseDown(e.button);
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.which != SDL_TOUCH_MOUSEID) MouseUp(e.button);
            break;
        case SDL_MOUSEMOTION:
            if (e.motion.which != SDL_TOUCH_MOUSEID) MouseMove(e.motion);
            break;
        case SDL_MOUSEWHEEL:
            if (e.wheel.which == SDL_TOUCH_MOUSEID) break;
            Using(InputDevice::MouseKeyboard);
            if (e.wheel.y != 0 && !AdvertOverlay::Shown()) actions::Zoom(e.wheel.y > 0 ? 1 : -1);
            break;
        case SDL_KEYDOWN:
            Key(e.key);
            break;
        case SDL_CONTROLLERDEVICEADDED:
            // Here `which` is a device index, but in the removal event it is an instance id. The
            // map is therefore keyed by the instance id, or a removed pad would not be found.
            if (SDL_GameController* pad = SDL_GameControllerOpen(e.cdevice.which)) {
                pads_[SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad))] = pad;
                engine::Log::Debug(
                    std::string("desktop: gamepad connected: ") +
                    (SDL_GameControllerName(pad) ? SDL_GameControllerName(pad) : "?"));
            }
            break;
        case SDL_CONTROLLERDEVICEREMOVED:
            if (auto it = pads_.find(e.cdevice.which); it != pads_.end()) {
                SDL_GameControllerClose(it->second);
                pads_.erase(it);
                // An unplugged pad sends no event to centre its stick, so without this the view
                // would go on turning.
                stickX_ = stickY_ = 0;
            }
            break;
        case SDL_CONTROLLERBUTTONDOWN:
            PadButton(e.cbutton);
            break;
        case SDL_CONTROLLERAXISMOTION:
            PadAxis(e.caxis);
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP:
            FingerEvent(e.tfinger);
            break;
        default:
            break;
    }
}

// Takes reference points and hands ui::Click fractions of the screen; the click is queued rather
// than made inside the event handler.
void InputMapper::ClickAt(float x, float y) {
    const float fx = x / engine::ui::kScreenWidth, fy = y / engine::ui::kScreenHeight;
    engine::Engine::PostInput([fx, fy] { engine::ui::Click(fx, fy); });
}

void InputMapper::AimByPixels(float dx, float dy) {
    // Scaling by the field of view slows the aim as the view narrows: at 60 degrees the factor is
    // 1, at 15 it is a quarter.
    const float k = mouseDegreesPerPixel * look_.sensitivity * actions::FieldOfView() / 60.0f;
    // SDL's y grows downwards, so the plain setting negates it to make an upward move look up.
    const float up = look_.invertY ? dy : -dy;
    if (dx != 0 || dy != 0) actions::Aim(dx * k, up * k);
}

// Returns whether the card was showing, which lets a caller treat the press as used up by it.
bool InputMapper::PutCardAway() {
    if (!hud::ControlsCardShown()) return false;
    hud::HideControlsCard();
    return true;
}

void InputMapper::DragSlider(float windowX, float windowY) {
    engine::Slider* s = slider_.get();
    if (!s) return;
    float x = 0, y = 0;
    fit_.ToReference(windowX, windowY, x, y);
    // The fraction runs linearly over the slider's range: halfway between 20 and 200 gives 110.
    const float value = s->minValue + SliderFraction(*s, x, y) * (s->maxValue - s->minValue);
    engine::Ref<engine::Slider> target = slider_;
    // The slider may be hidden or disabled by the time this runs, so it is tested again there.
    engine::Engine::PostInput([target, value] {
        if (target && target->shown() && target->interactable) target->SetValue(value);
    });
}

void InputMapper::MouseDown(const SDL_MouseButtonEvent& e) {
    // Must come before SyncAiming, which reads the active device: after touch play, this is what
    // lets the press take hold of the pointer again.
    Using(InputDevice::MouseKeyboard);
    // A pause (or its end) in the frame just stepped decides what this press does.
    SyncAiming();
    mouseX_ = static_cast<float>(e.x);
    mouseY_ = static_cast<float>(e.y);
    float x = 0, y = 0;
    fit_.ToReference(mouseX_, mouseY_, x, y);
    if (AdvertOverlay::Click(x, y)) return;
    // Any button puts the controls card away; in play the press then does its own work too (a
    // click fires), elsewhere it only takes the card off the screen.
    if (PutCardAway() && !aiming_) return;
    if (aiming_) {
        // The pointer is held: the buttons fire and scope, whatever is drawn under the middle.
        if (e.button == SDL_BUTTON_LEFT) actions::Fire();
        if (e.button == SDL_BUTTON_RIGHT) actions::ToggleScope();
        return;
    }
    if (e.button == SDL_BUTTON_RIGHT) {
        actions::ToggleScope();
        return;
    }
    if (e.button != SDL_BUTTON_LEFT) return;
    // Set only for presses meant for the UI, so MouseUp ignores the release that follows a shot.
    leftDown_ = true;
    if (engine::Slider* s = SliderAt(x, y)) {
        // DragSlider works on `slider_`, so it is set first; the slider then jumps to the pressed
        // point without waiting for a move.
        slider_ = s;
        DragSlider(mouseX_, mouseY_);
        return;
    }
    if (engine::Button* b = engine::ui::ButtonAt(x, y)) {
        pointer_.pressed = b;
        pointer_.hovered = b;
    }
}

void InputMapper::MouseUp(const SDL_MouseButtonEvent& e) {
    if (e.button != SDL_BUTTON_LEFT || !leftDown_) return;
    leftDown_ = false;
    float x = 0, y = 0;
    fit_.ToReference(static_cast<float>(e.x), static_cast<float>(e.y), x, y);
    if (slider_) {
        slider_.reset();
        return;
    }
    if (engine::Button* pressed = pointer_.pressed.get()) {
        pointer_.pressed.reset();
        // The click counts only if the release is over the button that took the press, so sliding
        // off it cancels.
        if (engine::ui::ButtonAt(x, y) == pressed) ClickAt(x, y);
    }
}

void InputMapper::MouseMove(const SDL_MouseMotionEvent& e) {
    Using(InputDevice::MouseKeyboard);
    mouseX_ = static_cast<float>(e.x);
    mouseY_ = static_cast<float>(e.y);
    if (AdvertOverlay::Shown()) return;
    // A drag follows the slider that took the press, even when the pointer strays outside its
    // rectangle.
    if (slider_) {
        DragSlider(mouseX_, mouseY_);
        return;
    }
    if (aiming_) AimByPixels(static_cast<float>(e.xrel), static_cast<float>(e.yrel));
}

void InputMapper::Key(const SDL_KeyboardEvent& e) {
    // Key repeat is dropped, or holding a key would flip the pause or the scope over and over.
    if (e.repeat) return;
    Using(InputDevice::MouseKeyboard);
    const SDL_Keycode key = e.keysym.sym;
    if (key == SDLK_F3) {
        stats_ = !stats_;
        return;
    }
    // Handled before PutCardAway further down, which would hide the card only for the toggle to
    // show it again.
    if (key == SDLK_F1 || key == SDLK_h) {
        hud::ToggleControlsCard();
        return;
    }
    const bool enter = key == SDLK_RETURN || key == SDLK_KP_ENTER || key == SDLK_RETURN2;
    // A full-screen advert leaves the game alone until it is closed; Esc or Enter close it
    // once it offers its close button.
    if (AdvertOverlay::Shown()) {
        if (key == SDLK_ESCAPE || enter) AdvertOverlay::CloseByPlayer();
        return;
    }
    // Any other key puts the card away, and then does what it does; Esc only puts it away.
    if (PutCardAway() && key == SDLK_ESCAPE) return;
    switch (key) {
        case SDLK_ESCAPE:
            actions::TogglePause();
            break;
        case SDLK_SPACE:
        case SDLK_RETURN:
        case SDLK_RETURN2:
        case SDLK_KP_ENTER:
            actions::PressPrompt();
            break;
        case SDLK_z:
            actions::ToggleScope();
            break;
        case SDLK_q:
        case SDLK_LSHIFT:
        case SDLK_RSHIFT:
            actions::SlowMotion();
            break;
        case SDLK_PLUS:
        case SDLK_EQUALS:
        case SDLK_KP_PLUS:
            actions::Zoom(1);
            break;
        case SDLK_MINUS:
        case SDLK_KP_MINUS:
            actions::Zoom(-1);
            break;
        default:
            break;
    }
}

void InputMapper::PadButton(const SDL_ControllerButtonEvent& e) {
    Using(InputDevice::Gamepad);
    // A is left out because its own case has to know whether the card was up: there, putting it
    // away uses up the press.
    if (e.button != SDL_CONTROLLER_BUTTON_A && !AdvertOverlay::Shown()) PutCardAway();
    switch (e.button) {
        case SDL_CONTROLLER_BUTTON_START:
            if (!AdvertOverlay::Shown()) actions::TogglePause();
            break;
        case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
        case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
            if (!AdvertOverlay::Shown()) actions::ToggleScope();
            break;
        case SDL_CONTROLLER_BUTTON_A: {
            // Over an advert: closes it once it can be closed. Else the prompt, else the UI
            // button under the pointer.
            if (AdvertOverlay::Shown()) {
                AdvertOverlay::CloseByPlayer();
                break;
            }
            if (PutCardAway()) break;
            // The pointer's button is tried only when no prompt took the press.
            if (actions::PressPrompt()) break;
            float x = 0, y = 0;
            fit_.ToReference(mouseX_, mouseY_, x, y);
            if (engine::ui::ButtonAt(x, y)) ClickAt(x, y);
            break;
        }
        case SDL_CONTROLLER_BUTTON_DPAD_UP:
            actions::Zoom(1);
            break;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
            actions::Zoom(-1);
            break;
        default:
            break;
    }
}

void InputMapper::PadAxis(const SDL_ControllerAxisEvent& e) {
    // Only a push beyond the dead zone counts as use, so a drifting stick does not take over from
    // the mouse.
    if (Stick(e.value) != 0) Using(InputDevice::Gamepad);
    switch (e.axis) {
        case SDL_CONTROLLER_AXIS_LEFTX:
        case SDL_CONTROLLER_AXIS_RIGHTX:
            stickX_ = Stick(e.value);
            break;
        case SDL_CONTROLLER_AXIS_LEFTY:
        case SDL_CONTROLLER_AXIS_RIGHTY:
            stickY_ = Stick(e.value);
            break;
        case SDL_CONTROLLER_AXIS_TRIGGERRIGHT: {
            // One pull fires one shot: 0 to 20000 fires, 30000 after it does not, and the trigger
            // must fall to 16000 or lower before it can fire again.
            const bool held = e.value > 16000;
            if (held && !triggerHeld_ && !AdvertOverlay::Shown()) {
                PutCardAway();
                actions::Fire();
            }
            // Recorded under an advert too, so a trigger pulled there and still held does not fire
            // once the advert closes.
            triggerHeld_ = held;
            break;
        }
        default:
            break;
    }
}

void InputMapper::FingerEvent(const SDL_TouchFingerEvent& e) {
    // Finger positions are fractions of the window.
    float x = 0, y = 0;
    fit_.ToReference(e.x * static_cast<float>(fit_.windowWidth),
                     e.y * static_cast<float>(fit_.windowHeight), x, y);
    if (e.type == SDL_FINGERDOWN) {
        Using(InputDevice::Touch);
        if (AdvertOverlay::Click(x, y)) return;
        PutCardAway();
        // The button under the first contact is remembered for the finger's whole life; a finger
        // without one goes to the touch controller instead.
        Finger f{x, y, 0, 0, true, false, engine::ui::ButtonAt(x, y)};
        fingers_[e.fingerId] = f;
        return;
    }
    auto it = fingers_.find(e.fingerId);
    // A finger whose first contact an advert took was never stored, so its later moves and lift
    // end here.
    if (it == fingers_.end()) return;
    Finger& f = it->second;
    if (e.type == SDL_FINGERMOTION) {
        // Several moves can arrive within one frame, so they add up until BeginFrame reports and
        // clears them: 3 and then 5 give 8.
        f.dx += x - f.x;
        f.dy += y - f.y;
        f.x = x;
        f.y = y;
        return;
    }
    if (f.button && engine::ui::ButtonAt(x, y) == f.button.get()) ClickAt(x, y);
    if (!f.button && f.began)
        f.lifted = true;  // a tap quicker than a frame still counts
    else
        fingers_.erase(it);
}

void InputMapper::SyncAiming() {
    // The pointer is held in the window exactly while a mission is in play, so every move aims
    // (with fingers or a gamepad in use the pointer is left alone).
    const bool wantAiming = actions::Playing() && sniper::ActiveInputDevice() != InputDevice::Touch;
    if (wantAiming != aiming_) {
        // Without a pointer to hold (a driver that cannot) the moves still aim.
        if (SDL_SetRelativeMouseMode(wantAiming ? SDL_TRUE : SDL_FALSE) != 0 && wantAiming)
            engine::Log::Debug(std::string("desktop: the pointer cannot be held: ") +
                               SDL_GetError());
        aiming_ = wantAiming;
        // A press begun in the old mode is forgotten, so its release cannot click a button or go
        // on dragging a slider in the new one.
        leftDown_ = false;
        slider_.reset();
        pointer_.pressed.reset();
    }
}

void InputMapper::BeginFrame(float realDt) {
    look_ = LookSettings::Stored();
    SyncAiming();
    if (stickX_ != 0 || stickY_ != 0) {
        // Multiplying by the frame's time keeps the turning speed independent of the frame rate. A
        // full push at a 60 degree view turns `stickDegreesPerSecond` in a second, and at 30
        // degrees half that.
        const float k = stickDegreesPerSecond * realDt * actions::FieldOfView() / 60.0f;
        actions::Aim(stickX_ * k, -stickY_ * k);
    }
    // Fingers held down: this frame's touches for the touch controller.
    std::vector<sniper::Touch> touches;
    for (auto it = fingers_.begin(); it != fingers_.end();) {
        Finger& f = it->second;
        if (!f.button) {  // a finger on a UI button belongs to the button
            touches.push_back({f.x, f.y, f.dx, f.dy, f.began});
            // Cleared even if an advert keeps the touches from being sent, so movement made under
            // it does not burst out afterwards.
            f.dx = f.dy = 0;
            f.began = false;
        }
        // A lifted finger has now been reported once and can go; erase returns the next entry,
        // which keeps the loop valid.
        it = f.lifted ? fingers_.erase(it) : std::next(it);
    }
    if (!touches.empty() && !AdvertOverlay::Shown()) {
        engine::Engine::PostInput([touches] {
            auto& in = sniper::InputState::Current().touches;
            in.insert(in.end(), touches.begin(), touches.end());
        });
    }
    // Hover: the button under the pointer now (widgets move and appear between frames).
    pointer_.hovered.reset();
    // While the pointer is held for aiming it points at nothing in the UI, so no button lights up.
    if (!aiming_ && mouseX_ >= 0 && !AdvertOverlay::Shown()) {
        float x = 0, y = 0;
        fit_.ToReference(mouseX_, mouseY_, x, y);
        pointer_.hovered = engine::ui::ButtonAt(x, y);
    }
}

}  // namespace desktop

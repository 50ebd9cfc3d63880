#pragma once
// The player's input controllers: keyboard-and-mouse and touch. Each is a component on the
// player that applies the frame's InputState to the look (the camera's rotation), to walking
// (on x/z at walkSpeed) and to the gun handler (fire, zoom). Switch one off with its `enabled`
// flag: it then reads nothing and moves nothing.
#include "platform/engine/camera.h"
#include "platform/engine/game_object.h"
#include "platform/engine/ref.h"
#include "platform/engine/ui.h"
#include "platform/sniper_kit/gun_handler.h"
#include "platform/sniper_kit/input_state.h"

namespace sniper {

// What both controllers share: finding the gun handler and camera, and applying one frame of
// look, walk, fire and zoom.
class FPSInputBase : public engine::Component {
public:
    float walkSpeed = 3;   // metres per second of scaled time
    float minPitch = -80;  // degrees, looking down
    float maxPitch = 80;   // degrees, looking up
    // Left empty, the gun handler on this object and its camera (else a camera under this
    // object).
    engine::Ref<GunHandler> gunHandler;
    engine::Ref<engine::Camera> camera;

    void Awake() override;

    // One frame of input: turn by the given degrees, walk along the axes, then zoom and fire.
    void Apply(float yawDegrees, float pitchDegrees, float moveX, float moveZ, bool fire,
               bool zoom);

protected:
    GunHandler* Handler();
    engine::Camera* Cam();
};

// Keyboard and mouse: the mouse turns by the InputState's aim deltas times `lookSensitivity`.
class FPSInputController : public FPSInputBase {
public:
    float lookSensitivity = 1;
    void Update() override;
};

// Touch: screen areas on the 1280x720 reference screen. A touch counts in the first area that
// holds it, in the order shoot, zoom, move, aim.
class FPSInputControllerMobile : public FPSInputBase {
public:
    engine::Rect moveArea{0, 320, 400, 400};      // a stick: the offset from its centre walks
    engine::Rect aimArea{400, 0, 880, 720};       // dragging turns the view
    engine::Rect shootArea{1100, 520, 160, 160};  // a touch put down here fires
    engine::Rect zoomArea{1100, 340, 160, 160};   // a touch put down here works the scope
    float touchSensitivity = 0.1f;                // degrees per pixel dragged

    void Update() override;
};

}  // namespace sniper

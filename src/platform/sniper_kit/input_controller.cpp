/*
 * Turns one frame of input into looking, walking, zooming and firing. Both controllers reduce
 * their input to the same few numbers and flags and hand them to Apply, which cleans them and does
 * the work. Apply turns the camera before it walks or fires, so the step and the shot both follow
 * this frame's aim.
 */
#include "platform/sniper_kit/input_controller.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/time.h"

namespace sniper {

namespace {
// An angle in [0, 360) as -180 .. 180.
float Signed(float degrees) { return degrees > 180 ? degrees - 360 : degrees; }

// The finite test comes first because std::clamp would let a NaN through, and it would then spread
// into the position.
float Axis(float v) { return std::isfinite(v) ? std::clamp(v, -1.0f, 1.0f) : 0.0f; }
float Finite(float v) { return std::isfinite(v) ? v : 0.0f; }
}  // namespace

void FPSInputBase::Awake() {
    InputState::Current();  // makes sure the input is cleared once a frame
    Handler();
    Cam();
}

GunHandler* FPSInputBase::Handler() {
    if (!gunHandler) gunHandler = GetComponent<GunHandler>();
    return gunHandler.get();
}

engine::Camera* FPSInputBase::Cam() {
    // The gun handler's camera is preferred, so that looking turns the same camera the shots start
    // from.
    if (!camera) {
        if (GunHandler* h = Handler(); h && h->camera) camera = h->camera;
        if (!camera) camera = gameObject().GetComponentInChildren<engine::Camera>();
    }
    return camera.get();
}

void FPSInputBase::Apply(float yawDegrees, float pitchDegrees, float moveX, float moveZ, bool fire,
                         bool zoom) {
    yawDegrees = Finite(yawDegrees);
    pitchDegrees = Finite(pitchDegrees);
    moveX = Axis(moveX);
    moveZ = Axis(moveZ);
    engine::Camera* cam = Cam();

    // Look: the camera's own yaw and pitch, so an aim set elsewhere (AimAt) is where we go on from.
    float yaw = 0;
    if (cam) {
        engine::Transform& t = cam->transform();
        engine::Vec3 e = t.eulerAngles();
        yaw = e.y;
        // With no look input the rotation is not written back, so an aim set elsewhere stays
        // exactly as it was.
        if (yawDegrees != 0 || pitchDegrees != 0) {
            // A positive x angle looks down, hence the sign changes. An x of 350 is -10 signed, so
            // the view is 10 up; a pitch of 5 makes it 15, written back as -15.
            float lookUp = std::clamp(-Signed(e.x) + pitchDegrees, minPitch, maxPitch);
            yaw = e.y + yawDegrees;
            t.SetEulerAngles({-lookUp, yaw, 0});
        }
    } else {
        yaw = transform().eulerAngles().y;
    }

    // Walk on the ground plane along where the view is heading.
    if (moveX != 0 || moveZ != 0) {
        constexpr float kDeg = 3.14159265358979f / 180;
        engine::Vec3 forward{std::sin(yaw * kDeg), 0, std::cos(yaw * kDeg)};
        // Forward turned a quarter to the right on the ground: at yaw 90 forward is (1, 0, 0) and
        // right is (0, 0, -1).
        engine::Vec3 right{forward.z, 0, -forward.x};
        engine::Vec3 dir = right * moveX + forward * moveZ;
        // Both axes at 1 would give a length of about 1.41, so diagonals are cut to 1; shorter
        // input keeps its length and walks slower.
        if (dir.sqrMagnitude() > 1) dir = dir.normalized();
        transform().Translate(dir * (walkSpeed * engine::Time::deltaTime()));
    }

    if (GunHandler* h = Handler()) {
        if (zoom) h->ZoomButton();
        if (fire) h->Fire();
    }
}

void FPSInputController::Update() {
    const InputState& in = InputState::Current();
    Apply(in.aimYaw * lookSensitivity, in.aimPitch * lookSensitivity, in.moveX, in.moveZ, in.fire,
          in.zoom);
}

void FPSInputControllerMobile::Update() {
    const InputState& in = InputState::Current();
    float yaw = 0, pitch = 0, moveX = 0, moveZ = 0;
    bool fire = false, zoom = false;
    for (const Touch& touch : in.touches) {
        // Areas are tried in this order, so where they overlap a touch counts for the first one
        // only. Firing and zooming need a touch that has just begun, so a held finger does not
        // repeat them.
        if (shootArea.Contains(touch.x, touch.y)) {
            fire = fire || touch.began;
        } else if (zoomArea.Contains(touch.x, touch.y)) {
            zoom = zoom || touch.began;
        } else if (moveArea.Contains(touch.x, touch.y)) {
            float cx = moveArea.x + moveArea.width / 2, cy = moveArea.y + moveArea.height / 2;
            // Offset from the centre as a share of the half width: in an area from 0 to 200, a
            // touch at 150 gives 0.5. With several touches here the last one counts, whereas
            // aiming drags add up.
            moveX = (touch.x - cx) / (moveArea.width / 2);
            moveZ = -(touch.y - cy) / (moveArea.height / 2);  // screen y grows downwards
        } else if (aimArea.Contains(touch.x, touch.y)) {
            yaw += touch.dx * touchSensitivity;
            pitch -= touch.dy * touchSensitivity;  // dragging up looks up
        }
    }
    Apply(yaw, pitch, moveX, moveZ, fire, zoom);
}

}  // namespace sniper

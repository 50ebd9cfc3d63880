#pragma once
// The player's input for the frame being played, filled by whoever feeds input (the desktop front
// end, the scenario runner, tests) and read by the input controllers in their per-frame step.
// It is cleared at the end of every frame's routine phase, so each input is consumed once.
#include <vector>

namespace sniper {

// One finger on the 1280x720 reference screen.
struct Touch {
    float x = 0, y = 0;    // where it is now, pixels from the top-left corner
    float dx = 0, dy = 0;  // how far it moved since the last frame
    bool began = false;    // put down this frame
};

// The kind of device the player used last. The HUD shows its key captions and the controls card
// while the mouse and keyboard are in use; headless runs use none.
enum class InputDevice { None, Touch, MouseKeyboard, Gamepad };
InputDevice ActiveInputDevice();
void SetActiveInputDevice(InputDevice device);

struct InputState {
    float aimYaw = 0;    // degrees to turn right this frame (negative turns left)
    float aimPitch = 0;  // degrees to look up this frame (negative looks down)
    float moveX = 0;     // strafe axis, -1 (left) .. 1 (right)
    float moveZ = 0;     // walk axis, -1 (back) .. 1 (forward)
    bool fire = false;   // the fire key or button was pressed
    bool zoom = false;   // the zoom key or button was pressed
    std::vector<Touch> touches;

    // The input of this frame. The first call registers the end-of-frame clearing with the
    // engine.
    static InputState& Current();
    // Forgets everything fed so far (done by the engine once a frame).
    static void Clear();
};

}  // namespace sniper

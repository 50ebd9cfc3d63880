#include "platform/sniper_kit/input_state.h"

#include "platform/engine/engine.h"

namespace sniper {

namespace {
InputState& State() {
    static InputState state;
    return state;
}
}  // namespace

InputState& InputState::Current() {
    // Frame services survive Engine::Reset, so registering once per process is enough.
    static const bool installed = [] {
        engine::Engine::AddFrameService("sniper input", [](float) { InputState::Clear(); });
        return true;
    }();
    (void)installed;
    return State();
}

void InputState::Clear() {
    InputState& s = State();
    s.aimYaw = s.aimPitch = 0;
    s.moveX = s.moveZ = 0;
    s.fire = s.zoom = false;
    s.touches.clear();
}

}  // namespace sniper

namespace sniper {
namespace {
InputDevice& Device() {
    static InputDevice device = InputDevice::None;
    return device;
}
}  // namespace

InputDevice ActiveInputDevice() { return Device(); }
void SetActiveInputDevice(InputDevice device) { Device() = device; }

}  // namespace sniper

#include "platform/sniper_kit/input_state.h"

#include "platform/engine/engine.h"

namespace sniper {

namespace {

// The input of a world.
struct InputWorld {
    InputState state;
    bool installed = false;  // the frame service that clears it
};

InputState& State() { return engine::World::Current().Get<InputWorld>().state; }

}  // namespace

InputState& InputState::Current() {
    // Frame services survive Engine::Reset, so registering once per world is enough.
    InputWorld& input = engine::World::Current().Get<InputWorld>();
    if (!input.installed) {
        input.installed = true;
        engine::Engine::AddFrameService("sniper input", [](float) { InputState::Clear(); });
    }
    return input.state;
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

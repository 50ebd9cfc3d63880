#include "platform/sniper_kit/input_state.h"

#include "platform/engine/engine.h"
#include "platform/engine/world.h"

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

// The device a world's player uses now (apart from the input, whose frame service it needs not).
struct DeviceWorld {
    InputDevice device = InputDevice::None;
};

InputDevice& Device() { return engine::World::Current().Get<DeviceWorld>().device; }

}  // namespace

InputDevice ActiveInputDevice() { return Device(); }
void SetActiveInputDevice(InputDevice device) { Device() = device; }

}  // namespace sniper

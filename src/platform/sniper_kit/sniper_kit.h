#pragma once
// Everything of the first-person sniper kit in one include.
#include "platform/sniper_kit/bullet.h"
#include "platform/sniper_kit/bullet_time_camera.h"
#include "platform/sniper_kit/gun.h"
#include "platform/sniper_kit/gun_handler.h"
#include "platform/sniper_kit/hit_receiver.h"
#include "platform/sniper_kit/input_controller.h"
#include "platform/sniper_kit/input_state.h"
#include "platform/sniper_kit/kit_settings.h"
#include "platform/sniper_kit/score_keeper.h"
#include "platform/sniper_kit/spawn_point.h"

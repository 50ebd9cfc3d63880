#pragma once
// Puts the whole game back to how a fresh run finds it, for tests that play scenes in process:
// no objects or tweens, normal time, an empty memory store, no remembered instances, default
// menu settings, fresh advert services, and the game's build list and scenario commands.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

#include "app/mission_commands.h"
#include "app/scenario.h"
#include "menu/menu_settings.h"
#include "menu/rate_us_to_get_rid_ads.h"
#include "mission/mission_data.h"
#include "mission/mission_manager.h"
#include "mission/sound_manager.h"
#include "platform/ad_services/ad_services.h"
#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/progress_store/memory_store.h"
#include "platform/progress_store/prefs.h"
#include "platform/sniper_kit/spawn_point.h"
#include "platform/tween/tween.h"
#include "scenes/build_list.h"

namespace app_test {

// Leaves nothing of a game behind: no objects, tweens, build list or spawn hook.
inline void ClearGame() {
    engine::Engine::Reset();
    tween::Tweens::KillAll();
    engine::Time::SetTimeScale(1);
    engine::SceneManager::SetBuildList({});
    ads::Services::Reset();
    menu::CurrentSettings() = {};
    progress::Prefs::Use(std::make_unique<progress::MemoryStore>());
}

// A game as it starts: cleared, a quiet log, forgotten instances, the build list installed and
// the scenario commands registered.
inline void FreshGame() {
    ClearGame();
    engine::Log::SetEcho(false);
    engine::Log::Clear();
    MissionData::instance().reset();
    MissionManager::instance().reset();
    SoundManager::_instance().reset();
    rateUsToGetRidAds::canDownload() = true;
    scenes::Install();
    app::RegisterMissionCommands();
}

// A test that plays the game in process: a fresh game before each case, nothing left after it,
// and scenario texts or files from tests/scenarios run with their output kept.
class GameTest : public ::testing::Test {
protected:
    void SetUp() override { FreshGame(); }
    void TearDown() override { ClearGame(); }

    int Run(const std::string& text) {
        out.str("");
        err.str("");
        return app::ScenarioRunner::Run(text, {}, out, err);
    }
    int RunFile(const std::string& name) {
        out.str("");
        err.str("");
        return app::RunScenarioFile(std::string(DEERHUNT_SOURCE_DIR) + "/tests/scenarios/" + name,
                                    {}, out, err);
    }

    std::ostringstream out, err;
};

}  // namespace app_test

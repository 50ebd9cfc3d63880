// A game played in one world leaves nothing to the next: its store and save folder lock, the
// remembered controllers, the advert and menu flags, bullet numbers, spawn listeners, scenario
// commands, tweens, the player's input and device, the damaged settings already reported, the
// sound mix, the log's echo level, the quit request, the controls card and the held game time
// all stay with the world that had them.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "ads/ad_manager.h"
#include "app/autoplay.h"
#include "app/headless.h"
#include "app/mission_commands.h"
#include "app/scenario.h"
#include "game/player_settings.h"
#include "game/progress_keys.h"
#include "hud/controls_card.h"
#include "menu/menu_settings.h"
#include "menu/rate_us_to_get_rid_ads.h"
#include "mission/mission_data.h"
#include "mission/mission_manager.h"
#include "mission/sound_manager.h"
#include "platform/ad_services/ad_services.h"
#include "platform/engine/application.h"
#include "platform/engine/audio.h"
#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/engine/world.h"
#include "platform/progress_store/prefs.h"
#include "platform/progress_store/save_lock.h"
#include "platform/sniper_kit/bullet.h"
#include "platform/sniper_kit/input_state.h"
#include "platform/sniper_kit/spawn_point.h"
#include "platform/tween/tween.h"

namespace {

namespace fs = std::filesystem;
using progress::Prefs;

// The built-in player, quick at it, stopping once one mission has ended.
app::AutoplayOptions OneMission() {
    app::AutoplayOptions options;
    options.missions = 1;
    options.skill = app::AutoplaySkill::Expert;
    return options;
}

TEST(FreshWorld, ASecondGameSeesNothingOfTheFirst) {
    std::string dir = (fs::temp_directory_path() / "deerhunt-world-XXXXXX").string();
    ASSERT_NE(mkdtemp(dir.data()), nullptr);
    {
        engine::World first;
        app::Options options;
        options.saveDir = dir;
        options.seed = 3;
        ASSERT_EQ(app::StartUp(options).status, app::StartStatus::Ready);
        engine::Log::SetEcho(false);
        app::RegisterMissionCommands();
        app::Autoplay player(OneMission());
        ASSERT_EQ(app::RunHeadless({60, 1200, [&] { return player.BeforeFrame(); }}), 0);
        ASSERT_EQ(player.missionsEnded(), 1);
        // What the run left behind, and some more of it: back into the mission scene, whose
        // controllers are remembered, and flags set by hand.
        engine::SceneManager::LoadScene("Big Buck 1");
        engine::Engine::ApplySceneLoadNow();
        engine::Engine::Step(1.0f / 60);
        ASSERT_NE(MissionManager::Instance(), nullptr);
        ASSERT_TRUE(MissionManager::instance());
        ASSERT_TRUE(MissionData::instance());
        ASSERT_TRUE(SoundManager::_instance());
        ASSERT_TRUE(AdManager::instance());
        ASSERT_FALSE(rateUsToGetRidAds::canDownload());
        ASSERT_GT(sniper::Bullet::NextId(), 1);
        ASSERT_EQ(sniper::SpawnPoint::onSpawned().listenerCount(), 1u);
        ASSERT_EQ(Prefs::GetInt("NextMissionNum"), 2);
        AdManager::banner3Requested() = true;
        menu::CurrentSettings().rateSwitchUrl = "http://deerhunt.example/switch";
        sniper::InputState::Current().fire = true;
        tween::ScaleTo(engine::GameObject::Create("Pulse"), {2, 2, 2}, tween::kXYZ, 100);
        ASSERT_EQ(tween::Tweens::Count(), 1u);
        // A damaged setting read (and reported once), the sounds turned down, the log quieter,
        // an advert watched, the mouse and keyboard in use, the card up, time held and a quit
        // asked for.
        Prefs::SetInt(keys::kSettingsMasterVolume, 500);
        ASSERT_EQ(settings::Get(settings::kMasterVolume), 100);
        ASSERT_TRUE(engine::Log::Contains("settings: \"SettingsMasterVolume\" holds 500"));
        engine::Audio::SetMix(0.25f, 0.5f);
        engine::Log::SetEchoLevel(engine::LogStream::Error);
        ads::Services::SetWatched(true);
        sniper::SetActiveInputDevice(sniper::InputDevice::MouseKeyboard);
        hud::ShowControlsCard();
        ASSERT_TRUE(hud::ControlsCardShown());
        engine::Engine::HoldGameTime("test", true);
        engine::Application::Quit();
        ASSERT_TRUE(engine::Application::quitRequested());
        // The world ends without ShutDown: the store is closed and the folder let go of all the
        // same.
    }

    engine::World second;
    EXPECT_FALSE(progress::SaveLock::HeldElsewhere(dir));
    EXPECT_TRUE(progress::SaveLock::Acquire(dir).held()) << "the first game let go of its folder";
    EXPECT_TRUE(Prefs::Store().Entries().empty()) << "a new world starts on an empty store";
    EXPECT_FALSE(MissionData::instance());
    EXPECT_FALSE(MissionManager::instance());
    EXPECT_FALSE(SoundManager::_instance());
    EXPECT_FALSE(AdManager::instance());
    EXPECT_FALSE(AdManager::banner3Requested());
    EXPECT_TRUE(rateUsToGetRidAds::canDownload());
    EXPECT_EQ(menu::CurrentSettings().rateSwitchUrl, "");
    EXPECT_EQ(sniper::Bullet::NextId(), 1);
    EXPECT_EQ(sniper::SpawnPoint::onSpawned().listenerCount(), 0u);
    EXPECT_FALSE(app::ScenarioRunner::HasCommand("shoot")) << "the mission commands stay behind";
    EXPECT_TRUE(app::ScenarioRunner::HasCommand("load")) << "the built-in ones are there";
    EXPECT_EQ(tween::Tweens::Count(), 0u);
    EXPECT_FALSE(sniper::InputState::Current().fire);
    EXPECT_EQ(engine::Random::seed(), 12345u);
    EXPECT_FLOAT_EQ(engine::Audio::masterVolume(), 1);
    EXPECT_FLOAT_EQ(engine::Audio::effectsVolume(), 1);
    EXPECT_EQ(engine::Log::EchoLevel(), engine::LogStream::Debug);
    EXPECT_FALSE(ads::Services::Watched());
    EXPECT_EQ(sniper::ActiveInputDevice(), sniper::InputDevice::None);
    EXPECT_FALSE(hud::ControlsCardShown());
    EXPECT_FALSE(engine::Engine::GameTimeHeld());
    EXPECT_FALSE(engine::Application::quitRequested());
    // The same damaged value is news to this world: it is reported again.
    engine::Log::SetEcho(false);
    Prefs::SetInt(keys::kSettingsMasterVolume, 500);
    EXPECT_EQ(settings::Get(settings::kMasterVolume), 100);
    EXPECT_TRUE(engine::Log::Contains("settings: \"SettingsMasterVolume\" holds 500"));

    // The second game plays the same first mission from scratch.
    app::Options options;
    options.saveDir = (fs::path(dir) / "second").string();
    ASSERT_EQ(app::StartUp(options).status, app::StartStatus::Ready);
    engine::Log::SetEcho(false);
    app::Autoplay player(OneMission());
    EXPECT_EQ(app::RunHeadless({60, 1200, [&] { return player.BeforeFrame(); }}), 0);
    EXPECT_EQ(player.missionsEnded(), 1);
    EXPECT_EQ(Prefs::GetInt("NextMissionNum"), 2);
    app::ShutDown();
    fs::remove_all(dir);
}

}  // namespace

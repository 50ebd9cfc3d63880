// The pause panel, the zoom slider, the scenery and the kept ad controller as the mission scenes
// carry them.
#include <gtest/gtest.h>

#include "ads/ad_manager.h"
#include "hud/lightning_thundering.h"
#include "hud/pause_manager.h"
#include "hud/scrollbar_zooming.h"
#include "platform/ad_services/ad_services.h"
#include "platform/engine/ui.h"
#include "platform/sniper_kit/gun_handler.h"
#include "scene_fixture.h"
#include "scenes/mission_scene.h"

namespace scenes_test {
namespace {

// Adds a press by path to the scene fixture. These tests are about what the buttons do, so screen
// position and covering panels play no part.
class MissionHudTest : public SceneTest {
protected:
    // False for a missing object or one without a button, and otherwise the button's own answer,
    // so callers can assert on it.
    static bool Press(const std::string& path) {
        GameObject* g = At(path);
        auto* button = g ? g->GetComponent<engine::Button>() : nullptr;
        return button && button->Press();
    }
};

TEST_F(MissionHudTest, EachWorldCarriesItsPauseVariantAndWeather) {
    // `advertOnPause` picks which of the two pause components the controller must carry. `storm`
    // tells whether the scene must hold the lightning.
    struct Case {
        int index;
        bool advertOnPause;
        bool storm;
    };
    for (auto [index, advert, storm] :
         {Case{4, false, false}, Case{5, true, true}, Case{6, false, true}}) {
        Load(index);
        GameObject* controller = At("MissionManager");
        ASSERT_NE(controller, nullptr) << index;
        // This check and the next use opposite conditions, so a controller with both pause
        // components, or with neither, fails.
        EXPECT_EQ(controller->GetComponent<MyPauseManager>() != nullptr, advert) << index;
        EXPECT_EQ(controller->GetComponent<PauseManager>() != nullptr, !advert) << index;
        EXPECT_EQ(engine::FindObjectOfType<LightningThundering>() != nullptr, storm) << index;
        Frames(1);
        EXPECT_EQ(Tagged("Destination").size() >= 6, true) << index;
        int trees = 0;
        // The world list begins with build index 4, so index 4 reads entry 0 and index 6 entry 2.
        const scenes::WorldSettings world =
            scenes::MissionWorlds()[static_cast<std::size_t>(index - 4)];
        for (GameObject* g : engine::Engine::Objects()) {
            if (g->name != "Tree") continue;
            ++trees;
            const Vec3 at = g->transform().position();
            // Height is worked out again from the world's settings at the tree's own x and z, so a
            // change to the ground that leaves the trees behind shows up here.
            EXPECT_NEAR(at.y, scenes::GroundHeight(world, at.x, at.z), 1e-3f)
                << index << ": a tree stands on the ground under it";
        }
        EXPECT_EQ(trees, 21) << index;
    }
}

TEST_F(MissionHudTest, PauseHoldsTheClockAndGiveUpReleasesItForTheResults) {
    progress::Prefs::SetInt("NextMissionNum", 1);
    Load(4);
    Frames(2);
    const std::string clock = At("HUD/Clock")->GetComponent<engine::Text>()->text;
    ASSERT_TRUE(Press("HUD/PauseButton"));
    EXPECT_TRUE(At("HUD/PausePanel")->activeInHierarchy());
    // Time scale is 0 by now, so these five seconds pass for the frames but must not move the
    // clock.
    Seconds(5);
    EXPECT_EQ(engine::Time::timeScale(), 0);
    EXPECT_EQ(At("HUD/Clock")->GetComponent<engine::Text>()->text, clock);

    ASSERT_TRUE(Press("HUD/PausePanel/GiveUp"));
    // The default of -1 tells a stored loss, 0, from a key that was never written.
    EXPECT_EQ(progress::Prefs::GetInt("DidUserWin", -1), 0);
    EXPECT_FALSE(At("HUD/PausePanel")->activeInHierarchy()) << "the panel goes with the pause";
    // 2.8 s and then 0.4 s more put the change of scene between 2.8 and 3.2 s. It can be reached
    // at all because the give-up has set the clock running again.
    Seconds(2.8f);
    EXPECT_EQ(engine::Time::timeScale(), 1);
    EXPECT_EQ(engine::SceneManager::GetActiveScene().buildIndex, 4);
    Seconds(0.4f);
    EXPECT_EQ(engine::SceneManager::GetActiveScene().buildIndex, 7) << "3 s after the give-up";
    EXPECT_EQ(progress::Prefs::GetInt("DidUserWin", -1), 0);
}

TEST_F(MissionHudTest, ZoomSliderFollowsTheScopeAndCoversTheCarriedGunsSteps) {
    // The select keys count from one and slots from zero, so Five means slot 4.
    progress::Prefs::SetString("GunSelectFive", "true");  // gun 4
    Load(4);
    Frames(1);
    auto* guns = engine::FindObjectOfType<sniper::GunHandler>();
    ASSERT_NE(guns, nullptr);
    sniper::Gun* gun = guns->CurrentGun();
    ASSERT_NE(gun, nullptr);
    EXPECT_EQ(gun->slot, 4);
    GameObject* sliderObject = At("HUD/ZoomSlider");
    ASSERT_NE(sliderObject, nullptr);
    EXPECT_FALSE(sliderObject->activeSelf());
    auto* slider = sliderObject->GetComponent<engine::Slider>();
    // A gun with n zoom angles has steps 0 to n - 1, and the slider's top value is the last of
    // them.
    EXPECT_EQ(slider->maxValue, static_cast<float>(gun->zoomFOVs.size() - 1));

    ASSERT_TRUE(Press("HUD/ZoomButton"));
    Frames(1);
    EXPECT_TRUE(sliderObject->activeSelf());
    slider->SetValue(slider->maxValue + 5);  // the range keeps it inside the list
    EXPECT_EQ(gun->zoomStep, static_cast<int>(gun->zoomFOVs.size() - 1));
    // The scope is lowered on the gun itself, not through a button, so the slider has to follow
    // the gun's state.
    gun->SetScope(false);
    Frames(1);
    EXPECT_FALSE(sliderObject->activeSelf());
}

TEST_F(MissionHudTest, TheFirstScenesAdControllerIsKeptAndALaterOneRemoved) {
    Load(0);
    Frames(1);
    // The Ref turns false once its object is destroyed, which gives the later check its meaning:
    // the controller must outlive two scene loads.
    Ref<AdManager> first(AdManager::instance().get());
    ASSERT_TRUE(first);
    Load(3);  // the menu brings its own
    Frames(1);
    Load(4);
    Frames(1);
    EXPECT_TRUE(first);
    // The menu's own controller must be gone, and the survivor must be the first one.
    EXPECT_EQ(engine::FindObjectsOfType<AdManager>().size(), 1u);
    EXPECT_EQ(AdManager::instance().get(), first.get());
}

}  // namespace
}  // namespace scenes_test

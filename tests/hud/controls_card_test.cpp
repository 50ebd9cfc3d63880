// The controls card: shown and put away on demand, lying over the screen without taking its
// clicks, gone at the first shot, and coming up by itself at the first mission played with the
// mouse and keyboard on a fresh save.
#include "hud/controls_card.h"

#include "hud_fixture.h"
#include "platform/engine/ui.h"
#include "platform/sniper_kit/gun_handler.h"
#include "platform/sniper_kit/input_state.h"
#include "scenes/build_list.h"

namespace hud_test {
namespace {

using engine::GameObject;

class ControlsCardTest : public HudTest {
protected:
    // Also called again for each case of the last test, to start it from a new state. The scenes
    // installed here are the ones Load asks for by name.
    void SetUp() override {
        HudTest::SetUp();
        scenes::Install();
    }
    // LoadScene only asks for the scene; the next call carries the load out at once, and the two
    // frames let the new scene's objects start and update before anything is checked.
    static void Load(const char* scene) {
        engine::SceneManager::LoadScene(scene);
        engine::Engine::ApplySceneLoadNow();
        Frames(2);
    }
};

TEST_F(ControlsCardTest, ItShowsEveryControlOverTheScreenAndTakesNoClick) {
    int presses = 0;
    auto* button = GameObject::Create("Play")->AddComponent<engine::Button>();
    // The button covers x 540 to 740 and y 300 to 400, around the middle of a 1280x720 screen. The
    // click further down is given in fractions of the screen, and 0.5 and 0.49 land inside it.
    button->rect = {540, 300, 200, 100};
    button->AddListener([&] { ++presses; });
    // No frame is run in this test, so the new button's pending awake is run by hand.
    engine::Engine::FlushAwake();
    EXPECT_FALSE(hud::ControlsCardShown());
    hud::ShowControlsCard();
    ASSERT_TRUE(hud::ControlsCardShown());
    EXPECT_TRUE(engine::Log::Contains("controls card: shown"));
    // Every row's keys and what they do are on it.
    std::string texts;
    // The texts are joined with a bar between them, so that a search cannot match the end of one
    // text together with the start of the next.
    for (engine::Widget* w : engine::ui::DrawOrder())
        if (auto* t = dynamic_cast<engine::Text*>(w)) texts += t->text + "|";
    for (const auto& line : hud::ControlLines()) {
        EXPECT_NE(texts.find(line.keys), std::string::npos) << line.keys;
        EXPECT_NE(texts.find(line.does), std::string::npos) << line.does;
    }
    // The loop above compares the card with its own list and would pass on an empty one; these
    // words pin what the list has to contain.
    for (const char* word : {"aim", "fire", "pause", "slow motion", "ESC", "F1  or  H"})
        EXPECT_NE(texts.find(word), std::string::npos) << word;
    // A click on it reaches the button under it.
    engine::ui::Click(0.5f, 0.49f);
    EXPECT_EQ(presses, 1);
    hud::ToggleControlsCard();
    EXPECT_FALSE(hud::ControlsCardShown());
    hud::ToggleControlsCard();
    EXPECT_TRUE(hud::ControlsCardShown());
    hud::HideControlsCard();
    EXPECT_FALSE(hud::ControlsCardShown());
    EXPECT_TRUE(engine::Log::Contains("controls card: put away"));
}

TEST_F(ControlsCardTest, ItGoesAtTheFirstShotAndWithItsScene) {
    Load("Big Buck 1");
    hud::ShowControlsCard();
    // The card has to outlast ordinary frames first, so that its going below is due to the shot
    // and not to time passing.
    Frames(3);
    ASSERT_TRUE(hud::ControlsCardShown());
    auto* guns = engine::FindObjectOfType<sniper::GunHandler>();
    ASSERT_NE(guns, nullptr);
    // Fire reports whether a shot was really let off. A refused shot would leave the card up and
    // say nothing about the rule.
    ASSERT_TRUE(guns->Fire());
    Frames(1);
    EXPECT_FALSE(hud::ControlsCardShown());
    hud::ShowControlsCard();
    ASSERT_TRUE(hud::ControlsCardShown());
    Load("MainMenu");
    EXPECT_FALSE(hud::ControlsCardShown()) << "it went with the mission";
    // The earlier card ended with its scene, so showing it now has to build a new one and not
    // reach for the old objects.
    hud::ShowControlsCard();
    EXPECT_TRUE(hud::ControlsCardShown()) << "and is built again where it is wanted";
}

TEST_F(ControlsCardTest, ItComesUpByItselfOnlyAtTheFirstMissionWithTheMouseAndKeyboard) {
    struct Case {
        const char* name;
        sniper::InputDevice device;
        const char* seen;  // "ControlsCardSeen" before the mission, nullptr: not stored
        bool shown;
    };
    // Two things have to hold for the card to come up: the device is the mouse and keyboard, and
    // the saved flag is not exactly "true". A stored "false" counts as not seen.
    const Case cases[] = {
        {"a fresh save at the mouse and keyboard", sniper::InputDevice::MouseKeyboard, nullptr,
         true},
        {"seen before", sniper::InputDevice::MouseKeyboard, "true", false},
        {"not quite seen", sniper::InputDevice::MouseKeyboard, "false", true},
        {"played by touch", sniper::InputDevice::Touch, nullptr, false},
        {"headless, no device", sniper::InputDevice::None, nullptr, false},
    };
    for (const Case& c : cases) {
        SetUp();
        // The device and the flag have to be in place before the load, because the card is decided
        // on while the mission starts.
        sniper::SetActiveInputDevice(c.device);
        if (c.seen) progress::Prefs::SetString(hud::kControlsCardSeen, c.seen);
        Load("Big Buck 1");
        EXPECT_EQ(hud::ControlsCardShown(), c.shown) << c.name;
        if (!c.shown) continue;
        // Showing the card is what stores the flag. On a fresh save the first mission shows it and
        // writes "true", and "red stag" then starts without it although the device is the same.
        EXPECT_EQ(progress::Prefs::GetString(hud::kControlsCardSeen), "true") << c.name;
        hud::HideControlsCard();
        Load("red stag");
        EXPECT_FALSE(hud::ControlsCardShown()) << c.name << ": the next mission starts without it";
    }
}

}  // namespace
}  // namespace hud_test

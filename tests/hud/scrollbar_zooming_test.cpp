// The zoom slider: shown only while the scope is raised, and its value, fraction dropped, is the
// scope's zoom step.
#include "hud/scrollbar_zooming.h"

#include "hud_fixture.h"
#include "platform/engine/ui.h"
#include "platform/sniper_kit/gun.h"
#include "platform/sniper_kit/gun_handler.h"

namespace hud_test {
namespace {

using engine::GameObject;
using engine::Ref;

// Fixture that wires the zoom component between a gun and a slider. Data runs both ways: a change
// of the widget goes through the listener into DoZoom and on to the gun's zoomStep, and each frame
// the component reads the gun's scope and step back into the slider.
class ZoomSliderTest : public HudTest {
protected:
    // A player with a gun handler carrying one gun, the zoom component on the player, and a HUD
    // slider bound to DoZoom.
    void Build(bool withGun = true, float minValue = 0, float maxValue = 3) {
        auto* player = GameObject::Create("Player");
        auto* handler = player->AddComponent<sniper::GunHandler>();
        if (withGun) {
            auto* gunObject = GameObject::Create("Gun0", player);
            gun = gunObject->AddComponent<sniper::Gun>();
            handler->guns.emplace_back(gun.get());
        }
        zoom = player->AddComponent<ScrollbarZooming>();
        auto* hud = GameObject::Create("Hud");
        sliderObject = GameObject::Create("ZoomSlider", hud);
        widget = sliderObject->AddComponent<engine::Slider>();
        widget->minValue = minValue;
        widget->maxValue = maxValue;
        zoom->slider = sliderObject.get();
        // The listener keeps a plain pointer, so the component must outlive any further change of
        // the slider's value.
        ScrollbarZooming* z = zoom.get();
        // The new value passed to the listener is dropped, since DoZoom takes no argument and
        // reads the slider itself.
        widget->AddListener([z](float) { z->DoZoom(); });
        engine::Engine::FlushAwake();
        // One frame lets the component start, which finds the widget and the gun handler and hides
        // the slider.
        Frames(1);
    }

    Ref<sniper::Gun> gun;
    Ref<ScrollbarZooming> zoom;
    Ref<GameObject> sliderObject;
    Ref<engine::Slider> widget;
};

TEST_F(ZoomSliderTest, StartFindsTheWidgetAndTheGunHandlerAndHidesTheSlider) {
    Build();
    EXPECT_FALSE(sliderObject->activeSelf());
    EXPECT_EQ(zoom->sliderScript.get(), widget.get());
    EXPECT_NE(zoom->gunHandle.get(), nullptr);
}

// The fraction is cut off toward zero, not rounded or floored: 2.9 gives 2, and -1.5 gives -1
// where floor would give -2. The result is not limited to the gun's steps, so 7.5 is stored as 7.
TEST_F(ZoomSliderTest, TheSliderValueTruncatedIsTheZoomStep) {
    struct Case {
        const char* name;
        float minValue, maxValue;
        float value;
        int step;
    };
    const std::vector<Case> cases = {
        {"2.9 gives 2", 0, 3, 2.9f, 2},
        {"0.99 gives 0", 0, 3, 0.99f, 0},
        {"a whole value", 0, 3, 1.0f, 1},
        {"the top of the range", 0, 3, 3.0f, 3},
        {"just below a step", 0, 3, 1.9999f, 1},
        {"toward zero below zero", -2, 3, -1.5f, -1},
        {"stored without a range check", 0, 10, 7.5f, 7},
    };
    for (const Case& c : cases) {
        SetUp();
        Build(true, c.minValue, c.maxValue);
        gun->isScoped = true;
        // A step that no case expects, so the cases that end in 0 cannot pass on a value that was
        // there before.
        gun->zoomStep = 99;
        widget->SetValue(c.value);
        EXPECT_EQ(gun->zoomStep, c.step) << c.name;
    }
}

// 5e11 is far above the largest 32-bit int, 2147483647, and converting such a float is undefined
// behaviour in C++. The value has to be checked before the cast, and the old step 2 stays.
TEST_F(ZoomSliderTest, ASliderRangeBeyondWhatAStepHoldsLeavesTheStepAndSaysSo) {
    Build(true, 0, 1e12f);
    gun->zoomStep = 2;
    widget->SetValue(5e11f);
    EXPECT_EQ(gun->zoomStep, 2);
    EXPECT_TRUE(engine::Log::Contains("zoom slider: value out of range"));
}

// SetScope does not touch the slider. The component looks at the scope once per frame, so the
// change shows only after the next frame.
TEST_F(ZoomSliderTest, TheSliderFollowsTheScopeWithinOneFrame) {
    Build();
    gun->SetScope(true);
    EXPECT_FALSE(sliderObject->activeSelf());
    Frames(1);
    EXPECT_TRUE(sliderObject->activeSelf()) << "raised scope shows the slider";
    widget->SetValue(2.5f);
    EXPECT_EQ(gun->zoomStep, 2);

    gun->SetScope(false);
    Frames(1);
    EXPECT_FALSE(sliderObject->activeSelf()) << "lowered scope hides it within one frame";
    Frames(10);
    EXPECT_FALSE(sliderObject->activeSelf());

    gun->SetScope(true);
    Frames(1);
    EXPECT_TRUE(sliderObject->activeSelf());
    // The value survives because 2.5 cut to 2 already matches the gun's step, so there is nothing
    // to correct.
    EXPECT_FLOAT_EQ(widget->value(), 2.5f) << "the widget keeps its previous value";
}

TEST_F(ZoomSliderTest, TheSliderFollowsTheKitsZoomButtonWithoutSettingTheStepItself) {
    Build();
    gun->ZoomButton();  // raises the scope at step 0
    Frames(1);
    ASSERT_TRUE(sliderObject->activeSelf());
    widget->SetValue(1.2f);
    EXPECT_EQ(gun->zoomStep, 1);
    Frames(1);
    // Following compares whole steps: 1.2 cuts to 1, which is the gun's step, so the slider is not
    // snapped to 1.0 under the player's finger.
    EXPECT_FLOAT_EQ(widget->value(), 1.2f) << "on the step already: left as it is";
    gun->ZoomButton();
    EXPECT_EQ(gun->zoomStep, 2);
    Frames(1);
    // Now the slider's step, 1, differs from the gun's, 2, so the widget is moved to exactly 2.
    EXPECT_FLOAT_EQ(widget->value(), 2) << "it follows in the next frame";
    EXPECT_EQ(gun->zoomStep, 2);
    int changes = 0;
    // Counts notifications. If following raised them, DoZoom would run again from a change the gun
    // itself had made.
    widget->AddListener([&changes](float) { ++changes; });
    gun->zoomStep = 0;  // the mouse wheel or a key, say
    Frames(1);
    EXPECT_FLOAT_EQ(widget->value(), 0);
    EXPECT_EQ(changes, 0) << "following raises no value change of its own";
}

TEST_F(ZoomSliderTest, WithoutAGunInHandNothingHappens) {
    Build(false);
    // Shown by hand because the start has hidden it. With no gun there is no scope to read, so the
    // per-frame update must not hide it again.
    sliderObject->SetActive(true);
    Frames(3);
    EXPECT_TRUE(sliderObject->activeSelf()) << "no gun: the visibility is left alone";
    widget->SetValue(2.5f);  // DoZoom finds no gun and does nothing
    EXPECT_FLOAT_EQ(widget->value(), 2.5f);
}

// The slider field is never set here. Both the per-frame update and a direct DoZoom() have to cope
// with that, and the gun keeps its step.
TEST_F(ZoomSliderTest, AMissingSliderObjectIsReportedAndSkipped) {
    auto* player = GameObject::Create("Player");
    auto* handler = player->AddComponent<sniper::GunHandler>();
    auto* g = GameObject::Create("Gun0", player)->AddComponent<sniper::Gun>();
    handler->guns.emplace_back(g);
    auto* z = player->AddComponent<ScrollbarZooming>();
    engine::Engine::FlushAwake();
    Frames(1);
    g->SetScope(true);
    Frames(2);
    z->DoZoom();
    EXPECT_TRUE(engine::Log::Contains("zoom slider: no slider object set"));
    EXPECT_EQ(g->zoomStep, 0);
}

}  // namespace
}  // namespace hud_test

/*
 * Checks how widgets are ordered, hit, pressed and given values. Most tests build a small
 * hierarchy, then ask ui::DrawOrder, ui::ButtonAt or ui::Click about it. Those answers hang
 * together: a widget later in the hierarchy is drawn on top, and the top-most raycast target under
 * a point takes the click. Table-driven tests call SetUp again for each case to get a new world,
 * but the press counts belong to the fixture and have to be cleared separately.
 */
#include "platform/engine/ui.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/engine/world.h"

namespace engine {
namespace {

class UiTest : public ::testing::Test {
protected:
    std::optional<engine::World> world_;

    void SetUp() override {
        // Destroys the previous world, if there is one, before building the next, so widget
        // pointers from an earlier case must not be used afterwards.
        world_.emplace();
        Log::SetEcho(false);
    }

    // A button on its own object that counts its presses under its object's name.
    Button* MakeButton(const std::string& name, Rect rect, GameObject* parent = nullptr) {
        auto* b = GameObject::Create(name, parent)->AddComponent<Button>();
        b->rect = rect;
        // The name is captured by value, because the listener runs long after the caller's string
        // may have gone.
        b->AddListener([this, name] { ++presses[name]; });
        return b;
    }

    // Turns "no widget" into a printable name, so tables can expect it like any other and a
    // failure shows names instead of addresses.
    static std::string NameOf(const Widget* w) { return w ? w->gameObject().name : "<none>"; }

    std::map<std::string, int> presses;
};

TEST_F(UiTest, PressOnlyWhenShownEnabledAndInteractable) {
    struct Case {
        const char* name;
        // A plain function pointer, so the setup lambdas cannot capture and must work through
        // their arguments.
        void (*setup)(GameObject& parent, GameObject& self, Button& b);
        bool pressed;
    };
    const std::vector<Case> cases = {
        {"plain", [](GameObject&, GameObject&, Button&) {}, true},
        {"own object hidden", [](GameObject&, GameObject& self, Button&) { self.SetActive(false); },
         false},
        {"parent hidden", [](GameObject& parent, GameObject&, Button&) { parent.SetActive(false); },
         false},
        {"parent hidden then shown again",
         [](GameObject& parent, GameObject&, Button&) {
             parent.SetActive(false);
             parent.SetActive(true);
         },
         true},
        {"component disabled", [](GameObject&, GameObject&, Button& b) { b.enabled = false; },
         false},
        {"not interactable", [](GameObject&, GameObject&, Button& b) { b.interactable = false; },
         false},
    };
    for (const auto& c : cases) {
        SetUp();  // each case in a world of its own
        presses.clear();
        auto* parent = GameObject::Create("Menu");
        Button* b = MakeButton("Play", {0, 0, 100, 100}, parent);
        // Wakes the new components before the case changes anything, so hiding or disabling acts
        // on a button that is already running.
        Engine::FlushAwake();
        c.setup(*parent, b->gameObject(), *b);

        EXPECT_EQ(b->pressable(), c.pressed) << c.name;
        EXPECT_EQ(b->Press(), c.pressed) << c.name;
        // Indexing the map creates a 0 for a name that was never pressed, so the unpressed cases
        // need no lookup of their own.
        EXPECT_EQ(presses["Play"], c.pressed ? 1 : 0) << c.name;
        // Hit testing must agree with pressable(): a button that cannot be pressed is not found
        // either.
        EXPECT_EQ(ui::ButtonAt(50, 50) == b, c.pressed) << c.name;
    }
}

TEST_F(UiTest, PressRunsActionsInOrderFromACopy) {
    Button* b = MakeButton("Ok", {0, 0, 10, 10});
    std::vector<int> order;
    b->AddListener([&] {
        order.push_back(1);
        // Each press adds one more of these. The first press runs 1 and 2, the second runs 1, 2
        // and the 99 added by the first; the one added during the second would wait for a third.
        b->AddListener([&] { order.push_back(99); });  // joins from the next press on
    });
    b->AddListener([&] { order.push_back(2); });
    b->AddListener(nullptr);  // refused

    EXPECT_TRUE(b->Press());
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
    EXPECT_TRUE(Log::Contains("button Ok: empty click action ignored"));
    EXPECT_TRUE(Log::Contains("button pressed: Ok"));
    order.clear();
    b->Press();
    EXPECT_EQ(order, (std::vector<int>{1, 2, 99}));
}

TEST_F(UiTest, ActionThatFreesTheButtonStopsTheRest) {
    Button* b = MakeButton("Quit", {0, 0, 100, 100});
    int after = 0;
    // The button and its list of actions are freed while Press is still going through them, so
    // Press has to notice this and stop before the next action.
    b->AddListener([] { Engine::Reset(); });  // frees every object on the spot
    b->AddListener([&] { ++after; });

    EXPECT_EQ(ui::Click(0.01f, 0.01f), nullptr);  // pressed, but gone now
    // The fixture's counter was added first, so it ran before the reset.
    EXPECT_EQ(presses["Quit"], 1);
    EXPECT_EQ(after, 0);
    EXPECT_EQ(Engine::ObjectCount(), 0u);
}

TEST_F(UiTest, ActionThatDestroysTheButtonOrLoadsASceneIsSafe) {
    int built = 0;
    SceneManager::SetBuildList({{0, "Menu", [&] { ++built; }}});
    auto* go = GameObject::Create("Start");
    auto* b = go->AddComponent<Button>();
    b->rect = {0, 0, 1280, 720};
    int after = 0;
    // Unlike the reset in the test above, Destroy waits for the end of the frame, so the later
    // actions still run and the captured pointer holds until then.
    b->AddListener([go] { Destroy(go); });
    b->AddListener([] { SceneManager::LoadScene("Menu"); });
    b->AddListener([&] { ++after; });  // the button still exists until the end of the frame
    // Turns false once the button is destroyed, so the test can ask about it without touching the
    // dead pointer.
    Ref<Button> ref(b);

    // Queues the click to run inside the next Step. The destruction and the scene load it asks for
    // are then both finished by the end of that same frame.
    Engine::PostInput([] { ui::Click(0.5f, 0.5f); });
    Engine::Step(1.0f / 60);

    EXPECT_EQ(after, 1);
    EXPECT_FALSE(ref);
    EXPECT_EQ(built, 1);
    // The new scene builds no button, so the same point now hits nothing.
    EXPECT_EQ(ui::Click(0.5f, 0.5f), nullptr);
}

TEST_F(UiTest, DrawOrderFollowsTheHierarchy) {
    auto* a = GameObject::Create("A");
    a->AddComponent<Image>();
    auto* b = GameObject::Create("B");
    b->AddComponent<Text>();
    auto* c = GameObject::Create("C");  // created last, but placed under A
    c->AddComponent<Image>();
    // Joins A's children before A2 is made, so it comes ahead of A2.
    c->SetParent(a);
    auto* a2 = GameObject::Create("A2", a);
    a2->AddComponent<Text>();
    auto* hidden = GameObject::Create("Hidden", b);
    hidden->AddComponent<Image>();
    hidden->SetActive(false);
    auto* off = GameObject::Create("Off", b);
    off->AddComponent<Image>()->enabled = false;
    GameObject::Create("Plain", b);  // no widget

    std::vector<std::string> names;
    for (Widget* w : ui::DrawOrder()) names.push_back(NameOf(w));
    // Depth first: a parent, then its children in order, then the next root. Hidden is inactive
    // and Off has a disabled widget, so both are left out.
    EXPECT_EQ(names, (std::vector<std::string>{"A", "C", "A2", "B"}));
}

// The order comes from the hierarchy, not from when each widget was made.
TEST_F(UiTest, DrawOrderFollowsTheHierarchyAfterLaterChanges) {
    struct Case {
        const char* name;
        std::function<void()> build;
        std::vector<std::string> expect;
    };
    // Makes an object with one Image, and returns the object so that a case can move, hide or
    // destroy it.
    auto widget = [](const char* name, GameObject* parent = nullptr) {
        auto* g = GameObject::Create(name, parent);
        g->AddComponent<Image>();
        return g;
    };
    const std::vector<Case> cases = {
        {"a widget added later to an older root",
         [&] {
             // Old gets its widget only after New has one, but its object is the earlier root, so
             // it still comes first.
             auto* old = GameObject::Create("Old");
             widget("New");
             old->AddComponent<Text>();
         },
         {"Old", "New"}},
        {"an older root moved under a later one",
         [&] {
             auto* first = widget("First");
             auto* second = widget("Second");
             widget("Third");
             // First stops being a root and is drawn right after its new parent, which leaves
             // Third last.
             first->SetParent(second);
         },
         {"Second", "First", "Third"}},
        {"a child made a root again goes back to its place among the roots",
         [&] {
             auto* a = widget("A");
             widget("B");
             auto* c = widget("C", a);
             c->SetParent(nullptr);
         },
         {"A", "B", "C"}},
        {"children in their order, not their creation order",
         [&] {
             auto* panel = widget("Panel");
             auto* late = GameObject::Create("Late");
             widget("Early", panel);
             late->AddComponent<Image>();
             // Late is older than Early but joins the panel after it, so it is drawn after Early
             // and before Last.
             late->SetParent(panel);
             widget("Last", panel);
         },
         {"Panel", "Early", "Late", "Last"}},
        {"two widgets on one object in component order, before its children",
         [&] {
             auto* a = widget("A");
             widget("Child", a);
             // This Text is newer than Child's Image, yet it is drawn before it, since all of an
             // object's own widgets come ahead of its children's. A is listed twice, once for each
             // widget.
             a->AddComponent<Text>();
         },
         {"A", "A", "Child"}},
        {"a destroyed object leaves the rest in order",
         [&] {
             widget("A");
             auto* gone = widget("Gone");
             widget("B", gone);
             widget("C");
             Destroy(gone);
             // Destroy takes effect at the end of a frame, so one has to run. B goes with its
             // parent, and D then joins at the end.
             Engine::Step(0.01f);
             widget("D");
         },
         {"A", "C", "D"}},
        {"a hidden parent hides its children's widgets",
         [&] {
             auto* a = widget("A");
             widget("Child", a);
             widget("B");
             a->SetActive(false);
         },
         {"B"}},
    };
    for (const Case& c : cases) {
        SetUp();  // each case in a world of its own
        c.build();
        std::vector<std::string> names;
        // Apart from the case with a destroyed object, no frame has run since the hierarchy
        // changed, so the order must be right straight away.
        for (Widget* w : ui::DrawOrder()) names.push_back(NameOf(w));
        EXPECT_EQ(names, c.expect) << c.name;
    }
}

TEST_F(UiTest, ButtonAtPicksTheTopMostPressableButton) {
    auto* panel = GameObject::Create("Panel");
    MakeButton("Big", {100, 100, 400, 300}, panel);    // x 100..500, y 100..400
    MakeButton("Small", {200, 200, 100, 100}, panel);  // a later sibling: on top of Big
    MakeButton("Later", {450, 350, 200, 200});         // a later root: on top of Big's corner
    MakeButton("Under", {0, 600, 100, 100});
    // A locked button on top takes the click and does nothing with it.
    MakeButton("Locked", {0, 600, 1280, 120})->interactable = false;
    MakeButton("Hidden", {1000, 0, 280, 100})->gameObject().SetActive(false);
    // Still shown and enabled, but pointer hits pass it by.
    MakeButton("Deaf", {1000, 200, 100, 100})->raycastTarget = false;
    // A panel image drawn over part of Big takes the clicks there.
    GameObject::Create("Shade")->AddComponent<Image>()->rect = {400, 120, 50, 50};
    Engine::FlushAwake();

    struct Case {
        const char* name;
        float x, y;
        const char* expect;
    };
    // Rectangles include their left and top edges but not the right and bottom ones: Big covers x
    // from 100 up to but not including 500. Shade covers x 400 to 450 and y 120 to 170, so (420,
    // 140) is blocked while (390, 140) reaches Big. Later starts at (450, 350), so (470, 370) lies
    // in both buttons and goes to the later root. A NaN coordinate compares false with every edge
    // and so lies in no rectangle.
    const std::vector<Case> cases = {
        {"inside Big only", 120, 120, "Big"},
        {"top-left corner belongs", 100, 100, "Big"},
        {"just left of Big", 99.9f, 150, "<none>"},
        {"right edge does not belong", 500, 150, "<none>"},
        {"bottom edge does not belong", 150, 400, "<none>"},
        {"Small over Big", 250, 250, "Small"},
        {"Later over Big", 470, 370, "Later"},
        {"Later alone", 600, 500, "Later"},
        {"under a locked button", 50, 650, "<none>"},
        {"under a panel", 420, 140, "<none>"},
        {"beside the panel", 390, 140, "Big"},
        {"locked button alone", 500, 650, "<none>"},
        {"hidden button", 1100, 50, "<none>"},
        {"not a raycast target", 1050, 250, "<none>"},
        {"off screen", -5, -5, "<none>"},
        {"NaN point", std::nanf(""), 120, "<none>"},
    };
    for (const auto& c : cases) EXPECT_EQ(NameOf(ui::ButtonAt(c.x, c.y)), c.expect) << c.name;
}

TEST_F(UiTest, OnlyTheTopMostWidgetUnderThePointerTakesTheClick) {
    struct Case {
        const char* name;
        // Builds what lies over (or belongs to) the button "Play" at {100, 100, 200, 100}.
        std::function<void(Button& play)> cover;
        const char* expect;
        // When set, the point beside the cover must find nothing either, because the whole button
        // is out of use.
        bool locked = false;  // the cover locks the button itself
    };
    // The cover spans x 150 to 250 and y 120 to 180. It contains the tested point (200, 150) but
    // not (120, 110), which lies on the bare button. The widget is returned so that a case can go
    // on to change it.
    auto over = [](auto* widget) {
        widget->rect = {150, 120, 100, 60};
        return widget;
    };
    const std::vector<Case> cases = {
        {"nothing over it", [](Button&) {}, "Play"},
        {"a panel over it",
         [&](Button&) { over(GameObject::Create("Panel")->AddComponent<Image>()); }, "<none>"},
        {"a panel that is no raycast target",
         [&](Button&) {
             // The image is still drawn on top, but the click goes through to the button below.
             over(GameObject::Create("Panel")->AddComponent<Image>())->raycastTarget = false;
         },
         "Play"},
        {"a hidden panel",
         [&](Button&) {
             over(GameObject::Create("Panel")->AddComponent<Image>())
                 ->gameObject()
                 .SetActive(false);
         },
         "Play"},
        {"a panel drawn before it",
         [&](Button& play) {
             GameObject* back = GameObject::Create("Back");
             over(back->AddComponent<Image>());
             // As a child of Back the button is drawn after it, and so lies on top although Back
             // was created later.
             play.gameObject().SetParent(back);
         },
         "Play"},
        {"a label over it",
         [&](Button&) { over(GameObject::Create("Label")->AddComponent<Text>()); }, "Play"},
        {"a label that is a raycast target",
         [&](Button&) {
             // The case before shows that a Text lets clicks through by default; turned into a
             // target, it blocks them like a panel.
             over(GameObject::Create("Label")->AddComponent<Text>())->raycastTarget = true;
         },
         "<none>"},
        {"a slider over it",
         [&](Button&) { over(GameObject::Create("Slider")->AddComponent<Slider>()); }, "<none>"},
        {"its own icon",
         [&](Button& play) {
             // The icon is the top-most target, but it is a child of the button, so the click
             // counts for the button.
             over(GameObject::Create("Icon", &play.gameObject())->AddComponent<Image>());
         },
         "Play"},
        {"the icon of a locked button",
         [&](Button& play) {
             // The icon still leads to its button, which is locked, so the click ends there.
             play.interactable = false;
             over(GameObject::Create("Icon", &play.gameObject())->AddComponent<Image>());
         },
         "<none>", true},
    };
    for (const Case& c : cases) {
        SetUp();  // each case in a world of its own
        presses.clear();
        Button* play = MakeButton("Play", {100, 100, 200, 100});
        c.cover(*play);
        Engine::FlushAwake();
        EXPECT_EQ(NameOf(ui::ButtonAt(200, 150)), c.expect) << c.name;
        // Click takes fractions of the screen, so dividing by its size gives the same pixel point
        // as the ButtonAt call above.
        ui::Click(200.0f / ui::kScreenWidth, 150.0f / ui::kScreenHeight);
        EXPECT_EQ(presses["Play"], std::string(c.expect) == "Play" ? 1 : 0) << c.name;
        EXPECT_EQ(NameOf(ui::ButtonAt(120, 110)), c.locked ? "<none>" : "Play")
            << c.name << ": beside the cover";
    }
}

TEST_F(UiTest, ClickTakesScreenFractions) {
    MakeButton("Left", {0, 0, 640, 720});
    MakeButton("BottomRight", {640, 360, 640, 360});
    Engine::FlushAwake();

    // Fractions run from the top left. On a 1280 by 720 screen this is the point (320, 648),
    // inside Left.
    EXPECT_EQ(NameOf(ui::Click(0.25f, 0.9f)), "Left");
    EXPECT_EQ(NameOf(ui::Click(0.75f, 0.75f)), "BottomRight");
    // The point (960, 180) has the right x for BottomRight but lies above its top edge at 360.
    EXPECT_EQ(ui::Click(0.75f, 0.25f), nullptr);
    EXPECT_EQ(ui::Click(1.5f, 0.5f), nullptr);
    EXPECT_EQ(presses["Left"], 1);
    EXPECT_EQ(presses["BottomRight"], 1);
}

TEST_F(UiTest, FillAmountIsClamped) {
    auto* img = GameObject::Create("Bar")->AddComponent<Image>();
    EXPECT_EQ(img->fillAmount(), 1.0f);
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* name;
        float in, out;
    };
    const std::vector<Case> cases = {
        {"inside", 0.25f, 0.25f}, {"zero", 0, 0},         {"one", 1, 1},
        {"negative", -0.5f, 0},   {"above one", 1.5f, 1}, {"NaN", std::nanf(""), 0},
        {"+inf", inf, 1},         {"-inf", -inf, 0},
    };
    for (const auto& c : cases) {
        // Starts each case from 0.5, a value that no case expects, so an ignored input would show.
        // NaN in particular must be stored as 0 and not leave the old amount.
        img->SetFillAmount(0.5f);
        img->SetFillAmount(c.in);
        EXPECT_EQ(img->fillAmount(), c.out) << c.name;
    }
}

TEST_F(UiTest, SliderClampsAndRounds) {
    struct Case {
        const char* name;
        float min, max;
        bool whole;
        float in, out;
    };
    // With whole numbers the result must be whole and also lie in the range: for 0.5 to 9.5, an
    // input of 9.7 gives 9, because 10 would be outside, and 0.2 gives 1. Between 0.2 and 0.8
    // there is no whole number, so 0.3 stays unrounded. A reversed range still limits the value,
    // so 2 becomes 1, and an empty range always gives its single value.
    const std::vector<Case> cases = {
        {"inside", 0, 1, false, 0.3f, 0.3f},
        {"below", 0, 1, false, -2, 0},
        {"above", 0, 1, false, 7, 1},
        {"whole rounds up", 0, 10, true, 3.6f, 4},
        {"whole rounds down", 0, 10, true, 3.4f, 3},
        {"whole stays inside a fractional range", 0.5f, 9.5f, true, 0.2f, 1},
        {"whole at a fractional top", 0.5f, 9.5f, true, 9.7f, 9},
        {"whole with no whole number in range", 0.2f, 0.8f, true, 0.3f, 0.3f},
        {"whole above", 0, 10, true, 12.7f, 10},
        {"reversed range", 1, 0, false, 2, 1},
        {"empty range", 3, 3, false, 9, 3},
    };
    for (const auto& c : cases) {
        SetUp();  // each case in a world of its own
        auto* s = GameObject::Create("Volume")->AddComponent<Slider>();
        s->minValue = c.min;
        s->maxValue = c.max;
        s->wholeNumbers = c.whole;
        s->SetValue(c.in);
        EXPECT_FLOAT_EQ(s->value(), c.out) << c.name;
    }
}

TEST_F(UiTest, SliderNotifiesOnlyOnChange) {
    auto* s = GameObject::Create("Sensitivity")->AddComponent<Slider>();
    s->minValue = 0;
    s->maxValue = 2;
    std::vector<float> seen;
    // Receives the value after clamping, so an input of 5 is seen as 2.
    s->AddListener([&](float v) { seen.push_back(v); });

    s->SetValue(0.5f);
    s->SetValue(0.5f);  // same value
    s->SetValue(5);     // clamps to 2
    s->SetValue(9);     // clamps to 2 again: no change
    // Changes the stored value but calls no listener, so 1.5 is missing from the list. The NaN
    // after it is logged and leaves 1.5 in place.
    s->SetValueWithoutNotify(1.5f);
    s->SetValue(std::nanf(""));
    EXPECT_EQ(seen, (std::vector<float>{0.5f, 2}));
    EXPECT_FLOAT_EQ(s->value(), 1.5f);
    // The place within the range: (1.5 - 0) / (2 - 0) = 0.75.
    EXPECT_FLOAT_EQ(s->normalizedValue(), 0.75f);
    EXPECT_TRUE(Log::Contains("slider Sensitivity: NaN value ignored"));

    // The limits are plain fields and no SetValue follows, so value() itself must respect the new
    // top: the 1.5 set earlier reads as 1, the full end of the range.
    s->maxValue = 1;  // the stored value follows a narrower range
    EXPECT_FLOAT_EQ(s->value(), 1);
    EXPECT_FLOAT_EQ(s->normalizedValue(), 1);
}

}  // namespace
}  // namespace engine

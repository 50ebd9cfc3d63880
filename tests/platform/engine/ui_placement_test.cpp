/*
 * Checks that widgets placed by a pixel rectangle follow their object's transform. PlaceOnScreen
 * moves the object to the rectangle's centre, the tests then change position or scale, and the
 * widget rectangles are read back after a frame or an explicit ApplyTree. World y grows upwards
 * while rectangle y grows downwards from the top, so most expected values involve a flip about the
 * origin.
 */
#include "platform/engine/ui_placement.h"

#include <gtest/gtest.h>

#include <optional>

#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/engine/world.h"

namespace engine {
namespace {

class UiPlacementTest : public ::testing::Test {
protected:
    std::optional<engine::World> world_;

    void SetUp() override {
        world_.emplace();
        Log::SetEcho(false);
    }
};

TEST_F(UiPlacementTest, TransformMapsToTheRectangle) {
    // The centre is at originX + x * pixelsPerUnit and originY - y * pixelsPerUnit, and the size
    // is 100 by 50 times the scale without its sign. In the first case the centre is 720 - 500 =
    // 220 from the top, so the top edge is 220 - 25 = 195. In the 100 px case it is 360 - 150 =
    // 210, and the top edge is 185; the size itself is not multiplied by the units.
    struct Case {
        const char* name;
        float originX, originY, pixelsPerUnit;
        Vec3 moveTo;  // world position after placing
        Vec3 scale;
        Rect expected;
    };
    const Case cases[] = {
        {"screen canvas: y up from the bottom",
         0,
         720,
         1,
         {640, 500, 0},
         {1, 1, 1},
         {590, 195, 100, 50}},
        {"scaled about the centre", 0, 720, 1, {640, 360, 0}, {2, 0.5f, 9}, {540, 347.5f, 200, 25}},
        {"negative scale counts as its size",
         0,
         720,
         1,
         {640, 360, 0},
         {-1, 1, 1},
         {590, 335, 100, 50}},
        {"canvas of 100 px units round the middle",
         640,
         360,
         100,
         {0, 1.5f, 0},
         {1, 1, 1},
         {590, 185, 100, 50}},
        {"zero scale draws nothing", 0, 720, 1, {640, 360, 0}, {0, 0, 1}, {640, 360, 0, 0}},
    };
    for (const Case& c : cases) {
        // Gives each case a new world, so the object of the case before is gone.
        SetUp();
        GameObject* g = GameObject::Create("Logo");
        auto* image = g->AddComponent<Image>();
        auto* text = g->AddComponent<Text>();
        UiPlacement* p = PlaceOnScreen(g, {0, 0, 100, 50}, c.originX, c.originY, c.pixelsPerUnit);
        g->transform().SetPosition(c.moveTo);
        g->transform().localScale = c.scale;
        Engine::Step(1.0f / 60);  // follows in its per-frame step
        // Both widgets on the object must receive the same rectangle.
        for (Widget* w : {static_cast<Widget*>(image), static_cast<Widget*>(text)}) {
            EXPECT_FLOAT_EQ(w->rect.x, c.expected.x) << c.name;
            EXPECT_FLOAT_EQ(w->rect.y, c.expected.y) << c.name;
            EXPECT_FLOAT_EQ(w->rect.width, c.expected.width) << c.name;
            EXPECT_FLOAT_EQ(w->rect.height, c.expected.height) << c.name;
        }
        EXPECT_EQ(p->Current().width, c.expected.width) << c.name;
    }
}

// Placing puts the object where the rectangle lies, and a child follows its parent's scale.
TEST_F(UiPlacementTest, PlacingAndParents) {
    GameObject* group = GameObject::Create("Group");
    PlaceOnScreen(group, {440, 260, 400, 200});
    // The middle of the rectangle is (440 + 200, 260 + 100) = (640, 360) from the top, and 720 -
    // 360 is again 360 in world y.
    EXPECT_EQ(group->transform().position(), (Vec3{640, 360, 0}));
    GameObject* child = GameObject::Create("Star", group);
    auto* star = child->AddComponent<Image>();
    PlaceOnScreen(child, {600, 100, 80, 80});  // centre (640, 140) from the top
    EXPECT_FLOAT_EQ(star->rect.y, 100);
    group->transform().localScale = {0.5f, 0.5f, 1};
    // Updates the group and what is below it at once, with no frame step. The star's centre was
    // 220 units above the group's and is now 110 above, so it lies 360 - 110 = 250 from the top.
    // At half size it is 40 high, which puts its top edge 20 higher.
    UiPlacement::ApplyTree(*group);
    // The child's centre moves halfway to the group's centre and it is half as big.
    EXPECT_FLOAT_EQ(star->rect.x, 620);
    EXPECT_FLOAT_EQ(star->rect.y, 250 - 20);
    EXPECT_FLOAT_EQ(star->rect.width, 40);
}

TEST_F(UiPlacementTest, BadUnitsAreRefused) {
    GameObject* g = GameObject::Create("Logo");
    // Zero units are replaced by 1 and logged, and the object is still placed. Only a null object
    // gives a null result.
    UiPlacement* p = PlaceOnScreen(g, {0, 0, 10, 10}, 0, 720, 0);
    EXPECT_EQ(p->pixelsPerUnit, 1);
    EXPECT_TRUE(Log::Contains("pixels per unit must be above 0"));
    EXPECT_EQ(PlaceOnScreen(nullptr, {0, 0, 10, 10}), nullptr);
}

}  // namespace
}  // namespace engine

#include "platform/engine/renderer.h"

#include <gtest/gtest.h>

#include <optional>

#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/engine/world.h"

namespace engine {
namespace {

class RendererTest : public ::testing::Test {
protected:
    std::optional<engine::World> world_;

    void SetUp() override {
        world_.emplace();
        Log::SetEcho(false);
    }
};

// A front end draws exactly the renderers that are visible on shown objects, in creation order,
// and a destroyed object's renderer drops out of the registry.
TEST_F(RendererTest, ActiveRenderersFollowVisibilityAndLifetime) {
    GameObject* a = GameObject::Create("a");
    GameObject* parent = GameObject::Create("parent");
    GameObject* b = GameObject::Create("b", parent);
    GameObject* c = GameObject::Create("c");
    auto* ra = a->AddComponent<MeshRenderer>();
    auto* rb = b->AddComponent<MeshRenderer>();
    auto* rc = c->AddComponent<MeshRenderer>();
    EXPECT_EQ(MeshRenderer::activeRenderers(), (std::vector<MeshRenderer*>{ra, rb, rc}));

    parent->SetActive(false);  // hiding a parent hides the child's shape
    rc->visible = false;
    EXPECT_EQ(MeshRenderer::activeRenderers(), (std::vector<MeshRenderer*>{ra}));

    parent->SetActive(true);
    Destroy(a);
    Engine::Step(1.0f / 60);
    EXPECT_EQ(MeshRenderer::activeRenderers(), (std::vector<MeshRenderer*>{rb}));
    EXPECT_EQ(MeshRenderer::all().size(), 2u);
}

TEST_F(RendererTest, FirstShownSceneLookCounts) {
    EXPECT_EQ(SceneLook::active(), nullptr);
    GameObject* first = GameObject::Create("first");
    auto* l1 = first->AddComponent<SceneLook>();
    auto* l2 = GameObject::Create("second")->AddComponent<SceneLook>();
    EXPECT_EQ(SceneLook::active(), l1);
    first->SetActive(false);
    EXPECT_EQ(SceneLook::active(), l2);
}

}  // namespace
}  // namespace engine

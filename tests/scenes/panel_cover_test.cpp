// Every panel that blocks clicks lies over everything of its scene that it covers: shown, no
// hint, label or button of another part of the scene is drawn over it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/engine/ui.h"
#include "scene_fixture.h"

namespace scenes_test {
namespace {

bool Under(const GameObject* object, const GameObject* root) {
    for (; object; object = object->parent())
        if (object == root) return true;
    return false;
}

bool Overlap(const engine::Rect& a, const engine::Rect& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height &&
           b.y < a.y + a.height;
}

bool DrawsSomething(const engine::Widget& w) {
    if (auto* text = dynamic_cast<const engine::Text*>(&w)) return !text->text.empty();
    if (auto* image = dynamic_cast<const engine::Image*>(&w)) return image->color.a > 0;
    return true;
}

// Objects that start hidden and whose own image takes clicks over the whole screen: the panels
// the scene shows over itself (its backdrops, shown from the start, lie under everything).
std::vector<GameObject*> BlockingPanels() {
    std::vector<GameObject*> out;
    for (GameObject* g : engine::Engine::Objects()) {
        auto* image = g->GetComponent<engine::Image>();
        if (!image || !image->raycastTarget || g->GetComponent<engine::Button>()) continue;
        if (g->activeInHierarchy()) continue;
        const engine::Rect r = image->rect;
        if (r.x <= 0 && r.y <= 0 && r.width >= 1280 && r.height >= 720 && g->parent())
            out.push_back(g);
    }
    return out;
}

using PanelCoverTest = SceneTest;

TEST_F(PanelCoverTest, NothingOfTheSceneIsDrawnOverAShownPanel) {
    for (int scene : {1, 2, 3, 4, 5, 6, 7}) {
        Load(scene);
        Frames(2);
        for (GameObject* panel : BlockingPanels()) {
            std::vector<std::pair<GameObject*, bool>> changed;
            for (GameObject* g = panel; g; g = g->parent()) {
                changed.emplace_back(g, g->activeSelf());
                g->SetActive(true);
            }
            const auto order = engine::ui::DrawOrder();
            const auto* image = panel->GetComponent<engine::Image>();
            auto at = std::find(order.begin(), order.end(), image);
            ASSERT_NE(at, order.end()) << panel->Path();
            for (auto it = at + 1; it != order.end(); ++it) {
                const GameObject& g = (*it)->gameObject();
                if (Under(&g, panel) || !DrawsSomething(**it)) continue;
                if (Overlap((*it)->rect, image->rect))
                    ADD_FAILURE() << "scene " << scene << ": " << g.Path() << " is drawn over "
                                  << panel->Path();
            }
            for (auto& [g, was] : changed) g->SetActive(was);
        }
    }
}

}  // namespace
}  // namespace scenes_test

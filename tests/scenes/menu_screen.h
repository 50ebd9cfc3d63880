#pragma once
// What a player sees of the menu side's screens: the top-most widget that takes a click at a
// point, whether a button is reachable at its drawn place, and clicks at a rect's centre.
#include <string>
#include <vector>

#include "menu/menu_settings.h"
#include "menu/rate_us_to_get_rid_ads.h"
#include "platform/engine/link_opener.h"
#include "platform/engine/ui.h"
#include "scene_fixture.h"

namespace scenes_test {

class MenuSceneTest : public SceneTest {
public:
    // The top-most shown widget taking clicks at a screen point: a raycast-target button, or a
    // raycast-target image (a panel covering what lies under it). Captions take none.
    static engine::Widget* TopTarget(float x, float y) {
        auto order = engine::ui::DrawOrder();
        for (auto it = order.rbegin(); it != order.rend(); ++it) {
            engine::Widget* w = *it;
            if (!w->raycastTarget || !w->rect.Contains(x, y)) continue;
            if (dynamic_cast<engine::Button*>(w) || dynamic_cast<engine::Image*>(w)) return w;
        }
        return nullptr;
    }
    static engine::Button* ButtonOf(const std::string& path) {
        GameObject* g = At(path);
        return g ? g->GetComponent<engine::Button>() : nullptr;
    }
    // The button is shown, pressable, captioned, and the top target at its centre is its own.
    static std::string Unreachable(const std::string& path) {
        engine::Button* b = ButtonOf(path);
        if (!b) return path + ": no button";
        if (!b->pressable()) return path + ": not pressable";
        const engine::Rect r = b->rect;
        engine::Widget* top = TopTarget(r.x + r.width / 2, r.y + r.height / 2);
        if (!top || &top->gameObject() != &b->gameObject())
            return path + ": covered by " + (top ? top->gameObject().Path() : "nothing");
        return "";
    }
    // Reachable buttons whose rects meet another reachable button's rect.
    static std::vector<std::string> Overlaps(const std::vector<std::string>& paths) {
        std::vector<std::string> out;
        for (std::size_t i = 0; i < paths.size(); ++i)
            for (std::size_t j = i + 1; j < paths.size(); ++j) {
                const engine::Rect a = ButtonOf(paths[i])->rect, b = ButtonOf(paths[j])->rect;
                if (a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height &&
                    b.y < a.y + a.height)
                    out.push_back(paths[i] + " / " + paths[j]);
            }
        return out;
    }
    // A click at the centre of the button's drawn rect, as the player (and `click`) makes it.
    static engine::Button* ClickAt(const std::string& path) {
        engine::Button* b = ButtonOf(path);
        if (!b) {
            ADD_FAILURE() << path << ": no button";
            return nullptr;
        }
        const engine::Rect r = b->rect;
        return engine::ui::Click((r.x + r.width / 2) / engine::ui::kScreenWidth,
                                 (r.y + r.height / 2) / engine::ui::kScreenHeight);
    }
    static std::string TextAt(const std::string& path) {
        GameObject* g = At(path);
        auto* t = g ? g->GetComponent<engine::Text>() : nullptr;
        return t ? t->text : "<none>";
    }
    static bool Shown(const std::string& path) {
        GameObject* g = At(path);
        return g && g->activeInHierarchy();
    }
};

}  // namespace scenes_test

/*
 * Checks which widget lies on top at a point of the screen. CheckPoint vets the words, then
 * ExpectDrawnTop walks the draw order from its end to the first widget that covers the point and
 * draws something, and compares that widget's object with the expected one.
 */
#include "app/screen_commands.h"

#include <string>
#include <vector>

#include "app/scenario.h"
#include "platform/engine/ui.h"

namespace app {
namespace {

using Args = std::vector<std::string>;
using scenario_args::Number;
using scenario_args::Quote;

std::string CheckPoint(const Args& a) {
    for (int i = 0; i < 2; ++i) {
        // The handler dereferences the same two words, so they must parse here.
        const auto v = scenario_args::Real(a[static_cast<std::size_t>(i)]);
        if (!v || *v < 0 || *v > 1)
            return "expect-drawn-top needs X and Y as fractions from 0 to 1, got " +
                   Quote(a[static_cast<std::size_t>(i)]);
    }
    if (std::string problem = scenario_args::PathProblem(a[2]); !problem.empty()) return problem;
    return "";
}

bool DrawsSomething(const engine::Widget& w) {
    // Only the string is looked at, not the text's colour.
    if (auto* text = dynamic_cast<const engine::Text*>(&w)) return !text->text.empty();
    if (auto* image = dynamic_cast<const engine::Image*>(&w))
        return image->color.a > 0 && image->fillAmount() > 0;
    // Any other kind of widget counts as drawing.
    return true;
}

// The walk starts at the object itself, so an object counts as being under itself.
bool Under(const engine::GameObject* object, const engine::GameObject* root) {
    for (; object; object = object->parent())
        if (object == root) return true;
    return false;
}

void ExpectDrawnTop(const Args& a, ScenarioContext& ctx) {
    // Fractions 0.5 and 0.25 become the point (640, 180) on the 1280x720 screen.
    const float x = static_cast<float>(*scenario_args::Real(a[0])) * engine::ui::kScreenWidth;
    const float y = static_cast<float>(*scenario_args::Real(a[1])) * engine::ui::kScreenHeight;
    engine::GameObject* expected = ctx.Resolve(a[2]);
    if (!expected) return;
    const std::vector<engine::Widget*> order = engine::ui::DrawOrder();
    const engine::Widget* top = nullptr;
    // Later widgets are drawn over earlier ones, so the first hit from the end is the top one.
    for (auto it = order.rbegin(); it != order.rend() && !top; ++it)
        if ((*it)->rect.Contains(x, y) && DrawsSomething(**it)) top = *it;
    const std::string where = "(" + Number(x) + ", " + Number(y) + ")";
    if (!top) return ctx.Fail("expected " + a[2] + " on top at " + where + ", got nothing drawn");
    if (!Under(&top->gameObject(), expected))
        ctx.Fail("expected " + a[2] + " on top at " + where + ", got " + top->gameObject().Path());
}

}  // namespace

void RegisterScreenCommands() {
    ScenarioRunner::AddCommand("expect-drawn-top", 3, 3, ExpectDrawnTop, CheckPoint);
}

}  // namespace app

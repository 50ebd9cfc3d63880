// The scenario commands every world starts with.
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <utility>

#include "app/scenario.h"
#include "app/scenario_table.h"
#include "platform/engine/engine.h"
#include "platform/engine/ui.h"
#include "platform/progress_store/progress_store.h"

namespace app {

using detail::Command;
using detail::Registry;
using engine::GameObject;
using Args = std::vector<std::string>;

namespace {

using scenario_args::Number;
using scenario_args::Quote;

// ---- argument checks shared by the built-in commands ----

std::string NeedInt(const std::string& command, const std::string& word, std::int64_t lo,
                    std::int64_t hi, std::int64_t* out = nullptr) {
    // An empty result means the word passes; otherwise it is the problem text. Both bounds are
    // inclusive, so `fps 1000` passes and `fps 1001` does not. `out` is written only when the word
    // passes.
    auto v = scenario_args::Int(word);
    if (!v || *v < lo || *v > hi)
        return command + " needs a whole number from " + std::to_string(lo) + " to " +
               std::to_string(hi) + ", got " + Quote(word);
    if (out) *out = *v;
    return "";
}

// Returns "" or a problem text, as NeedInt does. The bounds are not printed, so `what` must
// describe the same range as `lo` and `hi`.
std::string NeedReal(const std::string& command, const std::string& word, double lo, double hi,
                     const char* what) {
    auto v = scenario_args::Real(word);
    if (!v || *v < lo || *v > hi) return command + " needs " + what + ", got " + Quote(word);
    return "";
}

// set-int narrows its value to 32 bits when it runs, so its check has to keep the word within
// these limits first.
constexpr std::int64_t kI32Min = std::numeric_limits<std::int32_t>::min();
constexpr std::int64_t kI32Max = std::numeric_limits<std::int32_t>::max();
// With -kHuge as the lower bound this admits every number that Real can return, since Real has
// already refused infinities and NaN.
constexpr double kHuge = std::numeric_limits<double>::max();
// One `wait` or `frames` line steps at most a game day, or ten million frames: a larger count is
// a typing slip that would keep the run busy for hours.
constexpr double kMaxWaitSeconds = 86400;
constexpr std::int64_t kMaxFrames = 10'000'000;

// A scene argument: a whole number from 0 up names a build index, anything else a name.
std::optional<int> SceneIndexArg(const std::string& word) {
    // "-1", "3.5" and a number too large for an int all come back empty and are then taken as
    // names. A scene whose name is just digits can't be reached by that name, because "3" is read
    // as an index.
    auto v = scenario_args::Int(word);
    if (!v || *v < 0 || *v > std::numeric_limits<int>::max()) return std::nullopt;
    return static_cast<int>(*v);
}

std::string SceneText(const engine::Scene& s) {
    // Gives the name in quotes and the build index after it, as in `"Menu" (2)`. An invalid scene
    // becomes "none", so callers can pass the active scene without testing it.
    if (!s.IsValid()) return "none";
    return Quote(s.name) + " (" + std::to_string(s.buildIndex) + ")";
}
// ---- built-in commands ----

template <class T>
T* ComponentAt(ScenarioContext& ctx, const std::string& path, const char* what) {
    // A null result tells the caller to return without a message of its own. The missing component
    // is reported below; for a path that gives no object nothing is added here, as that case
    // belongs to Resolve.
    GameObject* g = ctx.Resolve(path);
    if (!g) return nullptr;
    T* c = g->GetComponent<T>();
    if (!c) ctx.Fail(std::string("expected ") + what + " at " + path + ", got none");
    return c;
}

void Load(const Args& a, ScenarioContext& ctx) {
    using engine::SceneManager;
    // Stays -1 unless the build list holds the wanted index, so LoadScene below is reached only
    // with a scene that was found. A word read as an index is not tried again as a name.
    int index = -1;
    if (auto n = SceneIndexArg(a[0])) {
        for (const auto& e : SceneManager::BuildList())
            if (e.buildIndex == *n) index = *n;
        if (index < 0)
            return ctx.Fail("expected a scene with build index " + a[0] +
                            " in the build list, got none");
    } else {
        index = SceneManager::IndexOf(a[0]);
        if (index < 0)
            return ctx.Fail("expected a scene named " + Quote(a[0]) +
                            " in the build list, got none");
    }
    SceneManager::LoadScene(index);
    // Called straight after LoadScene so that the load is carried out within this command, and the
    // scenario's next line works on the new scene.
    engine::Engine::ApplySceneLoadNow();
}

void Press(const Args& a, ScenarioContext& ctx) {
    auto* button = ComponentAt<engine::Button>(ctx, a[0], "a button");
    if (!button) return;
    // Tested before the press so that the failure can tell a hidden button from one that is shown
    // but can't be pressed.
    if (!button->pressable()) {
        const bool hidden = !button->shown();
        return ctx.Fail("expected a pressable button at " + a[0] + ", got " +
                        (hidden ? "a hidden button" : "a button that cannot be pressed"));
    }
    // Press has the last word: a button that looked pressable may still return false, and that
    // fails the scenario too.
    if (!button->Press())
        ctx.Fail("expected the button at " + a[0] + " to take the press, got no press");
}

void Click(const Args& a, ScenarioContext&) {
    // The results of Real are used without a test. That holds because the check registered with
    // the command in AddBuiltins has parsed the same words; the other handlers that dereference
    // Int, Real or Bool rely on their checks in the same way.
    engine::ui::Click(static_cast<float>(*scenario_args::Real(a[0])),
                      static_cast<float>(*scenario_args::Real(a[1])));
}

void Slide(const Args& a, ScenarioContext& ctx) {
    auto* slider = ComponentAt<engine::Slider>(ctx, a[0], "a slider");
    if (!slider) return;
    // A player could not move a slider that isn't shown, so a hidden one is a failure and its
    // value is left alone.
    if (!slider->shown())
        return ctx.Fail("expected a shown slider at " + a[0] + ", got a hidden slider");
    slider->SetValue(static_cast<float>(*scenario_args::Real(a[1])));
}

void ExpectScene(const Args& a, ScenarioContext& ctx) {
    const engine::Scene s = engine::SceneManager::GetActiveScene();
    // Reads the word the way `load` does, so the same argument names the same scene in both. An
    // invalid active scene matches neither an index nor a name.
    if (auto n = SceneIndexArg(a[0])) {
        if (!s.IsValid() || s.buildIndex != *n)
            ctx.Fail("expected scene " + a[0] + ", got " + SceneText(s));
    } else if (!s.IsValid() || s.name != a[0]) {
        ctx.Fail("expected scene " + Quote(a[0]) + ", got " + SceneText(s));
    }
}

void ExpectInt(const Args& a, ScenarioContext& ctx) {
    const std::int64_t want = *scenario_args::Int(a[1]);
    // The fallback is 0, so `expect-int KEY 0` also passes when the store has no such key.
    const std::int32_t got = progress::Prefs::GetInt(a[0], 0);
    if (got != want)
        ctx.Fail("expected int " + Quote(a[0]) + " = " + a[1] + ", got " + std::to_string(got));
}

void ExpectString(const Args& a, ScenarioContext& ctx) {
    const std::string got = progress::Prefs::GetString(a[0], "");
    if (got != a[1])
        ctx.Fail("expected string " + Quote(a[0]) + " = " + Quote(a[1]) + ", got " + Quote(got));
}

void ExpectText(const Args& a, ScenarioContext& ctx) {
    auto* text = ComponentAt<engine::Text>(ctx, a[0], "a text");
    // The whole text must match exactly, upper and lower case included. When `text` is null
    // ComponentAt has dealt with the failure already.
    if (text && text->text != a[1])
        ctx.Fail("expected text " + Quote(a[1]) + ", got " + Quote(text->text));
}

void ExpectActive(const Args& a, ScenarioContext& ctx) {
    GameObject* g = ctx.Resolve(a[0]);
    if (!g) return;
    const bool want = *scenario_args::Bool(a[1]);
    // What counts is the state in the hierarchy, not the object's own flag. An object that is
    // switched on below a hidden parent is inactive here, and the message then adds the note about
    // the parent.
    if (g->activeInHierarchy() == want) return;
    std::string got = g->activeInHierarchy() ? "active" : "inactive";
    if (g->activeSelf() && !g->activeInHierarchy()) got += " (a parent is hidden)";
    ctx.Fail("expected " + a[0] + " to be " + (want ? "active" : "inactive") + ", got " + got);
}

void ExpectFill(const Args& a, ScenarioContext& ctx) {
    auto* image = ComponentAt<engine::Image>(ctx, a[0], "an image");
    if (!image) return;
    const double want = *scenario_args::Real(a[1]);
    const double got = image->fillAmount();
    // With 0.5 wanted, 0.5009 passes and 0.502 fails. The test is written as a negated `<=` so
    // that a NaN fill fails as well; a plain `>` would be false for NaN and let it pass.
    if (!(std::fabs(got - want) <= 0.001 + 1e-9))
        ctx.Fail("expected fill " + Number(want) + ", got " + Number(got));
}

void ExpectLog(const Args& a, ScenarioContext& ctx) {
    // The search begins at logStart(), so lines logged before that point can't satisfy the
    // command.
    if (!engine::Log::Contains(a[0], ctx.logStart()))
        ctx.Fail("expected a log line containing " + Quote(a[0]) + ", got none");
}

void ExpectNoLog(const Args& a, ScenarioContext& ctx) {
    // Walks the lines itself, instead of asking Log::Contains, so that the failure can quote the
    // first offending line. It judges only what has been logged so far; a matching line that comes
    // later goes unnoticed unless the command is repeated.
    for (std::size_t i = ctx.logStart(); i < engine::Log::Count(); ++i)
        if (const engine::LogLine* line = engine::Log::At(i);
            line && line->text.find(a[0]) != std::string::npos)
            return ctx.Fail("expected no log line containing " + Quote(a[0]) + ", got " +
                            Quote(line->text));
}

// Looks only at how the path is written. Whether an object lies there is known when the handler
// calls Resolve, since earlier lines may change the scene.
std::string CheckPath(const Args& a) { return scenario_args::PathProblem(a[0]); }

}  // namespace

// Handlers and checks index their words without looking at the count, so the least and greatest
// counts given here must cover what each of them reads. A command that takes a path or a number
// needs a check that parses the same word its handler uses.
void detail::AddBuiltins(Registry& r) {
    auto add = [&r](std::string name, int lo, int hi, ScenarioRunner::Handler h,
                    ScenarioRunner::Checker c = {}) {
        // Assigning by name replaces an entry that is already there, so filling the same table
        // twice leaves one command per name.
        r[std::move(name)] = Command{lo, hi, std::move(h), std::move(c)};
    };
    // The range is exactly that of an unsigned 32-bit number, so the cast in the handler loses
    // nothing.
    add(
        "seed", 1, 1,
        [](const Args& a, ScenarioContext&) {
            engine::Random::InitState(static_cast<std::uint32_t>(*scenario_args::Int(a[0])));
        },
        [](const Args& a) { return NeedInt("seed", a[0], 0, 4294967295LL); });
    add(
        "fps", 1, 1,
        [](const Args& a, ScenarioContext& ctx) {
            ctx.SetFps(static_cast<int>(*scenario_args::Int(a[0])));
        },
        [](const Args& a) { return NeedInt("fps", a[0], 1, 1000); });
    add(
        "set-int", 2, 2,
        [](const Args& a, ScenarioContext&) {
            progress::Prefs::SetInt(a[0], static_cast<std::int32_t>(*scenario_args::Int(a[1])));
        },
        [](const Args& a) { return NeedInt("set-int", a[1], kI32Min, kI32Max); });
    add("set-string", 2, 2,
        [](const Args& a, ScenarioContext&) { progress::Prefs::SetString(a[0], a[1]); });
    // Registered without a check, so an unknown scene shows up when the line runs, not before.
    add("load", 1, 1, Load);
    add(
        "wait", 1, 1,
        [](const Args& a, ScenarioContext& ctx) { ctx.StepSeconds(*scenario_args::Real(a[0])); },
        [](const Args& a) {
            return NeedReal("wait", a[0], 0, kMaxWaitSeconds,
                            "a number of seconds from 0 to 86400 (one game day)");
        });
    add(
        "frames", 1, 1,
        [](const Args& a, ScenarioContext& ctx) { ctx.StepFrames(*scenario_args::Int(a[0])); },
        [](const Args& a) { return NeedInt("frames", a[0], 0, kMaxFrames); });
    add("press", 1, 1, Press, CheckPath);
    // Both words go through the same test, and the first one that fails supplies the message.
    add("click", 2, 2, Click, [](const Args& a) {
        for (const auto& w : a)
            if (auto p = NeedReal("click", w, 0, 1, "a screen fraction from 0 to 1"); !p.empty())
                return p;
        return std::string();
    });
    // The path is looked at first, so a line with a bad path and a bad number reports the path.
    add("slide", 2, 2, Slide, [](const Args& a) {
        if (auto p = CheckPath(a); !p.empty()) return p;
        return NeedReal("slide", a[1], -kHuge, kHuge, "a number");
    });
    // 0 is accepted; negative numbers are refused before the run starts.
    add(
        "time-scale", 1, 1,
        [](const Args& a, ScenarioContext&) {
            engine::Time::SetTimeScale(static_cast<float>(*scenario_args::Real(a[0])));
        },
        [](const Args& a) { return NeedReal("time-scale", a[0], 0, kHuge, "a number from 0 up"); });
    add("expect-scene", 1, 1, ExpectScene);
    add("expect-int", 2, 2, ExpectInt,
        [](const Args& a) { return NeedInt("expect-int", a[1], kI32Min, kI32Max); });
    add("expect-string", 2, 2, ExpectString);
    add("expect-text", 2, 2, ExpectText, CheckPath);
    // The handler dereferences Bool(a[1]), so any word but true or false has to be stopped here.
    add("expect-active", 2, 2, ExpectActive, [](const Args& a) {
        if (auto p = CheckPath(a); !p.empty()) return p;
        if (!scenario_args::Bool(a[1]))
            return "expect-active needs true or false, got " + Quote(a[1]);
        return std::string();
    });
    add("expect-fill", 2, 2, ExpectFill, [](const Args& a) {
        if (auto p = CheckPath(a); !p.empty()) return p;
        return NeedReal("expect-fill", a[1], -kHuge, kHuge, "a number");
    });
    add("expect-log", 1, 1, ExpectLog);
    add("expect-no-log", 1, 1, ExpectNoLog);
    // Flushed at once, so the text is not held back in the buffer while later commands run.
    add("print-scene", 0, 0,
        [](const Args&, ScenarioContext& ctx) { ctx.out() << DescribeScene() << std::flush; });
    add("print-store", 0, 0,
        [](const Args&, ScenarioContext& ctx) { ctx.out() << DescribeStore() << std::flush; });
}

namespace {

// ---- print-scene ----

void Describe(const GameObject& g, int depth, std::string& out) {
    // Two spaces for each level. DescribeScene starts the roots at depth 1, so they sit one step
    // in from the "scene" line, and their children at four spaces.
    out.append(static_cast<std::size_t>(depth) * 2, ' ');
    out += g.name;
    // The object's own flag is tested first: "parent inactive" is printed only for an object that
    // is itself switched on.
    if (!g.activeSelf())
        out += " [inactive]";
    else if (!g.activeInHierarchy())
        out += " [active, parent inactive]";
    else
        out += " [active]";
    // Marks a root that has scene handle 0. Children are not marked, as they are printed beneath
    // their root.
    if (!g.parent() && g.sceneHandle() == 0) out += " kept";
    // These tests are independent, so an object with several of these components gets all their
    // notes on its one line.
    if (auto* t = g.GetComponent<engine::Text>()) out += " text " + Quote(t->text);
    if (auto* i = g.GetComponent<engine::Image>()) out += " fill " + Number(i->fillAmount());
    if (auto* s = g.GetComponent<engine::Slider>())
        out += " slider " + Number(s->value()) + " (" + Number(s->minValue) + " to " +
               Number(s->maxValue) + ")";
    if (auto* b = g.GetComponent<engine::Button>())
        out += b->pressable() ? " button" : " button (not pressable)";
    out += '\n';
    // Parents come before their children, and siblings keep the order in which children() lists
    // them.
    for (const GameObject* c : g.children()) Describe(*c, depth + 1, out);
}

}  // namespace

std::string DescribeScene() {
    std::string out = "scene " + SceneText(engine::SceneManager::GetActiveScene()) + "\n";
    // A root that is already being destroyed is left out along with everything beneath it.
    for (const GameObject* root : engine::Engine::Roots())
        if (!root->destroying()) Describe(*root, 1, out);
    return out;
}

std::string DescribeStore() {
    const auto entries = progress::Prefs::Store().Entries();
    std::string out = "store: " + std::to_string(entries.size()) +
                      (entries.size() == 1 ? " entry\n" : " entries\n");
    // Integers are printed bare and strings in quotes, so the integer 5 and the string "5" can be
    // told apart in the output.
    for (const auto& e : entries)
        out += "  " + Quote(e.key) + " = " +
               (e.isInt ? std::to_string(e.intValue) : Quote(e.text)) + "\n";
    return out;
}

}  // namespace app

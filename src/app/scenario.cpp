#include "app/scenario.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <map>
#include <sstream>
#include <system_error>
#include <utility>

#include "app/headless.h"
#include "platform/engine/engine.h"
#include "platform/engine/ui.h"
#include "platform/engine/web_request.h"
#include "platform/progress_store/progress_store.h"

namespace app {

using engine::GameObject;
using Args = std::vector<std::string>;

// ---- words and values ----

LineWords SplitScenarioLine(std::string_view line) {
    LineWords result;
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    std::size_t i = 0;
    for (;;) {
        while (i < line.size() && blank(line[i])) ++i;
        if (i >= line.size() || line[i] == '#') break;
        std::string word;
        if (line[i] == '"') {
            ++i;
            bool closed = false;
            while (i < line.size()) {
                char c = line[i++];
                if (c == '"') {
                    closed = true;
                    break;
                }
                if (c == '\\') {
                    if (i >= line.size()) break;
                    char next = line[i++];
                    if (next != '"' && next != '\\') {
                        result.error = std::string("unknown escape \\") + next +
                                       " inside quotes (only \\\" and \\\\ are known)";
                        return result;
                    }
                    c = next;
                }
                word += c;
            }
            if (!closed) {
                result.error = "unterminated quote";
                return result;
            }
            if (i < line.size() && !blank(line[i]) && line[i] != '#') {
                result.error = "a closing quote must end its word";
                return result;
            }
        } else {
            while (i < line.size() && !blank(line[i]) && line[i] != '#') {
                if (line[i] == '"') {
                    result.error = "a quote inside a word (put the whole word in quotes)";
                    return result;
                }
                word += line[i++];
            }
        }
        result.words.push_back(std::move(word));
    }
    return result;
}

namespace scenario_args {

std::optional<std::int64_t> Int(std::string_view word) {
    if (word.empty() || word.front() == '+') return std::nullopt;
    std::int64_t value = 0;
    auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
    if (ec != std::errc() || end != word.data() + word.size()) return std::nullopt;
    return value;
}

std::optional<double> Real(std::string_view word) {
    if (word.empty() || word.front() == '+') return std::nullopt;
    double value = 0;
    auto [end, ec] =
        std::from_chars(word.data(), word.data() + word.size(), value, std::chars_format::general);
    if (ec != std::errc() || end != word.data() + word.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<bool> Bool(std::string_view word) {
    if (word == "true") return true;
    if (word == "false") return false;
    return std::nullopt;
}

std::string PathProblem(std::string_view path) {
    if (path.empty()) return "an empty object path";
    std::size_t start = 0;
    for (;;) {
        std::size_t cut = path.find('/', start);
        std::size_t end = cut == std::string_view::npos ? path.size() : cut;
        if (end == start) return "object path " + Quote(path) + " has an empty name in it";
        if (cut == std::string_view::npos) return "";
        start = cut + 1;
    }
}

std::string Quote(std::string_view text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return engine::Printable(out + "\"");
}

std::string Number(double value) {
    std::ostringstream s;
    s.precision(6);
    s << value;
    return s.str();
}

}  // namespace scenario_args

namespace {

using scenario_args::Number;
using scenario_args::Quote;

// ---- argument checks shared by the built-in commands ----

std::string NeedInt(const std::string& command, const std::string& word, std::int64_t lo,
                    std::int64_t hi, std::int64_t* out = nullptr) {
    auto v = scenario_args::Int(word);
    if (!v || *v < lo || *v > hi)
        return command + " needs a whole number from " + std::to_string(lo) + " to " +
               std::to_string(hi) + ", got " + Quote(word);
    if (out) *out = *v;
    return "";
}

std::string NeedReal(const std::string& command, const std::string& word, double lo, double hi,
                     const char* what) {
    auto v = scenario_args::Real(word);
    if (!v || *v < lo || *v > hi) return command + " needs " + what + ", got " + Quote(word);
    return "";
}

constexpr std::int64_t kI32Min = std::numeric_limits<std::int32_t>::min();
constexpr std::int64_t kI32Max = std::numeric_limits<std::int32_t>::max();
constexpr double kHuge = std::numeric_limits<double>::max();
// One `wait` or `frames` line steps at most a game day, or ten million frames: a larger count is
// a typing slip that would keep the run busy for hours.
constexpr double kMaxWaitSeconds = 86400;
constexpr std::int64_t kMaxFrames = 10'000'000;

// A scene argument: a whole number from 0 up names a build index, anything else a name.
std::optional<int> SceneIndexArg(const std::string& word) {
    auto v = scenario_args::Int(word);
    if (!v || *v < 0 || *v > std::numeric_limits<int>::max()) return std::nullopt;
    return static_cast<int>(*v);
}

std::string SceneText(const engine::Scene& s) {
    if (!s.IsValid()) return "none";
    return Quote(s.name) + " (" + std::to_string(s.buildIndex) + ")";
}

// ---- the registry ----

struct Command {
    int minArgs = 0;
    int maxArgs = 0;
    ScenarioRunner::Handler handler;
    ScenarioRunner::Checker check;
};

using Registry = std::map<std::string, Command, std::less<>>;

void AddBuiltins(Registry& r);

// The commands of the current world: the built-in ones and those added since it was made.
Registry& Commands() {
    struct Table {
        Registry commands = [] {
            Registry r;
            AddBuiltins(r);
            return r;
        }();
    };
    return engine::World::Current().Get<Table>().commands;
}

std::string CountProblem(const std::string& name, const Command& c, std::size_t got) {
    std::string want;
    auto plural = [](int n) { return std::to_string(n) + (n == 1 ? " argument" : " arguments"); };
    if (c.maxArgs < 0)
        want = "at least " + plural(c.minArgs);
    else if (c.minArgs == c.maxArgs)
        want = c.minArgs == 0 ? std::string("no arguments") : plural(c.minArgs);
    else if (c.maxArgs == c.minArgs + 1)
        want = std::to_string(c.minArgs) + " or " + plural(c.maxArgs);
    else
        want = std::to_string(c.minArgs) + " to " + plural(c.maxArgs);
    return name + " takes " + want + ", got " + std::to_string(got);
}

struct Line {
    int number;
    std::string name;
    Args args;
    ScenarioRunner::Handler handler;  // a copy: handlers may change the registry while they run
};

// ---- built-in commands ----

template <class T>
T* ComponentAt(ScenarioContext& ctx, const std::string& path, const char* what) {
    GameObject* g = ctx.Resolve(path);
    if (!g) return nullptr;
    T* c = g->GetComponent<T>();
    if (!c) ctx.Fail(std::string("expected ") + what + " at " + path + ", got none");
    return c;
}

void Load(const Args& a, ScenarioContext& ctx) {
    using engine::SceneManager;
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
    engine::Engine::ApplySceneLoadNow();
}

void Press(const Args& a, ScenarioContext& ctx) {
    auto* button = ComponentAt<engine::Button>(ctx, a[0], "a button");
    if (!button) return;
    if (!button->pressable()) {
        const bool hidden = !button->shown();
        return ctx.Fail("expected a pressable button at " + a[0] + ", got " +
                        (hidden ? "a hidden button" : "a button that cannot be pressed"));
    }
    if (!button->Press())
        ctx.Fail("expected the button at " + a[0] + " to take the press, got no press");
}

void Click(const Args& a, ScenarioContext&) {
    engine::ui::Click(static_cast<float>(*scenario_args::Real(a[0])),
                      static_cast<float>(*scenario_args::Real(a[1])));
}

void Slide(const Args& a, ScenarioContext& ctx) {
    auto* slider = ComponentAt<engine::Slider>(ctx, a[0], "a slider");
    if (!slider) return;
    if (!slider->shown())
        return ctx.Fail("expected a shown slider at " + a[0] + ", got a hidden slider");
    slider->SetValue(static_cast<float>(*scenario_args::Real(a[1])));
}

void ExpectScene(const Args& a, ScenarioContext& ctx) {
    const engine::Scene s = engine::SceneManager::GetActiveScene();
    if (auto n = SceneIndexArg(a[0])) {
        if (!s.IsValid() || s.buildIndex != *n)
            ctx.Fail("expected scene " + a[0] + ", got " + SceneText(s));
    } else if (!s.IsValid() || s.name != a[0]) {
        ctx.Fail("expected scene " + Quote(a[0]) + ", got " + SceneText(s));
    }
}

void ExpectInt(const Args& a, ScenarioContext& ctx) {
    const std::int64_t want = *scenario_args::Int(a[1]);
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
    if (text && text->text != a[1])
        ctx.Fail("expected text " + Quote(a[1]) + ", got " + Quote(text->text));
}

void ExpectActive(const Args& a, ScenarioContext& ctx) {
    GameObject* g = ctx.Resolve(a[0]);
    if (!g) return;
    const bool want = *scenario_args::Bool(a[1]);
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
    if (!(std::fabs(got - want) <= 0.001 + 1e-9))
        ctx.Fail("expected fill " + Number(want) + ", got " + Number(got));
}

void ExpectLog(const Args& a, ScenarioContext& ctx) {
    if (!engine::Log::Contains(a[0], ctx.logStart()))
        ctx.Fail("expected a log line containing " + Quote(a[0]) + ", got none");
}

void ExpectNoLog(const Args& a, ScenarioContext& ctx) {
    for (std::size_t i = ctx.logStart(); i < engine::Log::Count(); ++i)
        if (const engine::LogLine* line = engine::Log::At(i);
            line && line->text.find(a[0]) != std::string::npos)
            return ctx.Fail("expected no log line containing " + Quote(a[0]) + ", got " +
                            Quote(line->text));
}

std::string CheckPath(const Args& a) { return scenario_args::PathProblem(a[0]); }

void AddBuiltins(Registry& r) {
    auto add = [&r](std::string name, int lo, int hi, ScenarioRunner::Handler h,
                    ScenarioRunner::Checker c = {}) {
        r[std::move(name)] = Command{lo, hi, std::move(h), std::move(c)};
    };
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
    add("click", 2, 2, Click, [](const Args& a) {
        for (const auto& w : a)
            if (auto p = NeedReal("click", w, 0, 1, "a screen fraction from 0 to 1"); !p.empty())
                return p;
        return std::string();
    });
    add("slide", 2, 2, Slide, [](const Args& a) {
        if (auto p = CheckPath(a); !p.empty()) return p;
        return NeedReal("slide", a[1], -kHuge, kHuge, "a number");
    });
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
    add("print-scene", 0, 0,
        [](const Args&, ScenarioContext& ctx) { ctx.out() << DescribeScene() << std::flush; });
    add("print-store", 0, 0,
        [](const Args&, ScenarioContext& ctx) { ctx.out() << DescribeStore() << std::flush; });
}

// ---- print-scene ----

void Describe(const GameObject& g, int depth, std::string& out) {
    out.append(static_cast<std::size_t>(depth) * 2, ' ');
    out += g.name;
    if (!g.activeSelf())
        out += " [inactive]";
    else if (!g.activeInHierarchy())
        out += " [active, parent inactive]";
    else
        out += " [active]";
    if (!g.parent() && g.sceneHandle() == 0) out += " kept";
    if (auto* t = g.GetComponent<engine::Text>()) out += " text " + Quote(t->text);
    if (auto* i = g.GetComponent<engine::Image>()) out += " fill " + Number(i->fillAmount());
    if (auto* s = g.GetComponent<engine::Slider>())
        out += " slider " + Number(s->value()) + " (" + Number(s->minValue) + " to " +
               Number(s->maxValue) + ")";
    if (auto* b = g.GetComponent<engine::Button>())
        out += b->pressable() ? " button" : " button (not pressable)";
    out += '\n';
    for (const GameObject* c : g.children()) Describe(*c, depth + 1, out);
}

}  // namespace

std::string DescribeScene() {
    std::string out = "scene " + SceneText(engine::SceneManager::GetActiveScene()) + "\n";
    for (const GameObject* root : engine::Engine::Roots())
        if (!root->destroying()) Describe(*root, 1, out);
    return out;
}

std::string DescribeStore() {
    const auto entries = progress::Prefs::Store().Entries();
    std::string out = "store: " + std::to_string(entries.size()) +
                      (entries.size() == 1 ? " entry\n" : " entries\n");
    for (const auto& e : entries)
        out += "  " + Quote(e.key) + " = " +
               (e.isInt ? std::to_string(e.intValue) : Quote(e.text)) + "\n";
    return out;
}

// ---- context ----

ScenarioContext::ScenarioContext(std::ostream& out, int fps, std::size_t logStart,
                                 RealFrame realFrame)
    : out_(out), fps_(fps), logStart_(logStart), realFrame_(std::move(realFrame)) {}

bool ScenarioContext::RealStep(double& seconds) {
    if (failed_) return false;
    const double stepped = realFrame_();
    if (stepped < 0) {
        Fail("expected the window to stay open, got it closed");
        return false;
    }
    seconds += stepped;
    return true;
}

void ScenarioContext::StepFrames(std::int64_t frames) {
    if (realFrame_) {
        double seconds = 0;
        for (std::int64_t i = 0; i < frames && RealStep(seconds); ++i) {
        }
        return;
    }
    const float dt = 1.0f / static_cast<float>(fps_ > 0 ? fps_ : 60);
    for (std::int64_t i = 0; i < frames; ++i) {
        // The simulated clock stands still while a web request is in flight.
        engine::WebRequest::FinishPending();
        engine::Engine::Step(dt);
    }
}

void ScenarioContext::StepSeconds(double seconds) {
    if (realFrame_) {
        double passed = 0;
        while (passed < seconds - 1e-9 && RealStep(passed)) {
        }
        return;
    }
    StepFrames(FramesFor(seconds, fps_));
}

std::vector<GameObject*> ScenarioContext::FindAll(std::string_view path) {
    std::vector<GameObject*> at;
    bool first = true;
    while (first || !path.empty()) {
        const std::size_t cut = path.find('/');
        const std::string_view name = path.substr(0, cut);
        std::vector<GameObject*> next;
        auto take = [&](GameObject* g) {
            if (g->alive() && !g->destroying() && g->name == name) next.push_back(g);
        };
        if (first) {
            for (GameObject* root : engine::Engine::Roots()) take(root);
        } else {
            for (GameObject* parent : at)
                for (GameObject* child : parent->children()) take(child);
        }
        at = std::move(next);
        first = false;
        path = cut == std::string_view::npos ? std::string_view{} : path.substr(cut + 1);
    }
    return at;
}

GameObject* ScenarioContext::Resolve(std::string_view path) {
    auto found = FindAll(path);
    if (found.size() == 1) return found.front();
    Fail("expected an object at " + std::string(path) + ", got " +
         (found.empty() ? std::string("none") : std::to_string(found.size()) + " objects"));
    return nullptr;
}

void ScenarioContext::Fail(std::string message) {
    if (failed_) return;
    failed_ = true;
    failure_ = std::move(message);
}

// ---- runner ----

void ScenarioRunner::AddCommand(std::string name, int minArgs, int maxArgs, Handler handler,
                                Checker check) {
    if (!handler || name.empty() || minArgs < 0 || (maxArgs >= 0 && maxArgs < minArgs)) {
        engine::Log::Error("scenario: command \"" + engine::Printable(name) +
                           "\" not added (it needs a name, a handler and a sensible argument "
                           "count)");
        return;
    }
    Commands()[std::move(name)] = Command{minArgs, maxArgs, std::move(handler), std::move(check)};
}

bool ScenarioRunner::RemoveCommand(std::string_view name) {
    auto& r = Commands();
    auto it = r.find(name);
    if (it == r.end()) return false;
    r.erase(it);
    return true;
}

bool ScenarioRunner::HasCommand(std::string_view name) { return Commands().contains(name); }

std::vector<std::string> ScenarioRunner::CommandNames() {
    std::vector<std::string> names;
    for (const auto& [name, c] : Commands()) names.push_back(name);
    return names;
}

namespace {

// Writes one complaint about line `number`; the text may hold words of the file, so control
// characters in it are escaped.
void Complain(std::ostream& err, int number, std::string_view text) {
    err << "line " << number << ": " << engine::Printable(text) << '\n';
}

// Checks every line; the runnable lines, or nullopt after a complaint on `err`.
std::optional<std::vector<Line>> CheckLines(std::string_view text, std::ostream& err) {
    std::vector<Line> lines;
    int number = 0;
    std::size_t start = 0;
    while (start < text.size()) {
        ++number;
        const std::size_t cut = text.find('\n', start);
        const std::string_view raw = text.substr(
            start, cut == std::string_view::npos ? std::string_view::npos : cut - start);
        start = cut == std::string_view::npos ? text.size() : cut + 1;

        if (raw.size() > kMaxScenarioLineBytes) {
            Complain(err, number,
                     "the line is " + std::to_string(raw.size()) +
                         " bytes long, over the limit of 1 MiB (1048576 bytes)");
            return std::nullopt;
        }
        LineWords split = SplitScenarioLine(raw);
        if (!split.error.empty()) {
            Complain(err, number, split.error);
            return std::nullopt;
        }
        if (split.words.empty()) continue;
        std::string name = std::move(split.words.front());
        Args args(std::make_move_iterator(split.words.begin() + 1),
                  std::make_move_iterator(split.words.end()));
        auto it = Commands().find(name);
        if (it == Commands().end()) {
            Complain(err, number, "unknown command " + Quote(name));
            return std::nullopt;
        }
        const Command& c = it->second;
        const auto n = static_cast<int>(args.size());
        if (n < c.minArgs || (c.maxArgs >= 0 && n > c.maxArgs)) {
            Complain(err, number, CountProblem(name, c, args.size()));
            return std::nullopt;
        }
        if (c.check) {
            if (std::string problem = c.check(args); !problem.empty()) {
                Complain(err, number, problem);
                return std::nullopt;
            }
        }
        lines.push_back(Line{number, std::move(name), std::move(args), c.handler});
    }
    return lines;
}

}  // namespace

int ScenarioRunner::Check(std::string_view text, std::ostream& err) {
    return CheckLines(text, err) ? kScenarioPassed : kScenarioMalformed;
}

int ScenarioRunner::Run(std::string_view text, const RunnerOptions& options, std::ostream& out,
                        std::ostream& err, const RealFrame& realFrame) {
    // Check every line first: a malformed line anywhere means nothing runs.
    std::optional<std::vector<Line>> lines = CheckLines(text, err);
    if (!lines) return kScenarioMalformed;

    engine::Engine::Reset();
    engine::Random::InitState(options.seed);
    ScenarioContext ctx(out, options.fps > 0 ? options.fps : 60, engine::Log::Count(), realFrame);
    for (const Line& line : *lines) {
        ctx.line_ = line.number;
        line.handler(line.args, ctx);
        if (ctx.failed()) {
            Complain(err, line.number, ctx.failure());
            return kScenarioFailed;
        }
    }
    engine::Log::Debug("scenario passed: " + std::to_string(lines->size()) + " commands ran");
    return kScenarioPassed;
}

int RunScenario(std::string_view text, const RunnerOptions& options, std::ostream& out,
                std::ostream& err, const RealFrame& realFrame) {
    return ScenarioRunner::Run(text, options, out, err, realFrame);
}

std::optional<std::string> ReadScenarioFile(const std::string& path, std::ostream& err) {
    const std::string shown = engine::Printable(path);
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) {
        err << "deerhunt: cannot read scenario " << shown << ": it is a folder\n";
        return std::nullopt;
    }
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        err << "deerhunt: cannot read scenario " << shown << ": " << std::strerror(errno) << '\n';
        return std::nullopt;
    }
    // Read at most one byte past the limit: enough to know the file is too big, and an endless
    // source such as /dev/zero stops there.
    std::string text;
    char chunk[64 * 1024];
    int readError = 0;
    while (text.size() <= kMaxScenarioBytes) {
        const std::size_t want = std::min(sizeof chunk, kMaxScenarioBytes + 1 - text.size());
        const ssize_t n = read(fd, chunk, want);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) readError = errno;
        if (n <= 0) break;
        text.append(chunk, static_cast<std::size_t>(n));
    }
    close(fd);
    if (readError != 0) {
        err << "deerhunt: cannot read scenario " << shown << ": " << std::strerror(readError)
            << '\n';
        return std::nullopt;
    }
    if (text.size() > kMaxScenarioBytes) {
        err << "deerhunt: cannot read scenario " << shown
            << ": it is over the limit of 16 MiB (16777216 bytes)\n";
        return std::nullopt;
    }
    return text;
}

int RunScenarioFile(const std::string& path, const RunnerOptions& options, std::ostream& out,
                    std::ostream& err) {
    auto text = ReadScenarioFile(path, err);
    return text ? RunScenario(*text, options, out, err) : kScenarioMalformed;
}

}  // namespace app

/*
 * Turns scenario text into a list of checked commands and plays them in order against the engine.
 * CheckLines looks up each command in the table of the current world, so a command has to be added
 * to that world before the text is checked. Run then hands every handler the same ScenarioContext,
 * through which it steps frames, finds objects and reports failure. The context's failure flag is
 * the only result of a handler that Run reads: it looks after each line and stops at the first one
 * set. Frames are fixed steps of the simulated clock, or a window's real frames when a RealFrame
 * was given.
 */
#include "app/scenario.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>
#include <system_error>
#include <utility>

#include "app/headless.h"
#include "app/scenario_table.h"
#include "platform/engine/engine.h"
#include "platform/web/web_request.h"

namespace app {

using detail::Command;
using detail::Registry;
using engine::GameObject;
using scenario_args::Quote;
using Args = std::vector<std::string>;

namespace {

// The commands of the current world: the built-in ones and those added since it was made.
Registry& Commands() {
    struct Table {
        // The initializer fills in the built-in commands, so a Table has them as soon as it is
        // constructed.
        Registry commands = [] {
            Registry r;
            detail::AddBuiltins(r);
            return r;
        }();
    };
    return engine::World::Current().Get<Table>().commands;
}

// Words the accepted count; the caller has already found `got` outside it. Limits 1 and 1 give "1
// argument", 1 and 2 "1 or 2 arguments", 2 and 4 "2 to 4 arguments". The open-ended case comes
// first because a negative maxArgs would otherwise be printed as a bound.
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

// One runnable line that passed every check. `number` counts from 1 and includes blank lines, so
// complaints match the file.
struct Line {
    int number;
    std::string name;
    Args args;
    ScenarioRunner::Handler handler;  // a copy: handlers may change the registry while they run
};

}  // namespace

// ---- context ----

ScenarioContext::ScenarioContext(std::ostream& out, int fps, std::size_t logStart,
                                 RealFrame realFrame)
    : out_(out), fps_(fps), logStart_(logStart), realFrame_(std::move(realFrame)) {}

// Adds to `seconds` rather than setting it, so callers can sum over frames. Needs a non-empty
// realFrame_, which both callers test first. Once the line has failed it plays no further frame,
// even if the handler asks to step again.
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
        // Only the frame count matters here; the sum is kept because RealStep needs somewhere to
        // add.
        double seconds = 0;
        for (std::int64_t i = 0; i < frames && RealStep(seconds); ++i) {
        }
        return;
    }
    // SetFps stores whatever it is given, so a rate of zero or less falls back to 60 here instead
    // of dividing by zero. At 50 fps a step is 0.02 s.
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
        // Stops at the first frame that reaches the target, so it may overshoot by part of a
        // frame: 0.05 s with frames of 0.02 s takes three. The tolerance keeps rounding in the sum
        // from costing one more frame.
        while (passed < seconds - 1e-9 && RealStep(passed)) {
        }
        return;
    }
    StepFrames(FramesFor(seconds, fps_));
}

// Walks the path one name at a time; `at` holds every match of the part read so far. Siblings may
// share a name, so "A/B" with two roots A that each have one child B gives two objects. A single
// trailing slash is ignored, since nothing is left to look up after it.
std::vector<GameObject*> ScenarioContext::FindAll(std::string_view path) {
    std::vector<GameObject*> at;
    bool first = true;
    while (first || !path.empty()) {
        const std::size_t cut = path.find('/');
        const std::string_view name = path.substr(0, cut);
        std::vector<GameObject*> next;
        auto take = [&](GameObject* g) {
            // An object already marked for destruction is skipped, and with it everything below
            // it.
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

// Fails on duplicates too, so that a line never acts on an arbitrary one of several. A handler
// must test for nullptr and return, because Fail does not stop it.
GameObject* ScenarioContext::Resolve(std::string_view path) {
    auto found = FindAll(path);
    if (found.size() == 1) return found.front();
    Fail("expected an object at " + std::string(path) + ", got " +
         (found.empty() ? std::string("none") : std::to_string(found.size()) + " objects"));
    return nullptr;
}

// Only records the failure; the handler keeps running until it returns. The first message is kept
// because later ones are often mere consequences of it. Nothing clears the flag, so a context is
// finished after one failure.
void ScenarioContext::Fail(std::string message) {
    if (failed_) return;
    failed_ = true;
    failure_ = std::move(message);
}

// ---- runner ----

void ScenarioRunner::AddCommand(std::string name, int minArgs, int maxArgs, Handler handler,
                                Checker check) {
    // A negative maxArgs passes as "no limit", while limits such as 2 and 1 could never be met.
    // Refusing leaves an existing command of that name in place.
    if (!handler || name.empty() || minArgs < 0 || (maxArgs >= 0 && maxArgs < minArgs)) {
        engine::Log::Error("scenario: command \"" + engine::Printable(name) +
                           "\" not added (it needs a name, a handler and a sensible argument "
                           "count)");
        return;
    }
    // Replaces the whole entry: a new command given without a checker does not inherit the old
    // one's.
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
    // A newline at the very end starts no further line, and empty text yields an empty list, which
    // counts as well formed.
    while (start < text.size()) {
        ++number;
        const std::size_t cut = text.find('\n', start);
        const std::string_view raw = text.substr(
            start, cut == std::string_view::npos ? std::string_view::npos : cut - start);
        start = cut == std::string_view::npos ? text.size() : cut + 1;

        // Tested before splitting, so an oversized line is never broken into words.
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
        // Blank and comment-only lines give no words; they were already counted in `number`.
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
        // Runs only after the count was accepted, so a checker may index the first minArgs
        // arguments without testing the size.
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
    // Returns before the reset, so malformed text leaves the engine as it was.
    if (!lines) return kScenarioMalformed;

    engine::Engine::Reset();
    engine::Random::InitState(options.seed);
    // The log count is taken after the reset, so lines logged earlier lie before logStart().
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
    // Opening a folder for reading can succeed and fail only at the read, so it is caught here.
    // With `ec` the test does not throw; a missing path counts as no folder and is reported by
    // open below.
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
        // The loop condition keeps this at 1 or more: with exactly kMaxScenarioBytes read, one
        // last byte is requested to tell a full file from one that is too big.
        const std::size_t want = std::min(sizeof chunk, kMaxScenarioBytes + 1 - text.size());
        const ssize_t n = read(fd, chunk, want);
        if (n < 0 && errno == EINTR) continue;
        // Saved at once, since close below may change errno.
        if (n < 0) readError = errno;
        if (n <= 0) break;
        text.append(chunk, static_cast<std::size_t>(n));
    }
    close(fd);
    // Text read before the error is dropped, so a partial scenario is never run.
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

// Passes no RealFrame, so the file always plays on the simulated clock.
int RunScenarioFile(const std::string& path, const RunnerOptions& options, std::ostream& out,
                    std::ostream& err) {
    auto text = ReadScenarioFile(path, err);
    return text ? RunScenario(*text, options, out, err) : kScenarioMalformed;
}

}  // namespace app

#pragma once
// The scenario runner: plays a small script of commands against the game between frames and
// checks what the player would see. One command a line; see the README for the format.
//
// A run first checks every line (unknown commands, argument counts, numbers, quotes) and runs
// nothing when one is malformed (exit 2). Then it runs the lines in order and stops at the first
// one that fails (exit 1); 0 means every expectation held. Game code adds its own commands with
// ScenarioRunner::AddCommand.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class GameObject;
}

namespace app {

inline constexpr int kScenarioPassed = 0;
inline constexpr int kScenarioFailed = 1;
inline constexpr int kScenarioMalformed = 2;

// Limits on what a scenario may be: a file over kMaxScenarioBytes is not read at all, and a
// line over kMaxScenarioLineBytes is a malformed line.
inline constexpr std::size_t kMaxScenarioBytes = 16u << 20;     // 16 MiB
inline constexpr std::size_t kMaxScenarioLineBytes = 1u << 20;  // 1 MiB

// Plays one frame in a window on the real clock (events, the step, the drawing) and returns
// the real seconds it stepped, or a negative number once the window has been closed.
using RealFrame = std::function<double()>;

struct RunnerOptions {
    std::uint32_t seed = 1;  // the random seed at the start (the `seed` command changes it)
    int fps = 60;            // frame rate of `wait` (the `fps` command changes it)
};

// The words of one line, or, when `error` is not empty, what is wrong with the line.
struct LineWords {
    std::vector<std::string> words;
    std::string error;
};
// Splits a line into words: blanks separate words, `#` outside quotes starts a comment, and a
// word in double quotes may hold blanks, `#`, \" and \\.
LineWords SplitScenarioLine(std::string_view line);

// Parsers for command arguments; nullopt when the whole word is not such a value.
namespace scenario_args {
std::optional<std::int64_t> Int(std::string_view word);
std::optional<double> Real(std::string_view word);  // finite only
std::optional<bool> Bool(std::string_view word);    // "true" or "false"
// "" for a usable object path ("Root/Child/Leaf"), else what is wrong with it.
std::string PathProblem(std::string_view path);
// `text` in double quotes with \" and \\ escaped, as messages show texts.
std::string Quote(std::string_view text);
// A number as messages show it: up to 6 significant digits, no trailing zeros.
std::string Number(double value);
}  // namespace scenario_args

// What a command's handler can do while its line runs.
class ScenarioContext {
public:
    ScenarioContext(std::ostream& out, int fps, std::size_t logStart, RealFrame realFrame = {});

    int line() const { return line_; }
    int fps() const { return fps_; }
    void SetFps(int fps) { fps_ = fps; }
    // Steps the engine `frames` frames of 1/fps seconds each (in a window: real frames).
    void StepFrames(std::int64_t frames);
    // Steps ceil(seconds x fps - 1e-9) frames (in a window: frames until `seconds` of real
    // time have passed). A window closed meanwhile fails the line.
    void StepSeconds(double seconds);

    // Every live object at `path`, named from the roots of the loaded scenes and the kept
    // objects, shown or hidden.
    static std::vector<engine::GameObject*> FindAll(std::string_view path);
    // The one object at `path`; when there is none or more than one the line fails and the
    // result is nullptr.
    engine::GameObject* Resolve(std::string_view path);

    // Fails the line; `message` is the text after "line N: ", e.g. `expected X, got Y`.
    // The first failure of a line is the one reported.
    void Fail(std::string message);
    bool failed() const { return failed_; }
    const std::string& failure() const { return failure_; }

    // Where print commands write.
    std::ostream& out() { return out_; }
    // Index of the first log line written since the scenario started.
    std::size_t logStart() const { return logStart_; }

private:
    friend class ScenarioRunner;
    // One real frame; false (the line failed) once the window is closed.
    bool RealStep(double& seconds);
    std::ostream& out_;
    int fps_;
    std::size_t logStart_;
    RealFrame realFrame_;
    int line_ = 0;
    bool failed_ = false;
    std::string failure_;
};

class ScenarioRunner {
public:
    // Runs a command; `args` are the words after the command name.
    using Handler = std::function<void(const std::vector<std::string>& args, ScenarioContext& ctx)>;
    // Looks at the arguments before anything runs: "" when they are fine, else what is wrong
    // (reported as `line N: <that>`, exit 2).
    using Checker = std::function<std::string(const std::vector<std::string>& args)>;

    // Adds a command to the current world's commands (each world starts with the built-in ones),
    // or replaces the one of that name. `maxArgs` < 0 means no upper limit.
    // A command without a name or handler, or with an impossible count, is refused with an
    // error line.
    static void AddCommand(std::string name, int minArgs, int maxArgs, Handler handler,
                           Checker check = {});
    // Removes a command; false when there was none of that name.
    static bool RemoveCommand(std::string_view name);
    static bool HasCommand(std::string_view name);
    static std::vector<std::string> CommandNames();

    // Checks the whole text as Run does, without running anything: kScenarioPassed when every
    // line is well formed, else kScenarioMalformed after one line on `err`. Needs nothing but
    // the registered commands, so it can run before the game starts up.
    static int Check(std::string_view text, std::ostream& err);
    // Resets the engine (nothing loaded, time scale 1), seeds the random generator, checks the
    // whole text, then runs it. The progress store in use is the one Prefs has. Complaints on
    // `err` have control characters escaped. With `realFrame` the scenario runs in a window:
    // every frame is one of the window's, `wait` lasts real seconds and `frames` counts real
    // frames.
    static int Run(std::string_view text, const RunnerOptions& options, std::ostream& out,
                   std::ostream& err, const RealFrame& realFrame = {});
};

// ScenarioRunner::Run.
int RunScenario(std::string_view text, const RunnerOptions& options, std::ostream& out,
                std::ostream& err, const RealFrame& realFrame = {});
// The text of a scenario file; nullopt when it cannot be read or is over kMaxScenarioBytes,
// which is reported on `err`.
std::optional<std::string> ReadScenarioFile(const std::string& path, std::ostream& err);
// Reads the file and runs it; an unreadable file is reported on `err` with exit status 2.
int RunScenarioFile(const std::string& path, const RunnerOptions& options, std::ostream& out,
                    std::ostream& err);

// The `print-scene` text: the active scene, then every root's tree with its active flags and
// the state of its widgets.
std::string DescribeScene();
// The `print-store` text: every entry of the Prefs store, sorted by key.
std::string DescribeStore();

}  // namespace app

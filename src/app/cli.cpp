#include "app/cli.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string_view>

namespace app {
namespace {

CliError Bad(std::string text) { return CliError{"deerhunt: " + std::move(text), 2}; }

std::string Quoted(std::string_view value) { return "'" + std::string(value) + "'"; }

// A whole decimal number made only of digits (no sign, no blanks), or nullopt.
std::optional<std::uint64_t> Digits(std::string_view text) {
    if (text.empty() || text.size() > 19) return std::nullopt;
    std::uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
    }
    return value;
}

// A finite decimal real written in plain or exponent form, or nullopt.
std::optional<double> Real(std::string_view text) {
    if (text.empty() || text.front() == '+') return std::nullopt;
    double value = 0;
    auto [end, ec] =
        std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
    if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

enum class Kind { Flag, Value };

struct OptionInfo {
    std::string_view name;
    Kind kind;
};

constexpr OptionInfo kOptions[] = {
    {"--help", Kind::Flag},       {"--version", Kind::Flag},        {"--headless", Kind::Flag},
    {"--seed", Kind::Value},      {"--fps", Kind::Value},           {"--save-dir", Kind::Value},
    {"--seconds", Kind::Value},   {"--script", Kind::Value},        {"--windowed", Kind::Flag},
    {"--fullscreen", Kind::Flag}, {"--screenshot-at", Kind::Value},
};

const OptionInfo* Find(std::string_view name) {
    for (const OptionInfo& s : kOptions)
        if (s.name == name) return &s;
    return nullptr;
}

// Stores the value of option `name`; returns the complaint when the value is not acceptable.
std::optional<CliError> Apply(Options& o, std::string_view name, std::string_view value) {
    if (name == "--seed") {
        auto v = Digits(value);
        if (!v || *v > std::numeric_limits<std::uint32_t>::max())
            return Bad("--seed needs a whole number from 0 to 4294967295, got " + Quoted(value));
        o.seed = static_cast<std::uint32_t>(*v);
    } else if (name == "--fps") {
        auto v = Digits(value);
        if (!v || *v < 1 || *v > 1000)
            return Bad("--fps needs a whole number from 1 to 1000, got " + Quoted(value));
        o.fps = static_cast<int>(*v);
    } else if (name == "--seconds") {
        auto v = Real(value);
        if (!v || !(*v > 0))
            return Bad("--seconds needs a number of seconds above 0, got " + Quoted(value));
        o.seconds = *v;
    } else if (name == "--save-dir") {
        if (value.empty()) return Bad("--save-dir needs a folder, got ''");
        o.saveDir = value;
    } else if (name == "--script") {
        if (value.empty()) return Bad("--script needs a scenario file, got ''");
        o.script = value;
    }
    return std::nullopt;
}

}  // namespace

std::variant<Options, CliError> ParseCommandLine(std::vector<std::string> args) {
    Options o;
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string_view word = args[i];
        if (word.size() < 3 || word.substr(0, 2) != "--") {
            return Bad("unexpected argument " + Quoted(word) + " (try --help)");
        }
        auto eq = word.find('=');
        std::string_view name = word.substr(0, eq);
        const OptionInfo* option = Find(name);
        if (!option) return Bad("unknown option " + Quoted(name) + " (try --help)");
        if (option->kind == Kind::Flag) {
            if (eq != std::string_view::npos) return Bad(std::string(name) + " takes no value");
            if (name == "--help") {
                o.help = true;
                return o;
            }
            if (name == "--version") {
                o.version = true;
                return o;
            }
            o.headless = name == "--headless";
            o.fullscreen = name == "--fullscreen";
            continue;
        }
        std::string_view value;
        if (eq != std::string_view::npos) {
            value = word.substr(eq + 1);
        } else {
            // A following option is not taken as the value: "--fps --seed 3" lacks the fps.
            if (i + 1 >= args.size() || args[i + 1].starts_with("--"))
                return Bad(std::string(name) + " needs a value");
            value = args[++i];
        }
        if (name == "--screenshot-at") {  // a second word: the file
            auto seconds = Real(value);
            if (!seconds || *seconds < 0)
                return Bad("--screenshot-at needs a time of 0 seconds or more, got " +
                           Quoted(value));
            if (i + 1 >= args.size() || args[i + 1].empty() || args[i + 1].starts_with("--"))
                return Bad("--screenshot-at needs a PNG file after its time");
            o.screenshots.push_back({*seconds, args[++i]});
            continue;
        }
        if (auto error = Apply(o, name, value)) return *error;
    }
    if (!o.screenshots.empty() && (o.headless || (!o.seconds && o.script.empty())))
        return Bad("--screenshot-at needs --script or --seconds and no --headless");
    if (o.seconds && !o.script.empty())
        return Bad(
            "--seconds and --script cannot be used together (a scenario decides its "
            "own length)");
    return o;
}

std::string Usage() {
    return R"(Usage: deerhunt [options]

A deer-hunting sniper game. With a display (DISPLAY or WAYLAND_DISPLAY) it opens a window;
otherwise, with --headless, --seconds or --script, it runs headless on a simulated clock.

Options:
  --help            print this text and exit
  --version         print the version and exit
  --headless        run without a window even when there is a display
  --windowed        play in a 1280x720 resizable window (the default)
  --fullscreen      play on the whole screen
  --screenshot-at SECONDS FILE
                    with --script or --seconds: draw offscreen and write what the window
                    shows at that time of the run to the PNG FILE (repeatable)
  --seed N          seed of the game's random numbers, 0 to 4294967295 (default 1)
  --fps N           frames per second of the headless clock, 1 to 1000 (default 60);
                    each frame steps 1/N seconds
  --save-dir DIR    folder of the saved progress (default $XDG_DATA_HOME/deerhunt or
                    ~/.local/share/deerhunt)
  --seconds S       run S seconds of the headless clock (S x fps frames, rounded up), then
                    exit 0; frames are stepped as fast as possible, with no sleeping
  --script FILE     run the scenario FILE and exit with its status (0 passed, 1 an expectation
                    failed, 2 the file is malformed or unreadable)

Both "--opt value" and "--opt=value" work. Without --seconds or --script the game runs until
it is interrupted (Ctrl-C or SIGTERM end it cleanly with status 0) or no scene is left.
Exit status 2: the command line is wrong (one line on stderr says why).
)";
}

}  // namespace app

/*
 * Turns the words after the program name into an Options value or a one-line complaint, and builds
 * the usage text from the same data. The table kOptions holds each option's spelling, help and a
 * small function that stores its value; ParseCommandLine looks words up there, hands the value
 * over and stops at the first error. Digits and Real read the numbers, and Bad shapes the
 * complaints. Rules that involve two options are checked after the last word, on the final
 * settings. OptionLines walks the table again for Usage.
 */
#include "app/cli.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string_view>

#include "app/autoplay_skill.h"

namespace app {
namespace {

// Gives each complaint the program's prefix and exit status 2, which the usage text lists for a
// wrong command line. Callers pass the text without the prefix.
CliError Bad(std::string text) { return CliError{"deerhunt: " + std::move(text), 2}; }

// A word of the command line as the complaint shows it, its control characters escaped.
std::string Quoted(std::string_view value) { return "'" + engine::Printable(value) + "'"; }

// A whole decimal number made only of digits (no sign, no blanks), or nullopt.
std::optional<std::uint64_t> Digits(std::string_view text) {
    // The length limit stands in for an overflow check: the largest 19-digit number,
    // 9999999999999999999, is below 2^64, while 20 digits might not fit. Leading zeros count
    // towards the 19.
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
    // A leading minus gets through here, so callers that need a positive time test the sign
    // themselves.
    if (text.empty() || text.front() == '+') return std::nullopt;
    double value = 0;
    auto [end, ec] =
        std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
    // Refuses a missing number or one out of range such as 1e999, text left over as in "5s", and
    // the words inf and nan, which from_chars itself accepts.
    if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// One option of the command line. Adding an option is one entry here (and its field in
// Options): the parser and the usage text both come from this table.
struct OptionInfo {
    std::string_view name;
    // Being empty is also what makes the parser treat the option as a flag: it then refuses
    // "=value" and takes no following word.
    std::string_view value;  // the value's placeholder in the usage, "" for a flag
    std::string_view help;   // the usage text; '\n' starts another line of it
    // Stores the option (a flag gets an empty value); the complaint when the value is wrong.
    std::optional<CliError> (*apply)(Options& o, std::string_view value);
    std::string_view shortName = "";  // a one-letter form ("-h"), a flag's only
};

// The usage lists the options in this order. A function that checks its value does so before it
// writes to Options, and string values are copied there because the views point into the parser's
// argument list, which ends with the parse. The lambdas capture nothing, so they convert to the
// plain function pointer in apply.
constexpr OptionInfo kOptions[] = {
    {"--help", "", "print this text and exit",
     [](Options& o, std::string_view) -> std::optional<CliError> {
         o.help = true;
         return std::nullopt;
     },
     "-h"},
    {"--version", "", "print the version and exit",
     [](Options& o, std::string_view) -> std::optional<CliError> {
         o.version = true;
         return std::nullopt;
     },
     "-V"},
    // The three display modes: the last one given counts.
    {"--headless", "", "run without a window even when there is a display",
     [](Options& o, std::string_view) -> std::optional<CliError> {
         // Each mode writes all three mode flags, so after "--fullscreen --headless" only headless
         // is true of them. windowModeGiven stays set, since it records that a window mode was
         // named at all.
         o.headless = true;
         o.fullscreen = false;
         o.windowed = false;
         return std::nullopt;
     }},
    {"--windowed", "",
     "play in a 1280x720 resizable window (the default); with --script the\n"
     "scenario runs in the window on the real clock, taking real input",
     [](Options& o, std::string_view) -> std::optional<CliError> {
         o.headless = false;
         o.fullscreen = false;
         o.windowModeGiven = true;
         o.windowed = true;
         return std::nullopt;
     }},
    {"--fullscreen", "", "play on the whole screen",
     [](Options& o, std::string_view) -> std::optional<CliError> {
         o.headless = false;
         o.fullscreen = true;
         o.windowModeGiven = true;
         o.windowed = false;
         return std::nullopt;
     }},
    {"--seed", "N", "seed of the game's random numbers, 0 to 4294967295 (default 1)",
     [](Options& o, std::string_view value) -> std::optional<CliError> {
         auto v = Digits(value);
         // The comparison is done in 64 bits before the narrowing cast: 4294967296 is refused
         // here, where the cast alone would turn it into 0.
         if (!v || *v > std::numeric_limits<std::uint32_t>::max())
             return Bad("--seed needs a whole number from 0 to 4294967295, got " + Quoted(value));
         o.seed = static_cast<std::uint32_t>(*v);
         return std::nullopt;
     }},
    {"--fps", "N",
     "frames per second of the headless clock, 1 to 1000 (default 60);\n"
     "each frame steps 1/N seconds",
     [](Options& o, std::string_view value) -> std::optional<CliError> {
         auto v = Digits(value);
         if (!v || *v < 1 || *v > 1000)
             return Bad("--fps needs a whole number from 1 to 1000, got " + Quoted(value));
         o.fps = static_cast<int>(*v);
         return std::nullopt;
     }},
    {"--save-dir", "DIR",
     "folder of the saved progress (default $XDG_DATA_HOME/deerhunt or\n"
     "~/.local/share/deerhunt)",
     [](Options& o, std::string_view value) -> std::optional<CliError> {
         if (value.empty()) return Bad("--save-dir needs a folder, got ''");
         o.saveDir = value;
         return std::nullopt;
     }},
    {"--seconds", "S",
     "run S seconds of the headless clock (S x fps frames, rounded up, at\n"
     "least one), then exit 0; frames are stepped as fast as possible, with\n"
     "no sleeping",
     [](Options& o, std::string_view value) -> std::optional<CliError> {
         auto v = Real(value);
         if (!v || !(*v > 0))
             return Bad("--seconds needs a number of seconds above 0, got " + Quoted(value));
         o.seconds = *v;
         return std::nullopt;
     }},
    {"--script", "FILE",
     "run the scenario FILE and exit with its status (0 passed, 1 an expectation\n"
     "failed, 2 the file is malformed, unreadable or over 16 MiB)",
     [](Options& o, std::string_view value) -> std::optional<CliError> {
         if (value.empty()) return Bad("--script needs a scenario file, got ''");
         o.script = value;
         return std::nullopt;
     }},
    // Takes a second word, the file; the parser reads it (see ParseCommandLine).
    {"--screenshot-at", "SECONDS FILE",
     "with --script or --seconds: draw offscreen and write what the window\n"
     "shows at that time of the run to the PNG FILE (repeatable)",
     [](Options& o, std::string_view value) -> std::optional<CliError> {
         auto seconds = Real(value);
         if (!seconds || *seconds < 0)
             return Bad("--screenshot-at needs a time of 0 seconds or more, got " + Quoted(value));
         // The file name is left empty for now; ParseCommandLine fills it in on the last entry, so
         // this has to append exactly one entry at the back.
         o.screenshots.push_back({*seconds, ""});
         return std::nullopt;
     }},
    {"--autoplay", "",
     "the built-in player plays the game from the opening on, mission after\n"
     "mission, through the buttons a player presses (headless or in the window)",
     [](Options& o, std::string_view) -> std::optional<CliError> {
         o.autoplay = true;
         return std::nullopt;
     }},
    {"--autoplay-missions", "N",
     "autoplay (implied) until N missions (1 to 100000) have ended and the last\n"
     "results screen is up, then exit 0",
     [](Options& o, std::string_view value) -> std::optional<CliError> {
         auto v = Digits(value);
         if (!v || *v < 1 || *v > 100000)
             return Bad("--autoplay-missions needs a whole number from 1 to 100000, got " +
                        Quoted(value));
         // Set only after the value has passed. From here on the rule against combining autoplay
         // with --script applies to this option too.
         o.autoplay = true;
         o.autoplayMissions = static_cast<int>(*v);
         return std::nullopt;
     }},
    {"--autoplay-skill", "SKILL",
     "autoplay (implied) as a novice, average (the default) or expert player",
     [](Options& o, std::string_view value) -> std::optional<CliError> {
         if (!ParseSkill(value))
             return Bad("--autoplay-skill needs novice, average or expert, got " + Quoted(value));
         o.autoplay = true;
         o.autoplaySkill = value;
         return std::nullopt;
     }},
    {"--autoplay-report", "FILE.csv",
     "autoplay (implied) and write one CSV row per mission that ends to FILE.csv\n"
     "(mission, won, deer_taken, target, head_shots, shots_fired, seconds_used,\n"
     "time_limit, coins)",
     [](Options& o, std::string_view value) -> std::optional<CliError> {
         if (value.empty()) return Bad("--autoplay-report needs a file, got ''");
         o.autoplay = true;
         o.autoplayReport = value;
         return std::nullopt;
     }},
    {"--print-state-hash", "",
     "when the run ends, print \"state hash: \" and 16 hex digits: a hash of the\n"
     "saved progress and of every object's name, active flag and transform\n"
     "(the same for the same seed and fps)",
     [](Options& o, std::string_view) -> std::optional<CliError> {
         o.printStateHash = true;
         return std::nullopt;
     }},
    {"--rate-switch-url", "URL",
     "address the rating check asks whether the rate-us offers are on (its body\n"
     "is \"true\" or \"false\"; default empty: no request, offers off)",
     [](Options& o, std::string_view value) -> std::optional<CliError> {
         // An empty value is accepted, unlike for the file and folder options:
         // "--rate-switch-url=" puts back the default, which means no request.
         o.rateSwitchUrl = value;
         return std::nullopt;
     }},
    {"--rate-doc-url", "URL",
     "plain-text document the reward panel reads; the offer is on while it\n"
     "contains \"true\" (default empty: no request, offer off)",
     [](Options& o, std::string_view value) -> std::optional<CliError> {
         o.rateDocUrl = value;
         return std::nullopt;
     }},
    // How much of the log reaches the terminal.
    {"--log-level", "LEVEL",
     "log lines shown on stderr: error, warn, info or debug (default warn on\n"
     "a terminal, debug when stderr is a file or a pipe)",
     [](Options& o, std::string_view value) -> std::optional<CliError> {
         const auto level = engine::LevelNamed(value);
         if (!level)
             return Bad("--log-level needs error, warn, info or debug, got " + Quoted(value));
         o.logLevel = *level;
         return std::nullopt;
     }},
    {"--verbose", "", "show every log line on stderr (--log-level debug)",
     [](Options& o, std::string_view) -> std::optional<CliError> {
         o.logLevel = engine::LogStream::Debug;
         return std::nullopt;
     },
     "-v"},
};

// Matches the long or the short form exactly and returns nullptr for an unknown name; beginnings
// such as "--head" are not completed. The result points into the constant table, so it stays
// valid.
const OptionInfo* Find(std::string_view name) {
    for (const OptionInfo& s : kOptions)
        if (s.name == name || (!s.shortName.empty() && s.shortName == name)) return &s;
    return nullptr;
}

// The options part of the usage: name and placeholder, then the help from column 21.
std::string OptionLines() {
    constexpr std::size_t kHelpColumn = 24;
    std::string out;
    for (const OptionInfo& option : kOptions) {
        std::string head = "  " +
                           (option.shortName.empty() ? std::string(4, ' ')
                                                     : std::string(option.shortName) + ", ") +
                           std::string(option.name);
        if (!option.value.empty()) head += " " + std::string(option.value);
        // A name too long for the column puts its help on the next line.
        if (head.size() + 2 > kHelpColumn) head += "\n";
        // The check above asks for two blanks between name and help. "--save-dir DIR" makes a head
        // of 20 characters, which fits and is padded to 24; "--log-level LEVEL" makes 23, so it
        // ends in a newline and 24 blanks follow. Without the check, resize would cut a long head
        // short.
        head.resize(head.back() == '\n' ? head.size() + kHelpColumn : kHelpColumn, ' ');
        out += head;
        for (char c : option.help) {
            out += c;
            if (c == '\n') out.append(kHelpColumn, ' ');
        }
        out += '\n';
    }
    return out;
}

}  // namespace

std::variant<Options, CliError> ParseCommandLine(std::vector<std::string> args) {
    Options o;
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string_view word = args[i];
        // A short form is a dash and one letter, a flag's only ("-h", "-V", "-v").
        const bool isShort = word.size() == 2 && word[0] == '-' && word[1] != '-';
        if (isShort && !Find(word)) return Bad("unknown option " + Quoted(word) + " (try --help)");
        // Catches plain words, a lone "-", a bare "--" and bundled letters such as "-hv", which
        // are not split into flags.
        if (!isShort && (word.size() < 3 || word.substr(0, 2) != "--")) {
            return Bad("unexpected argument " + Quoted(word) + " (try --help)");
        }
        // Without an '=' eq is npos, and substr then takes the whole word as the name. Only the
        // first '=' splits, so a URL value may hold more of them.
        auto eq = word.find('=');
        std::string_view name = word.substr(0, eq);
        const OptionInfo* option = Find(name);
        if (!option) return Bad("unknown option " + Quoted(name) + " (try --help)");
        if (option->value.empty()) {
            if (eq != std::string_view::npos) return Bad(std::string(name) + " takes no value");
            // The result is dropped because no flag's function returns a complaint; a flag that
            // could fail would need it checked.
            option->apply(o, {});
            // Returning here also skips the checks after the loop, so --help works beside options
            // that clash. An error in an earlier word has already been returned by then.
            if (o.help || o.version) return o;  // they act where they stand
            continue;
        }
        std::string_view value;
        if (eq != std::string_view::npos) {
            value = word.substr(eq + 1);
        } else {
            // A following option is not taken as the value: "--fps --seed 3" lacks the fps.
            if (i + 1 >= args.size() || args[i + 1].starts_with("--"))
                return Bad(std::string(name) + " needs a value");
            // Moving i on consumes the value, so the loop does not read it as an option. One
            // leading dash is allowed: "--seconds -5" gets as far as the range complaint. A value
            // that starts with two dashes has to be attached with '='.
            value = args[++i];
        }
        if (auto error = option->apply(o, value)) return *error;
        if (name == "--screenshot-at") {  // a second word: the file
            // The file is a word of its own even after "--screenshot-at=2". The entry that apply
            // has just added would stay without a name if a missing file passed here.
            if (i + 1 >= args.size() || args[i + 1].empty() || args[i + 1].starts_with("--"))
                return Bad("--screenshot-at needs a PNG file after its time");
            o.screenshots.back().file = args[++i];
        }
    }
    // Later options have overridden earlier ones by now: "--headless --windowed" no longer counts
    // as headless here.
    if (!o.screenshots.empty() && (o.headless || (!o.seconds && o.script.empty())))
        return Bad("--screenshot-at needs --script or --seconds and no --headless");
    if (o.autoplay && !o.script.empty())
        return Bad("--autoplay and --script cannot be used together (a scenario plays on its own)");
    if (o.seconds && !o.script.empty())
        return Bad(
            "--seconds and --script cannot be used together (a scenario decides its "
            "own length)");
    return o;
}

// Only the block of options follows the table; the text around it, exit statuses included, is
// fixed and has to be edited by hand when behaviour changes.
std::string Usage() {
    return R"(Usage: deerhunt [options]

A deer-hunting sniper game. It opens a window on the display (DISPLAY or WAYLAND_DISPLAY);
with --headless, --seconds or --script it runs headless on a simulated clock instead.

Options:
)" + OptionLines() +
           R"(
Both "--opt value" and "--opt=value" work. Without --seconds or --script the game runs until
it is interrupted (Ctrl-C or SIGTERM end it cleanly with status 0), its window is closed or its
display goes away (status 0 too, progress saved), or no scene is left.

Exit status:
  0  the run ended normally (a scenario: every expectation held)
  1  a scenario expectation failed, or a screenshot could not be taken
  2  the command line or the scenario file is wrong (one line on stderr says why)
  3  another copy of the game is using the save folder; nothing was changed
  4  a window was asked for but none can be opened: the display named by DISPLAY or
     WAYLAND_DISPLAY is not there, or has no OpenGL 3.3 (one line on stderr says which and
     why); run with --headless to play without a window
)";
}

}  // namespace app

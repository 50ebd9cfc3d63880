#pragma once
// The engine's log streams, one set per world: the debug log and the error log the game's
// components write, and the info and warning lines of the platform around them (what the program
// is doing, what it works around). The most recent lines are kept in memory (tests and scenarios
// read them) as a ring of a set size, so a long session does not grow without end; lines at or
// above the echo level are echoed to stderr when echo is on, and every line is appended to a log
// file when one is set.
//
// Every line is stored and written with its control characters escaped (see Printable), so text
// from outside the game (a downloaded document, a file name, a link) can neither forge a line nor
// drive the terminal, whichever component logs it.
#include <cstddef>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

// Ordered from the most talkative to the most severe.
enum class LogStream { Debug, Info, Warn, Error };

struct LogLine {
    LogStream stream;
    std::string text;
};

class Log {
public:
    static constexpr std::size_t kDefaultKeptLines = 10000;

    static void Debug(std::string_view text);
    static void Info(std::string_view text);
    static void Warn(std::string_view text);
    static void Error(std::string_view text);

    // The lines kept in memory, oldest first: the last KeptLines() written since the last Clear.
    static const std::deque<LogLine>& Lines();
    // Lines written since the last Clear, the dropped ones included. Line numbers for `from`
    // below count the same way, so a mark taken with Count() stays right when old lines drop.
    static std::size_t Count();
    // True when some kept line numbered `from` or later contains `text`.
    static bool Contains(std::string_view text, std::size_t from = 0);
    // The kept line with number `index` (counted as in Count()), or nullptr when it was dropped
    // or not written yet.
    static const LogLine* At(std::size_t index);
    static void Clear();

    // How many lines stay in memory (at least 1); older ones are dropped first.
    static void SetKeptLines(std::size_t count);
    static std::size_t KeptLines();

    // stderr echo, on by default; tests may switch it off to keep their output short.
    static void SetEcho(bool on);
    // The least severe stream echoed to stderr (Debug by default: every line). Lines below it
    // are still kept in memory and written to the log file.
    static void SetEchoLevel(LogStream least);
    static LogStream EchoLevel();
    // Append every later line to this file as well ("" to stop).
    static void SetFile(const std::string& path);
};

// The word of a stream as `--log-level` takes it and a line's prefix shows it: "debug", "info",
// "warn", "error"; and back (nullopt for any other word).
std::string_view LevelName(LogStream stream);
std::optional<LogStream> LevelNamed(std::string_view name);

// `text` safe to put in a log line or on a terminal: control characters (newline, escape,
// delete, ...) and the C1 controls a terminal may obey (U+0080 to U+009F, such as the one-byte
// CSI) become \xNN for each of their bytes, so no text can forge or hide a line. Other bytes,
// UTF-8 letters included, stay as they are.
std::string Printable(std::string_view text);
// A URL as it may be logged: without the user name and password of its authority
// ("https://user:secret@host/x" shows as "https://host/x"), and Printable.
std::string PrintableUrl(std::string_view url);

}  // namespace engine

#pragma once
// The engine's two log streams: the debug log and the error log, one pair per world. The most
// recent lines are kept in memory (tests and scenarios read them) as a ring of a set size, so a
// long session does not grow without end; every line is echoed to stderr when echo is on, and
// appended to a log file when one is set.
#include <cstddef>
#include <deque>
#include <string>
#include <string_view>

namespace engine {

enum class LogStream { Debug, Error };

struct LogLine {
    LogStream stream;
    std::string text;
};

class Log {
public:
    static constexpr std::size_t kDefaultKeptLines = 10000;

    static void Debug(std::string_view text);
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
    // Append every later line to this file as well ("" to stop).
    static void SetFile(const std::string& path);
};

// `text` safe to put in a log line or on a terminal: control characters (newline, escape,
// delete, ...) become \xNN, so no text can forge or hide a line. Other bytes stay as they are.
std::string Printable(std::string_view text);
// A URL as it may be logged: without the user name and password of its authority
// ("https://user:secret@host/x" shows as "https://host/x"), and Printable.
std::string PrintableUrl(std::string_view url);

}  // namespace engine

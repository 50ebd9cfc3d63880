#pragma once
// The engine's two log streams: the debug log and the error log. Every line is kept in memory
// (tests read it), echoed to stderr when echo is on, and appended to a log file when one is set.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogStream { Debug, Error };

struct LogLine {
    LogStream stream;
    std::string text;
};

class Log {
public:
    static void Debug(std::string_view text);
    static void Error(std::string_view text);

    // Every line written since the last Clear, in order.
    static const std::vector<LogLine>& Lines();
    // True when some line written since index `from` contains `text`.
    static bool Contains(std::string_view text, std::size_t from = 0);
    static void Clear();

    // stderr echo, on by default; tests may switch it off to keep their output short.
    static void SetEcho(bool on);
    // Append every later line to this file as well ("" to stop).
    static void SetFile(const std::string& path);
};

}  // namespace engine

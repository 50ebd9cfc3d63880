#include "platform/engine/log.h"

#include <cstdio>
#include <fstream>
#include <iostream>

namespace engine {
namespace {

struct LogState {
    std::vector<LogLine> lines;
    bool echo = true;
    std::ofstream file;
};

LogState& State() {
    static LogState state;
    return state;
}

void Write(LogStream stream, std::string_view text) {
    LogState& s = State();
    s.lines.push_back({stream, std::string(text)});
    const char* prefix = stream == LogStream::Debug ? "[debug] " : "[error] ";
    if (s.echo) std::cerr << prefix << text << '\n';
    if (s.file.is_open()) s.file << prefix << text << '\n' << std::flush;
}

}  // namespace

void Log::Debug(std::string_view text) { Write(LogStream::Debug, text); }
void Log::Error(std::string_view text) { Write(LogStream::Error, text); }
const std::vector<LogLine>& Log::Lines() { return State().lines; }

bool Log::Contains(std::string_view text, std::size_t from) {
    const auto& lines = State().lines;
    for (std::size_t i = from; i < lines.size(); ++i)
        if (lines[i].text.find(text) != std::string::npos) return true;
    return false;
}

void Log::Clear() { State().lines.clear(); }
void Log::SetEcho(bool on) { State().echo = on; }

void Log::SetFile(const std::string& path) {
    LogState& s = State();
    if (s.file.is_open()) s.file.close();
    if (!path.empty()) s.file.open(path, std::ios::app);
}

}  // namespace engine

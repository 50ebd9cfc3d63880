#include "platform/engine/log.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iostream>

#include "platform/engine/world.h"

namespace engine {
namespace {

struct LogState {
    std::deque<LogLine> lines;
    std::size_t dropped = 0;  // lines written since Clear that are no longer kept
    std::size_t kept = Log::kDefaultKeptLines;
    bool echo = true;
    std::ofstream file;
};

LogState& State() { return World::Current().Get<LogState>(); }

void Trim(LogState& s) {
    while (s.lines.size() > s.kept) {
        s.lines.pop_front();
        ++s.dropped;
    }
}

void Write(LogStream stream, std::string_view text) {
    LogState& s = State();
    s.lines.push_back({stream, std::string(text)});
    Trim(s);
    const char* prefix = stream == LogStream::Debug ? "[debug] " : "[error] ";
    if (s.echo) std::cerr << prefix << text << '\n';
    if (s.file.is_open()) s.file << prefix << text << '\n' << std::flush;
}

bool IsControl(unsigned char c) { return c < 0x20 || c == 0x7f; }

}  // namespace

void Log::Debug(std::string_view text) { Write(LogStream::Debug, text); }
void Log::Error(std::string_view text) { Write(LogStream::Error, text); }
const std::deque<LogLine>& Log::Lines() { return State().lines; }
std::size_t Log::Count() { return State().dropped + State().lines.size(); }

bool Log::Contains(std::string_view text, std::size_t from) {
    const LogState& s = State();
    for (std::size_t i = from > s.dropped ? from - s.dropped : 0; i < s.lines.size(); ++i)
        if (s.lines[i].text.find(text) != std::string::npos) return true;
    return false;
}

const LogLine* Log::At(std::size_t index) {
    const LogState& s = State();
    if (index < s.dropped || index - s.dropped >= s.lines.size()) return nullptr;
    return &s.lines[index - s.dropped];
}

void Log::Clear() {
    State().lines.clear();
    State().dropped = 0;
}

void Log::SetKeptLines(std::size_t count) {
    LogState& s = State();
    s.kept = std::max<std::size_t>(count, 1);
    Trim(s);
}

std::size_t Log::KeptLines() { return State().kept; }
void Log::SetEcho(bool on) { State().echo = on; }

void Log::SetFile(const std::string& path) {
    LogState& s = State();
    if (s.file.is_open()) s.file.close();
    if (!path.empty()) s.file.open(path, std::ios::app);
}

std::string Printable(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (IsControl(u)) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02x", u);
            out += hex;
        } else {
            out += c;
        }
    }
    return out;
}

std::string PrintableUrl(std::string_view url) {
    // The authority runs from "//" after the scheme to the first '/', '?' or '#'; a user name
    // and password end at its last '@'.
    const std::size_t scheme = url.find("://");
    if (scheme != std::string_view::npos) {
        const std::size_t start = scheme + 3;
        const std::size_t end = std::min(url.find_first_of("/?#", start), url.size());
        const std::size_t at = url.substr(start, end - start).rfind('@');
        if (at != std::string_view::npos)
            return Printable(std::string(url.substr(0, start)) +
                             std::string(url.substr(start + at + 1)));
    }
    return Printable(url);
}

}  // namespace engine

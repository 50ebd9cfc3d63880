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
    LogStream echoLevel = LogStream::Debug;
    std::ofstream file;
};

LogState& State() { return World::Current().Get<LogState>(); }

void Trim(LogState& s) {
    while (s.lines.size() > s.kept) {
        s.lines.pop_front();
        ++s.dropped;
    }
}

bool IsControl(unsigned char c) { return c < 0x20 || c == 0x7f; }

// The length of the well-formed UTF-8 sequence at the start of `text` (1 to 4), or 0 when its
// first byte starts none.
std::size_t Utf8Length(std::string_view text) {
    const auto at = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = at(0);
    std::size_t length = 0;
    unsigned char low = 0x80, high = 0xbf;  // the allowed range of the second byte
    if (lead >= 0xc2 && lead <= 0xdf) {
        length = 2;
    } else if (lead >= 0xe0 && lead <= 0xef) {
        length = 3;
        if (lead == 0xe0) low = 0xa0;
        if (lead == 0xed) high = 0x9f;
    } else if (lead >= 0xf0 && lead <= 0xf4) {
        length = 4;
        if (lead == 0xf0) low = 0x90;
        if (lead == 0xf4) high = 0x8f;
    } else {
        return 0;
    }
    if (text.size() < length || at(1) < low || at(1) > high) return 0;
    for (std::size_t i = 2; i < length; ++i)
        if (at(i) < 0x80 || at(i) > 0xbf) return 0;
    return length;
}

// True when Printable would change `text`: a quick scan, since nearly every line is plain.
bool NeedsEscaping(std::string_view text) {
    for (char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (IsControl(u) || u >= 0x80) return true;
    }
    return false;
}

void AppendHex(std::string& out, unsigned char byte) {
    char hex[8];
    std::snprintf(hex, sizeof hex, "\\x%02x", byte);
    out += hex;
}

void Write(LogStream stream, std::string_view raw) {
    LogState& s = State();
    std::string text = NeedsEscaping(raw) ? Printable(raw) : std::string(raw);
    if ((s.echo && stream >= s.echoLevel) || s.file.is_open()) {
        const std::string line = "[" + std::string(LevelName(stream)) + "] " + text + "\n";
        if (s.echo && stream >= s.echoLevel) std::cerr << line;
        if (s.file.is_open()) s.file << line << std::flush;
    }
    s.lines.push_back({stream, std::move(text)});
    Trim(s);
}

}  // namespace

void Log::Debug(std::string_view text) { Write(LogStream::Debug, text); }
void Log::Info(std::string_view text) { Write(LogStream::Info, text); }
void Log::Warn(std::string_view text) { Write(LogStream::Warn, text); }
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
void Log::SetEchoLevel(LogStream least) { State().echoLevel = least; }
LogStream Log::EchoLevel() { return State().echoLevel; }

void Log::SetFile(const std::string& path) {
    LogState& s = State();
    if (s.file.is_open()) s.file.close();
    if (!path.empty()) s.file.open(path, std::ios::app);
}

std::string_view LevelName(LogStream stream) {
    switch (stream) {
        case LogStream::Debug:
            return "debug";
        case LogStream::Info:
            return "info";
        case LogStream::Warn:
            return "warn";
        case LogStream::Error:
            return "error";
    }
    return "error";
}

std::optional<LogStream> LevelNamed(std::string_view name) {
    for (LogStream s : {LogStream::Debug, LogStream::Info, LogStream::Warn, LogStream::Error})
        if (LevelName(s) == name) return s;
    return std::nullopt;
}

std::string Printable(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const auto u = static_cast<unsigned char>(text[i]);
        if (u < 0x80) {
            if (IsControl(u)) {
                AppendHex(out, u);
            } else {
                out += text[i];
            }
            ++i;
            continue;
        }
        const std::size_t length = Utf8Length(text.substr(i));
        // U+0080 to U+009F are written C2 80 to C2 9F; a lone byte of that range is a C1
        // control to a terminal that reads single bytes.
        const bool c1 = length == 2 ? u == 0xc2 && static_cast<unsigned char>(text[i + 1]) < 0xa0
                                    : length == 0 && u < 0xa0;
        const std::size_t bytes = length == 0 ? 1 : length;
        for (std::size_t k = 0; k < bytes; ++k) {
            if (c1) {
                AppendHex(out, static_cast<unsigned char>(text[i + k]));
            } else {
                out += text[i + k];
            }
        }
        i += bytes;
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

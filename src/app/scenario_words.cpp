// The words of a scenario line and the values its arguments hold.
#include <charconv>
#include <cmath>
#include <sstream>
#include <system_error>
#include <utility>

#include "app/scenario.h"
#include "platform/engine/log.h"

namespace app {

// ---- words and values ----

LineWords SplitScenarioLine(std::string_view line) {
    // A line such as `press "HUD/My Button" # go` gives the two words `press` and `HUD/My Button`.
    // A blank line or a pure comment gives no words and no error. When an error is set, `words`
    // still holds the words read before it, so look at `error` first.
    LineWords result;
    // The carriage return counts as blank so that lines ending in CR LF don't leave it stuck to
    // their last word.
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    std::size_t i = 0;
    for (;;) {
        while (i < line.size() && blank(line[i])) ++i;
        // A # outside quotes ends the line even when it touches a word: `load Menu#x` loads Menu.
        if (i >= line.size() || line[i] == '#') break;
        std::string word;
        if (line[i] == '"') {
            ++i;
            // Separates a finished word from one that ran off the line's end. It also lets a pair
            // of quotes with nothing between them count as an empty word.
            bool closed = false;
            while (i < line.size()) {
                char c = line[i++];
                if (c == '"') {
                    closed = true;
                    break;
                }
                if (c == '\\') {
                    // A backslash as the last character leaves `closed` false, so it is reported
                    // as an unterminated quote.
                    if (i >= line.size()) break;
                    char next = line[i++];
                    if (next != '"' && next != '\\') {
                        result.error = std::string("unknown escape \\") + next +
                                       " inside quotes (only \\\" and \\\\ are known)";
                        return result;
                    }
                    c = next;
                }
                word += c;
            }
            if (!closed) {
                result.error = "unterminated quote";
                return result;
            }
            // Refuses `"a"b`, which would otherwise split into two words without a blank between
            // them.
            if (i < line.size() && !blank(line[i]) && line[i] != '#') {
                result.error = "a closing quote must end its word";
                return result;
            }
        } else {
            while (i < line.size() && !blank(line[i]) && line[i] != '#') {
                if (line[i] == '"') {
                    result.error = "a quote inside a word (put the whole word in quotes)";
                    return result;
                }
                word += line[i++];
            }
        }
        result.words.push_back(std::move(word));
    }
    return result;
}

namespace scenario_args {

std::optional<std::int64_t> Int(std::string_view word) {
    if (word.empty() || word.front() == '+') return std::nullopt;
    std::int64_t value = 0;
    auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
    // Refuses trailing characters, as in "12x", and values that overflow 64 bits. A leading minus
    // is fine.
    if (ec != std::errc() || end != word.data() + word.size()) return std::nullopt;
    return value;
}

std::optional<double> Real(std::string_view word) {
    if (word.empty() || word.front() == '+') return std::nullopt;
    double value = 0;
    auto [end, ec] =
        std::from_chars(word.data(), word.data() + word.size(), value, std::chars_format::general);
    // from_chars also accepts "inf" and "nan", so the finite test is what keeps them out. "1e3" is
    // a valid word and gives 1000.
    if (ec != std::errc() || end != word.data() + word.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// Only these two lower-case spellings count; "True" and "1" give no value.
std::optional<bool> Bool(std::string_view word) {
    if (word == "true") return true;
    if (word == "false") return false;
    return std::nullopt;
}

std::string PathProblem(std::string_view path) {
    if (path.empty()) return "an empty object path";
    std::size_t start = 0;
    for (;;) {
        // Each pass looks at one name between slashes. For "HUD/" the second pass starts at 4, the
        // end of the text, finds nothing there and reports an empty name; "/HUD" and "HUD//Score"
        // fail the same way.
        std::size_t cut = path.find('/', start);
        std::size_t end = cut == std::string_view::npos ? path.size() : cut;
        if (end == start) return "object path " + Quote(path) + " has an empty name in it";
        if (cut == std::string_view::npos) return "";
        start = cut + 1;
    }
}

std::string Quote(std::string_view text) {
    std::string out = "\"";
    for (char c : text) {
        // Escapes the two characters that SplitScenarioLine unescapes inside quotes.
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return engine::Printable(out + "\"");
}

std::string Number(double value) {
    std::ostringstream s;
    // Six significant digits: 0.5 prints as 0.5, and 1234567 as 1.23457e+06.
    s.precision(6);
    s << value;
    return s.str();
}

}  // namespace scenario_args

}  // namespace app

#include "desktop/sprite_look.h"

#include <array>
#include <cctype>

namespace desktop {
namespace {

struct Keyword {
    std::string_view word;
    engine::Color color;
};

// The first keyword found in the name decides the colour.
constexpr std::array kKeywords{
    Keyword{"fire", {0.80f, 0.18f, 0.15f, 1}},   Keyword{"shoot", {0.80f, 0.18f, 0.15f, 1}},
    Keyword{"pause", {0.30f, 0.36f, 0.45f, 1}},  Keyword{"zoom", {0.18f, 0.42f, 0.75f, 1}},
    Keyword{"slow", {0.50f, 0.30f, 0.70f, 1}},   Keyword{"star", {0.95f, 0.78f, 0.20f, 1}},
    Keyword{"coin", {0.92f, 0.72f, 0.18f, 1}},   Keyword{"load", {0.35f, 0.70f, 0.30f, 1}},
    Keyword{"bar", {0.35f, 0.70f, 0.30f, 1}},    Keyword{"rifle", {0.55f, 0.40f, 0.25f, 1}},
    Keyword{"gun", {0.55f, 0.40f, 0.25f, 1}},    Keyword{"lock", {0.40f, 0.40f, 0.40f, 1}},
    Keyword{"menu", {0.25f, 0.50f, 0.35f, 1}},   Keyword{"resume", {0.25f, 0.60f, 0.35f, 1}},
    Keyword{"giveup", {0.70f, 0.30f, 0.20f, 1}}, Keyword{"deer", {0.60f, 0.42f, 0.25f, 1}},
};

// Words that only say where a sprite belongs and are left out of its caption.
constexpr std::array<std::string_view, 5> kPrefixes{"hud", "pause", "ui", "icon", "menu"};

std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// "hud_slow_motion" -> "SLOW MOTION"; the name itself when only a prefix is left.
std::string Caption(std::string_view sprite) {
    std::string words;
    std::string word;
    bool first = true;
    auto flush = [&] {
        if (word.empty()) return;
        bool prefix = false;
        for (std::string_view p : kPrefixes) prefix |= first && Lower(word) == p;
        first = false;
        if (!prefix) {
            if (!words.empty()) words += ' ';
            for (char c : word)
                words += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        }
        word.clear();
    };
    for (char c : sprite) {
        if (c == '_' || c == ' ' || c == '-')
            flush();
        else
            word += c;
    }
    flush();
    if (words.empty()) {
        for (char c : sprite)
            words += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return words;
}

}  // namespace

SpriteLook LookOfSprite(std::string_view sprite) {
    if (sprite.empty()) return {engine::Color::white(), false, ""};
    const std::string lower = Lower(sprite);
    SpriteLook look;
    look.round = lower.starts_with("hud_");
    look.caption = Caption(sprite);
    for (const Keyword& k : kKeywords) {
        if (lower.find(k.word) != std::string::npos) {
            look.color = k.color;
            return look;
        }
    }
    // Unknown names: a muted colour from the name, so different sprites stay apart.
    unsigned hash = 2166136261u;
    for (char c : lower) hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
    look.color = {0.30f + static_cast<float>(hash & 0xff) / 255 * 0.4f,
                  0.30f + static_cast<float>((hash >> 8) & 0xff) / 255 * 0.4f,
                  0.30f + static_cast<float>((hash >> 16) & 0xff) / 255 * 0.4f, 1};
    return look;
}

}  // namespace desktop

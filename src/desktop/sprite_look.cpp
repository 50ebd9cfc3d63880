/*
 * Turns a sprite's name into its look by searching the lower-cased name for known words.
 * LookOfSprite goes through the table of larger pictures first and the general table second, and
 * the first row whose word occurs anywhere in the name wins, so the order of the rows matters. A
 * name with no known word gets a plate tinted by a hash of the name. The caption is worked out
 * separately, by splitting the name into words. Nothing is kept between calls.
 */
#include "desktop/sprite_look.h"

#include <array>
#include <cctype>

namespace desktop {
namespace {

using engine::Color;

// A row of the general table. A word that contains another has to stand before it, as "gun_hunter"
// does before "gun_" and "loading_bar" before "loading", or the shorter word would catch the name
// first.
struct Keyword {
    std::string_view word;
    SpriteKind kind;
    Color color;
    // Only the rows for a particular gun set a slot; -1 leaves the look without one.
    int gun = -1;
};

constexpr Color kPlain{1, 1, 1, 1};  // the Image's own colour decides

// A row of the picture table, under the same rule of order: "edge_vignette" stands before
// "vignette". Because this table is searched first, "icon_restart" is not taken for a star by the
// "star" inside it.
struct ArtKeyword {
    std::string_view word;
    ArtKind art;
    Color color;
    int variant = 0;
};

// The larger pictures, matched before every other keyword. An icon's colour is its disc's.
constexpr std::array kArtKeywords{
    ArtKeyword{"loadcard_world1", ArtKind::Scenery, kPlain, 0},
    ArtKeyword{"loadcard_world2", ArtKind::Scenery, kPlain, 1},
    ArtKeyword{"loadcard_world3", ArtKind::Scenery, kPlain, 2},
    ArtKeyword{"loadcard_title", ArtKind::TitleArt, kPlain},
    ArtKeyword{"loadcard_fade", ArtKind::Fade, kPlain},
    ArtKeyword{"glint", ArtKind::Glint, kPlain},
    ArtKeyword{"loadcard_bar", ArtKind::LoadBar, {0.93f, 0.74f, 0.30f, 1}},
    ArtKeyword{"loadcard_sweep", ArtKind::LoadBar, {0.93f, 0.74f, 0.30f, 1}, 1},
    ArtKeyword{"edge_vignette", ArtKind::Vignette, kPlain, 1},
    ArtKeyword{"vignette", ArtKind::Vignette, kPlain},
    ArtKeyword{"slowmo_ring", ArtKind::RingGauge, {0.80f, 0.65f, 1.0f, 1}},
    ArtKeyword{"icon_menu", ArtKind::IconMenu, {0.52f, 0.35f, 0.18f, 1}},
    ArtKeyword{"icon_restart", ArtKind::IconRestart, {0.82f, 0.46f, 0.12f, 1}},
    ArtKeyword{"icon_next", ArtKind::IconNext, {0.22f, 0.58f, 0.26f, 1}},
    ArtKeyword{"icon_rate", ArtKind::IconRate, {0.20f, 0.40f, 0.70f, 1}},
    ArtKeyword{"icon_more", ArtKind::IconMore, {0.46f, 0.28f, 0.62f, 1}},
    ArtKeyword{"icon_share", ArtKind::IconShare, {0.14f, 0.50f, 0.56f, 1}},
    ArtKeyword{"icon_coins", ArtKind::IconCoins, {0.72f, 0.22f, 0.16f, 1}},
};

// The first keyword found in the name decides the look. Button icons ("hud_", "pause_") are
// matched before the shapes, so that "hud_fire" is a red disc and not a flame.
constexpr std::array kKeywords{
    // The armoury's cards: each gun's own silhouette, by its slot.
    Keyword{"gun_hunter", SpriteKind::Gun, kPlain, 0},
    Keyword{"gun_rifle", SpriteKind::Gun, kPlain, 1},
    Keyword{"gun_dragnov", SpriteKind::Gun, kPlain, 2},
    Keyword{"gun_hawk", SpriteKind::Gun, kPlain, 3},
    Keyword{"gun_mk14", SpriteKind::Gun, kPlain, 4},
    Keyword{"gun_minigun", SpriteKind::Gun, kPlain, 5},
    Keyword{"hud_fire", SpriteKind::Disc, {0.80f, 0.18f, 0.15f, 1}},
    Keyword{"hud_pause", SpriteKind::Disc, {0.30f, 0.36f, 0.45f, 1}},
    Keyword{"hud_zoom", SpriteKind::Disc, {0.18f, 0.42f, 0.75f, 1}},
    Keyword{"hud_slow", SpriteKind::Disc, {0.50f, 0.30f, 0.70f, 1}},
    Keyword{"hud_", SpriteKind::Disc, {0.35f, 0.40f, 0.45f, 1}},
    Keyword{"resume", SpriteKind::Plate, {0.25f, 0.60f, 0.35f, 1}},
    Keyword{"giveup", SpriteKind::Plate, {0.70f, 0.30f, 0.20f, 1}},
    Keyword{"pause_menu", SpriteKind::Plate, {0.25f, 0.50f, 0.35f, 1}},
    Keyword{"backdrop", SpriteKind::Backdrop, kPlain},
    Keyword{"forest", SpriteKind::Backdrop, kPlain},
    Keyword{"armoury", SpriteKind::Backdrop, kPlain},
    Keyword{"card_", SpriteKind::Backdrop, kPlain},
    Keyword{"loading_bar", SpriteKind::Plate, {0.35f, 0.70f, 0.30f, 1}},
    Keyword{"loading", SpriteKind::Backdrop, kPlain},
    Keyword{"gun_", SpriteKind::Rifle, kPlain},  // a gun card's picture, "gun_" and its name
    Keyword{"sprinkle", SpriteKind::Flame, kPlain},
    Keyword{"flame", SpriteKind::Flame, kPlain},
    Keyword{"fire", SpriteKind::Flame, kPlain},
    Keyword{"sparkle", SpriteKind::Sparkle, kPlain},
    Keyword{"star", SpriteKind::Star, kPlain},
    Keyword{"rifle", SpriteKind::Rifle, {0.55f, 0.40f, 0.25f, 1}},
    Keyword{"gun", SpriteKind::Rifle, kPlain},
    Keyword{"logo", SpriteKind::Logo, kPlain},
    Keyword{"eclipse", SpriteKind::Eclipse, kPlain},
    Keyword{"line", SpriteKind::Line, kPlain},
    Keyword{"title", SpriteKind::Banner, kPlain},
    Keyword{"extra", SpriteKind::Banner, kPlain},
    Keyword{"banner", SpriteKind::Banner, kPlain},
    Keyword{"lock", SpriteKind::Padlock, kPlain},
    Keyword{"world", SpriteKind::Landscape, kPlain},
    Keyword{"landscape", SpriteKind::Landscape, kPlain},
    Keyword{"coin", SpriteKind::Disc, {0.92f, 0.72f, 0.18f, 1}},
    Keyword{"bar", SpriteKind::Plate, {0.35f, 0.70f, 0.30f, 1}},
    Keyword{"deer", SpriteKind::Plate, {0.60f, 0.42f, 0.25f, 1}},
};

// Words that only say where a sprite belongs and are left out of its caption.
constexpr std::array<std::string_view, 5> kPrefixes{"hud", "pause", "ui", "icon", "menu"};

// Run-together words that read better apart.
struct Spelling {
    std::string_view word, caption;
};
// Compared with one whole word after upper-casing, so entries must be in capitals.
// "hud_slowmotion" becomes "SLOW MO", while "hud_slow_motion" is split into two words and matches
// nothing here.
constexpr std::array kSpellings{Spelling{"SLOWMOTION", "SLOW MO"}, Spelling{"GIVEUP", "GIVE UP"}};

std::string Lower(std::string_view s) {
    std::string out(s);
    // std::tolower is undefined for negative values other than EOF, and a plain char may be
    // negative, hence the cast.
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

std::string Upper(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

// "hud_slow_motion" -> "SLOW MOTION"; the name itself when only a prefix is left.
std::string Caption(std::string_view sprite) {
    std::string words;
    std::string word;
    // Only the first word can be dropped as a prefix, so "hud_menu" still gives "MENU".
    bool first = true;
    auto flush = [&] {
        // Doubled or leading separators give empty words, which neither add a space nor use up the
        // one chance of a prefix.
        if (word.empty()) return;
        bool prefix = false;
        for (std::string_view p : kPrefixes) prefix |= first && Lower(word) == p;
        first = false;
        if (!prefix) {
            std::string upper = Upper(word);
            for (const Spelling& s : kSpellings)
                if (upper == s.word) upper = s.caption;
            if (!words.empty()) words += ' ';
            words += upper;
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
    if (words.empty()) words = Upper(sprite);
    return words;
}

}  // namespace

SpriteLook LookOfSprite(std::string_view sprite) {
    // Returned before the search, since an empty name would otherwise fall through to the hash and
    // be tinted.
    if (sprite.empty()) return {SpriteKind::Plate, Color::white(), ""};
    const std::string lower = Lower(sprite);
    SpriteLook look;
    // Set before either table is searched, so that each of the returns below carries it.
    look.caption = Caption(sprite);
    for (const ArtKeyword& k : kArtKeywords) {
        if (lower.find(k.word) != std::string::npos) {
            look.kind = SpriteKind::Art;
            look.color = k.color;
            look.art = k.art;
            look.variant = k.variant;
            return look;
        }
    }
    for (const Keyword& k : kKeywords) {
        // "gun_hawk" stops at its own row with slot 3, while "gun_other" goes on to "gun_" and
        // gets the general rifle with gun = -1.
        if (lower.find(k.word) != std::string::npos) {
            look.kind = k.kind;
            look.color = k.color;
            look.gun = k.gun;
            return look;
        }
    }
    // Unknown names: a muted plate colour from the name, so different sprites stay apart.
    unsigned hash = 2166136261u;
    // Unsigned overflow wraps by definition, so the hash is well defined for a name of any length.
    // Names that differ only in case get the same colour, as the lower-cased form is hashed.
    for (char c : lower) hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
    // Each channel uses its own byte of the hash and stays between 0.30 and 0.70: a byte of 128
    // gives 0.30 + 128 / 255 * 0.4, about 0.50. The kind stays at its default, Plate.
    look.color = {0.30f + static_cast<float>(hash & 0xff) / 255 * 0.4f,
                  0.30f + static_cast<float>((hash >> 8) & 0xff) / 255 * 0.4f,
                  0.30f + static_cast<float>((hash >> 16) & 0xff) / 255 * 0.4f, 1};
    return look;
}

}  // namespace desktop

#include "game/player_settings.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <set>
#include <string>
#include <utility>

#include "platform/engine/audio.h"
#include "platform/engine/log.h"
#include "platform/engine/world.h"
#include "platform/progress_store/prefs.h"

namespace settings {
namespace {

using progress::Prefs;

// A text no store holds under a key of ours: what a string read of a missing key returns.
constexpr std::string_view kAbsent = "\x01";
constexpr std::int32_t kNoInt = std::numeric_limits<std::int32_t>::min();

// The damaged values a world has reported, as (key, what it holds), so that a value read every
// frame is reported once.
struct ReportedDamage {
    std::set<std::pair<std::string, std::string>> values;
};

std::set<std::pair<std::string, std::string>>& Reported() {
    return engine::World::Current().Get<ReportedDamage>().values;
}

void ReportDamage(std::string_view key, const std::string& holds, const std::string& def) {
    if (!Reported().emplace(std::string(key), holds).second) return;
    engine::Log::Error("settings: \"" + std::string(key) + "\" holds " + holds +
                       "; using the default " + def);
}

std::string Quoted(std::string_view text) { return "\"" + engine::Printable(text) + "\""; }

// A stored integer, if the key holds one.
bool StoredInt(std::string_view key, std::int32_t& out) {
    out = Prefs::GetInt(key, kNoInt);
    // kNoInt itself may be stored: a second read with another default tells it from absence.
    return out != kNoInt || Prefs::GetInt(key, 0) == kNoInt;
}

bool StoredText(std::string_view key, std::string& out) {
    out = Prefs::GetString(key, kAbsent);
    return out != kAbsent;
}

const char* Word(bool value) { return value ? "true" : "false"; }

}  // namespace

int Get(const IntSetting& s) {
    std::int32_t value = 0;
    if (StoredInt(s.key, value)) {
        if (value >= s.min && value <= s.max) return value;
        ReportDamage(s.key,
                     std::to_string(value) + ", outside " + std::to_string(s.min) + ".." +
                         std::to_string(s.max),
                     std::to_string(s.def));
        return s.def;
    }
    if (std::string text; StoredText(s.key, text))
        ReportDamage(s.key, "the text " + Quoted(text) + ", not a whole number",
                     std::to_string(s.def));
    return s.def;
}

bool Get(const FlagSetting& s) {
    if (std::string text; StoredText(s.key, text)) {
        if (text == keys::kTrue) return true;
        if (text == keys::kFalse) return false;
        ReportDamage(s.key, Quoted(text) + ", neither \"true\" nor \"false\"", Word(s.def));
        return s.def;
    }
    if (std::int32_t value = 0; StoredInt(s.key, value))
        ReportDamage(s.key, "the number " + std::to_string(value) + ", not \"true\" or \"false\"",
                     Word(s.def));
    return s.def;
}

void Set(const IntSetting& s, int value) {
    Prefs::SetInt(s.key, std::clamp(value, s.min, s.max));
    if (s.key == kMasterVolume.key || s.key == kEffectsVolume.key) ApplyAudio();
}

void Set(const FlagSetting& s, bool value) { Prefs::SetString(s.key, Word(value)); }

bool MusicOn() {
    std::string text;
    if (!StoredText(keys::kMusicOff, text) || text == keys::kFalse) return true;
    if (text == keys::kTrue) return false;
    // Anything else leaves the music playing, as the music source reads it.
    ReportDamage(keys::kMusicOff, Quoted(text) + ", neither \"true\" nor \"false\"", "(music on)");
    return true;
}

void SetMusicOn(bool on) { Prefs::SetString(keys::kMusicOff, Word(!on)); }

void CheckAll() {
    Reported().clear();
    for (const IntSetting* s : {&kMouseSensitivity, &kMasterVolume, &kEffectsVolume}) Get(*s);
    for (const FlagSetting* s : {&kInvertY, &kFullScreen, &kQuickStart}) Get(*s);
    MusicOn();
    ApplyAudio();
}

void ApplyAudio() {
    engine::Audio::SetMix(static_cast<float>(Get(kMasterVolume)) / 100.0f,
                          static_cast<float>(Get(kEffectsVolume)) / 100.0f);
}

}  // namespace settings

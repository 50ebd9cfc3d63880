#pragma once
// The player's settings: the mouse's sensitivity and vertical direction, the master and effects
// volumes, music on or off, window or full screen, and quick start. Each lives in the progress
// store under its own key (game/progress_keys.h) and is written the moment it changes; every
// read goes to the store, so a scene built later, the desktop front end and a scenario's
// set-int all see the same value. A stored value that is damaged (out of range, of the other
// kind, or a flag that is neither "true" nor "false") reads as the setting's default, and the
// first read of each damaged value says so in one error line (CheckAll reads them all at start).
#include <string_view>

#include "game/progress_keys.h"

namespace settings {

// A whole-number setting with its range and default.
struct IntSetting {
    std::string_view key;
    int min, max, def;
};
// A flag setting, stored as "true" or "false".
struct FlagSetting {
    std::string_view key;
    bool def;
};

// Mouse sensitivity in percent of the standard feel: 25 (a quarter) to 400 (four times).
inline constexpr IntSetting kMouseSensitivity{keys::kSettingsMouseSensitivity, 25, 400, 100};
// Volumes in percent.
inline constexpr IntSetting kMasterVolume{keys::kSettingsMasterVolume, 0, 100, 100};
inline constexpr IntSetting kEffectsVolume{keys::kSettingsEffectsVolume, 0, 100, 100};
// Moving the mouse up aims down.
inline constexpr FlagSetting kInvertY{keys::kSettingsInvertY, false};
// The window covers the whole screen.
inline constexpr FlagSetting kFullScreen{keys::kSettingsFullScreen, false};
// A click or key ends the opening's waits and a loading bar's show once the next scene is ready.
inline constexpr FlagSetting kQuickStart{keys::kSettingsQuickStart, false};

// The stored value, or the default when it is absent or damaged.
int Get(const IntSetting& setting);
bool Get(const FlagSetting& setting);
// Writes the value at once; a whole number is first held inside the setting's range.
void Set(const IntSetting& setting, int value);
void Set(const FlagSetting& setting, bool value);

// Music plays unless "MusicOff" reads "true" (the flag the menu's music source follows).
bool MusicOn();
void SetMusicOn(bool on);

// Reads every setting once, as the game does when it starts: one error line for each damaged
// value, naming the key, what it holds and the default used instead (a value already reported
// is reported again, as at every start). Also sets the audio mix.
void CheckAll();
// The engine's audio mix from the master and effects volumes.
void ApplyAudio();

}  // namespace settings

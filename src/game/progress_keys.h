#pragma once
// Every key of the saved progress store, in one place, so that the mission scenes, the results
// screen, the menu, the ad controller, the built-in player and the balance tool all spell them the
// same way. The store holds integers and string flags; a flag counts as set only when it reads
// exactly "true". Which key belongs to which gun or world is the catalogue's (game/catalogue.h).
#include <string_view>

#include "platform/progress_store/prefs.h"

namespace keys {

// Flag texts.
inline constexpr std::string_view kTrue = "true";
inline constexpr std::string_view kFalse = "false";

// Integer keys: mission progress.
inline constexpr std::string_view kNextMissionNum = "NextMissionNum";
inline constexpr std::string_view kLastMissionCompleted = "LastMissionCompleted";
inline constexpr std::string_view kDidUserWin = "DidUserWin";
inline constexpr std::string_view kTotalTargetHunt = "totalTargetHunt";
inline constexpr std::string_view kMissionTargetHunt = "Missiontargethunt";
inline constexpr std::string_view kCheckHeadShot = "CheckHeadShot";
inline constexpr std::string_view kDeerTotalHunt = "deertotalhunt";
inline constexpr std::string_view kAllTotalHunt = "alltotalhunt";

// Integer keys: world progress counters and the totals that guard them.
inline constexpr std::string_view kOpenWorldCompleted = "openworldcompleted";
inline constexpr std::string_view kRedStagWorldCompleted = "redstagworldcompleted";
inline constexpr std::string_view kBigBuckWorldCompleted = "bigbuckgworldcompleted";
inline constexpr std::string_view kOpenWorldCompletedTotal = "openworldcompleted_total";
inline constexpr std::string_view kRedStagWorldCompletedTotal = "redstagworldcompleted_total";
inline constexpr std::string_view kBigBuckWorldCompletedTotal = "bigbuckgworldcompleted_total";

// Integer keys: coins and slow-motion charges.
inline constexpr std::string_view kDeerTotalCoin = "DeerTotalcoin";
inline constexpr std::string_view kSlowSpeed = "slowspeed";

// Integer keys of the rate-us reminders.
inline constexpr std::string_view kGameOverCounter = "GameOverCounter";
inline constexpr std::string_view kMainMenuCount = "MainMenuCount";

// String flags: which gun is carried into missions (gun 0 to gun 5).
inline constexpr std::string_view kGunSelectOne = "GunSelectOne";
inline constexpr std::string_view kGunSelectTwo = "GunSelectTwo";
inline constexpr std::string_view kGunSelectThree = "GunSelectThree";
inline constexpr std::string_view kGunSelectFour = "GunSelectFour";
inline constexpr std::string_view kGunSelectFive = "GunSelectFive";
inline constexpr std::string_view kGunSelectSix = "GunSelectSix";

// String flags: which guns are owned (gun 1 to gun 5; gun 0 is always owned).
inline constexpr std::string_view kGunOneBuyed = "GunOneBuyed";
inline constexpr std::string_view kGunTwoBuyed = "GunTwoBuyed";
inline constexpr std::string_view kGunThreeBuyed = "GunThreeBuyed";
inline constexpr std::string_view kGunFourBuyed = "GunFourBuyed";
inline constexpr std::string_view kGunFiveBuyed = "GunFiveBuyed";
inline constexpr std::string_view kAllGun = "allgun";

// String flags: rating, adverts and music.
inline constexpr std::string_view kRateUs = "RateUs";
inline constexpr std::string_view kCanShowRateUs = "canShowRateUs";
inline constexpr std::string_view kCanShowAds = "CanShowAds";
inline constexpr std::string_view kNoAds = "noads";
inline constexpr std::string_view kRateUsRemoveAds = "RateUsRemoveAds";
inline constexpr std::string_view kMusicOff = "MusicOff";
inline constexpr std::string_view kIsRateUsShowing = "isRateUsShowing";

// The player's settings (see game/player_settings.h for their ranges and defaults). Integers:
// the mouse's sensitivity in percent of the standard feel, the master and effects volumes in
// percent. Flags: invert the mouse's vertical aim, play on the whole screen, quick start.
inline constexpr std::string_view kSettingsMouseSensitivity = "SettingsMouseSensitivity";
inline constexpr std::string_view kSettingsInvertY = "SettingsInvertY";
inline constexpr std::string_view kSettingsMasterVolume = "SettingsMasterVolume";
inline constexpr std::string_view kSettingsEffectsVolume = "SettingsEffectsVolume";
inline constexpr std::string_view kSettingsFullScreen = "SettingsFullScreen";
inline constexpr std::string_view kSettingsQuickStart = "SettingsQuickStart";

// True when the string flag `key` reads exactly "true"; a missing key reads as `def`.
inline bool IsFlagSet(std::string_view key, std::string_view def = "") {
    return progress::Prefs::GetString(key, def) == kTrue;
}

}  // namespace keys

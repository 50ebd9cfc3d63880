#pragma once
// What the kit takes from the game that uses it: the saved flags that choose the carried gun and a
// spawn point's first deer, the text a set flag holds, the stock figures of each gun slot and the
// saved balance that scores feed. The
// kit knows none of the game's keys or guns itself; the game's scene builders fill these in for
// the current world before they create the kit's components. A world starts with them empty: no
// flag chooses anything (slot 0 and template 0), Gun::Preset has no figures to give and no score
// is saved.
#include <string>
#include <vector>

#include "platform/sniper_kit/gun.h"

namespace sniper {

struct KitSettings {
    // One gun slot, slot 0 (the gun carried when no flag chooses another) first.
    struct Slot {
        std::string selectKey;  // the saved flag that carries this slot's gun
        int firstTemplate = 0;  // the spawn points' first template while that flag is set
        GunPreset preset;       // the slot's stock figures (Gun::Preset, Gun::UsePreset)
    };

    // The text of a set flag; any other text, and a missing key, is not set. Empty: no flag
    // counts as set.
    std::string flagSet;
    std::vector<Slot> slots;
    // The saved balance that the score keeper adds every score to; empty: scores are not saved.
    std::string coinKey;

    // The current world's settings.
    static KitSettings& Current();
    // True when the saved flag `key` holds exactly `flagSet`.
    bool IsSet(const std::string& key) const;
};

}  // namespace sniper

/*
 * Finds the current world's settings and compares saved flag text; an empty `flagSet` is refused
 * because missing keys read as empty too.
 */
#include "platform/sniper_kit/kit_settings.h"

#include "platform/engine/world.h"
#include "platform/progress_store/prefs.h"

namespace sniper {

KitSettings& KitSettings::Current() { return engine::World::Current().Get<KitSettings>(); }

bool KitSettings::IsSet(const std::string& key) const {
    return !flagSet.empty() && !key.empty() && progress::Prefs::GetString(key, "") == flagSet;
}

}  // namespace sniper

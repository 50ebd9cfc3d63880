/*
 * Asks fontconfig for the font file that best fits a family name. FindFont does one lookup in a
 * configuration it creates and destroys itself, and returns empty fields when a step fails.
 * TextFontFile runs it once for the game's text family, logs the outcome and keeps the path for
 * later calls.
 */
#include "desktop/font_lookup.h"

#include <fontconfig/fontconfig.h>

#include "platform/engine/log.h"

namespace desktop {

FontFile FindFont(const std::string& family, const std::string& configFile) {
    FontFile found;
    // A configuration of our own, dropped after the lookup (fontconfig's shared one would stay
    // for the whole run, for one lookup).
    FcConfig* config = nullptr;
    if (!configFile.empty()) {
        config = FcConfigCreate();
        // A file that cannot be loaded ends in a null config and so an empty result; the system's
        // fonts are not tried instead.
        if (config && (!FcConfigParseAndLoad(
                           config, reinterpret_cast<const FcChar8*>(configFile.c_str()), FcTrue) ||
                       !FcConfigBuildFonts(config))) {
            FcConfigDestroy(config);
            config = nullptr;
        }
    } else {
        config = FcInitLoadConfigAndFonts();
    }
    if (!config) return found;
    // The text is read as a fontconfig pattern, so a colon or hyphen in `family` has a special
    // meaning.
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(family.c_str()));
    if (!pattern) {
        FcConfigDestroy(config);
        return found;
    }
    // A regular upright face: the texts are drawn in it, and bold or italic looks are not used.
    FcPatternAddInteger(pattern, FC_WEIGHT, FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, FC_SLANT_ROMAN);
    // Values are appended, so sans-serif ranks after the family asked for and serves as the
    // fallback.
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>("sans-serif"));
    // Both substitutions have to come before FcFontMatch, which expects a completed pattern.
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    if (FcPattern* match = FcFontMatch(config, pattern, &result)) {
        FcChar8* file = nullptr;
        FcChar8* name = nullptr;
        // The string belongs to `match`, so it has to be taken before FcPatternDestroy.
        if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file)
            found.path = reinterpret_cast<const char*>(file);
        if (FcPatternGetString(match, FC_FAMILY, 0, &name) == FcResultMatch && name)
            found.family = reinterpret_cast<const char*>(name);
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
    FcConfigDestroy(config);
    return found;
}

const std::string& TextFontFile() {
    // Initialised on the first call only, so the message is logged once, and an empty path is kept
    // as well: a font installed during the run is not noticed.
    static const std::string path = [] {
        const FontFile font = FindFont(kTextFamily);
        if (font.path.empty()) {
            // FcFontMatch settles for the nearest font, so a missing family normally shows as a
            // different name below, not as an empty path.
            engine::Log::Error(
                std::string("desktop: fontconfig finds no font; texts are not "
                            "drawn (install fonts-dejavu-core)"));
        } else if (font.family != kTextFamily) {
            engine::Log::Warn(std::string("desktop: ") + kTextFamily +
                              " is not installed (fonts-dejavu-core); texts are drawn in " +
                              font.family + " (" + font.path + ")");
        } else {
            engine::Log::Debug("desktop: texts are drawn in " + font.path);
        }
        return font.path;
    }();
    return path;
}

}  // namespace desktop

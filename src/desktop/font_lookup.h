#pragma once
// Finding the font texts are drawn in through fontconfig, wherever the system keeps its fonts.
#include <string>

namespace desktop {

// The family the game's texts are drawn in (Debian's fonts-dejavu-core).
inline constexpr const char* kTextFamily = "DejaVu Sans";

struct FontFile {
    std::string path;    // "" when fontconfig knows no font at all
    std::string family;  // the family of that file, kTextFamily when it is installed
};

// fontconfig's best match for `family` (a sans-serif face when that family is missing), looked
// up in the fonts of `configFile` (a fonts.conf; "" for the system's own configuration).
FontFile FindFont(const std::string& family, const std::string& configFile = "");

// The file of kTextFamily for this run, looked up once; a missing family is logged once with
// the face used instead.
const std::string& TextFontFile();

}  // namespace desktop

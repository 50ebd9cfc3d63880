#pragma once
// Where the game keeps its save folder.
#include <string>

namespace progress {

// $XDG_DATA_HOME/deerhunt, or $HOME/.local/share/deerhunt when XDG_DATA_HOME is unset, empty or
// not an absolute path (such a value is ignored, as the XDG base directory rules ask). Without
// HOME the user's home folder comes from the password database.
std::string DefaultSaveDir();

}  // namespace progress

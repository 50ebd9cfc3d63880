#pragma once
// The game's icon, drawn from its title logo: the title's red ribbon as the plate with its bright
// trims, the title's rifle across it (the same parts as the window draws for a "rifle" sprite)
// and the gold star badge in its corner. One list of shapes gives the window's icon, the PNGs of
// the desktop's icon theme and the scalable SVG, so they always agree.
#include <string>

#include "desktop/png.h"

typedef struct SDL_Window SDL_Window;

namespace desktop {

// The icon as `size` x `size` RGBA pixels (transparent around the plate), each pixel the share
// of its 4x4 samples each shape covers. `size` below 1 gives an empty picture.
Picture DrawGameIcon(int size);
// The icon as an SVG document of 256 x 256 units.
std::string GameIconSvg();
// Gives `window` the icon (64 pixels; the desktop scales it where it needs other sizes).
void SetWindowIcon(SDL_Window* window);

}  // namespace desktop

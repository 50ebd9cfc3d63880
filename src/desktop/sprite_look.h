#pragma once
// Sprites are names, not pictures: each name gets a procedural look of its own, a coloured
// rounded plate or disc with a short caption, chosen from words in the name.
#include <string>
#include <string_view>

#include "platform/engine/ui.h"

namespace desktop {

struct SpriteLook {
    engine::Color color;  // plate colour (multiplied by the Image's colour when drawn)
    bool round = false;   // a disc instead of a rounded plate (the HUD's icons)
    std::string caption;  // upper-case words drawn over it, may be empty
};

// The look of a sprite name. The same name always gets the same look; an empty name is a plain
// white plate without caption.
SpriteLook LookOfSprite(std::string_view sprite);

}  // namespace desktop

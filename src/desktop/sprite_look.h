#pragma once
// Sprites are names, not pictures: each name gets a procedural look of its own, chosen from words
// in the name: a backdrop shading down the screen, flames, stars, a rifle's outline, a padlock,
// a landscape, or a coloured plate or disc. A name "gun_<gun>" (gun_hunter, gun_rifle,
// gun_dragnov, gun_hawk, gun_mk14, gun_minigun) is that gun's own silhouette. Only the icons of
// buttons carry a caption (the words of the name); decorative sprites never show their names.
#include <string>
#include <string_view>

#include "platform/engine/ui.h"

namespace desktop {

enum class SpriteKind {
    Plate,      // a rounded plate (button faces, panels)
    Disc,       // a round plate (the HUD's icons)
    Backdrop,   // a full panel shading from a lighter top to a darker bottom
    Flame,      // layered flames with a glow
    Star,       // a five-pointed star with a glow
    Sparkle,    // a four-rayed glint
    Rifle,      // a rifle's outline from the side
    Logo,       // a round badge with a rim
    Eclipse,    // a dark disc with a glowing rim
    Line,       // a thin bar fading at both ends
    Banner,     // a ribbon behind a title, lit from above
    Padlock,    // a padlock: body and shackle
    Landscape,  // hills under a sky with a deer on the ridge
    Art,        // one of the larger pictures of ArtKind (desktop/ui_art.h)
    Gun,        // one of the six guns from the side, drawn from its shape (gun_shapes.h)
};

// The pictures of the loading cards, the results screen's icon buttons and the HUD's slow
// motion, drawn by desktop/ui_art.h.
enum class ArtKind {
    None,
    Scenery,      // a world's landscape filling the screen; variant 0 summer, 1 autumn, 2 winter
    TitleArt,     // the game's title art: a scope's view of a stag at dusk
    Fade,         // clear at the top, shading into the colour at the bottom
    Glint,        // a soft flash of light with a long level ray through its middle
    LoadBar,      // a loading bar: a frame, a dark track and the fill from the left; variant 1
                  // a short block that runs along the track, placed by the fill
    Vignette,     // a tint over the view, deepening towards the edges; variant 1 only the edges
    RingGauge,    // a ring whose lit part, clockwise from the top, is the fill
    IconMenu,     // a house: back to the main menu
    IconRestart,  // a circling arrow: play again
    IconNext,     // a play arrow: on to the next mission
    IconRate,     // a star: rate the game
    IconMore,     // a game pad: more games
    IconShare,    // three linked dots: share
    IconCoins,    // a stack of coins: free coins
};

struct SpriteLook {
    SpriteKind kind = SpriteKind::Plate;
    engine::Color color;          // multiplied by the Image's colour when drawn
    std::string caption;          // upper-case words for a button's icon, may be empty
    ArtKind art = ArtKind::None;  // the picture of an Art sprite
    int variant = 0;              // which version of that picture
    int gun = -1;                 // a Gun's slot, 0..5
};

// The look of a sprite name. The same name always gets the same look; an empty name is a plain
// white plate without caption.
SpriteLook LookOfSprite(std::string_view sprite);

}  // namespace desktop

#pragma once
// Places the widgets of an object by the object's transform, so that whatever moves or scales the
// object (a tween, a script) moves and resizes what is drawn.
//
// Widget rectangles are what a front end draws and what clicks hit. An object with a UiPlacement
// keeps the rectangles of its widgets centred on its world position and sized by its world
// scale: the rectangle is `width` x `height` pixels at scale 1, times the world scale's x and y
// (a negative scale counts as its size). The world position maps to the 1280x720 screen through
// the placement's origin and pixels per unit, with world +y going up the screen, as on a screen
// canvas: with the defaults (origin at the bottom-left corner, 1 pixel per unit) the world
// position is the rectangle's centre in pixels from the bottom-left. A canvas of larger units
// (say 100 pixels per unit around the screen's middle) suits objects moved in world units.
// Rotation is not drawn: widgets stay upright.
//
// The rectangles follow in the placement's per-frame step, and at once wherever the mover asks
// for it (the tweens do after every step they make).
#include "platform/engine/game_object.h"
#include "platform/engine/ui.h"

namespace engine {

class UiPlacement : public Component {
public:
    // Screen point (pixels from the top-left) of world x = y = 0, and pixels per world unit.
    float originX = 0;
    float originY = ui::kScreenHeight;
    float pixelsPerUnit = 1;
    // Size of the widgets at world scale 1, in pixels.
    float width = 0;
    float height = 0;

    // The rectangle the object's transform gives now.
    Rect Current() const;
    // Writes Current() into every widget on this object.
    void Apply();
    // Applies the placement of `root` and of every object under it, shown or hidden.
    static void ApplyTree(GameObject& root);
    // The world position whose rectangle centre is the screen point (x, y) under this mapping.
    Vec3 WorldAt(float x, float y) const;

    void Awake() override { Apply(); }
    void Update() override { Apply(); }
};

// Puts `object` where `rect` lies on the screen and keeps its widgets there by its transform.
// The object's world position becomes the rectangle's centre under the given mapping and its
// size at scale 1 the rectangle's size; add the widgets before or after, they follow either way.
UiPlacement* PlaceOnScreen(GameObject* object, Rect rect, float originX = 0,
                           float originY = ui::kScreenHeight, float pixelsPerUnit = 1);

}  // namespace engine

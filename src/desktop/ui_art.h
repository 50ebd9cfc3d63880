#pragma once
// The larger pictures the UI draws from sprite names (ArtKind): the loading cards' landscapes,
// title art, shading and bar, the results screen's button icons, and the HUD's slow-motion tint
// and ring. Each is built from the quad batch's shapes inside a rect of window pixels; strokes and
// arcs are rows of small overlapping discs, so they may run at any angle.
#include "desktop/quad_batch.h"
#include "desktop/sprite_look.h"

namespace desktop {

// Whether the picture shows the Image's fill itself (a bar's or a ring's share), so the renderer
// must not draw the fill as a bar of its own.
bool ShowsItsFill(ArtKind art);
// Whether the picture is round (an icon on its disc), so a button's veil takes its shape.
bool IsRoundArt(ArtKind art);

// Draws the picture `look` names into `r` (window pixels), tinted by `color` (the look's colour
// times the Image's); `fill` is the Image's fill, 0..1, and `scale` the window pixels per pixel
// of the reference screen.
void DrawArt(QuadBatch& quads, const SpriteLook& look, const engine::Rect& r, engine::Color color,
             float fill, float scale);

}  // namespace desktop

#pragma once
// What the window lays over a mission beside its widgets, for a player at a mouse and keyboard:
// a small aim mark where an unscoped shot goes; at the edge of the view a marker towards each
// live deer out of view, fainter the farther it is; scoped, a rangefinder under the crosshair;
// a hit mark at the crosshair after a hit; a kill's "+10" and a head shot's "HEAD SHOT", placed
// beside the fallen deer and never over it; the muzzle flash; the dust or chips where a miss
// landed. While the mouse and keyboard are in use each round HUD button shows its key, and so
// do the touch prompts of the opening.
#include <string>

#include "desktop/screen_fit.h"
#include "desktop/shot_effects.h"
#include "platform/engine/math.h"
#include "platform/engine/ui.h"

namespace desktop {

class UiRenderer;

// The view as the scene drawing sees it this frame (the main camera, with the view's kick),
// for placing things over it. `valid` is false without a shown camera.
struct HudView {
    bool valid = false;
    int width = 0, height = 0;  // window pixels
    engine::Vec3 eye, forward, right, up;
    float tanHalfY = 0, tanHalfX = 0;
    float scopeRadius = 0;  // window pixels; 0 when the scope is down

    static HudView Current(int width, int height, const ViewTransients& t, bool scoped);
    // The point's place in the view: x right, y up, z ahead, in metres from the eye.
    engine::Vec3 ToEyes(engine::Vec3 world) const;
    // Where a world point lands in the window; false behind the eye.
    bool Project(engine::Vec3 world, float& px, float& py) const;
};

// The marker of a deer out of view: where it goes at the edge and which way it points.
struct EdgeMarker {
    bool inView = false;       // the deer can be seen: no marker
    float x = 0, y = 0;        // window pixels
    float dirX = 0, dirY = 0;  // unit, on the screen (y down), towards the deer
};
// Places the marker of a point at `eyes` (see HudView::ToEyes) `margin` pixels inside the edge
// of the view: the window's rectangle, or the scope's circle when it is up.
EdgeMarker PlaceEdgeMarker(const HudView& view, engine::Vec3 eyes, float margin);
// How strongly a marker shows for a deer that far away (metres): 1 near, fading to 0.3 far.
float MarkerAlpha(float metres);
// Where words of `w` x `h` go near (anchorX, anchorY) without covering `avoid` (the deer on
// screen), inside `screen`: above the deer, else below it, else beside it.
engine::Rect PlaceBesides(const engine::Rect& avoid, float anchorX, float anchorY, float w, float h,
                          const engine::Rect& screen);
// The rangefinder's text for a distance in metres ("--- m" when nothing is under the crosshair).
std::string RangeText(float metres, bool found);
// The key a round HUD button of the mission answers to, "" for other buttons.
const char* KeyCaptionOf(std::string_view buttonName);

class PlayHud {
public:
    // Over the 3D view, under the widgets (the pause panel covers it).
    void DrawUnderUi(UiRenderer& ui, const ScreenFit& fit, const ShotEffects& effects);
    // Over the widgets: the edge markers and the key captions of the round HUD buttons; outside
    // a mission the key of the touch prompts (the intro's skip, the splash's touch).
    void DrawOverUi(UiRenderer& ui, const ScreenFit& fit, const ShotEffects& effects);

private:
    void DrawMarkers(UiRenderer& ui, const HudView& view, float scale);
    void DrawPromptKeys(UiRenderer& ui, const ScreenFit& fit);
    void DrawKillWords(UiRenderer& ui, const HudView& view, const ShotEffects& effects,
                       float scale);
    void DrawPuffs(UiRenderer& ui, const HudView& view, const ShotEffects& effects);
};

}  // namespace desktop

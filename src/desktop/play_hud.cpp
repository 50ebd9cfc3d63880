/*
 * Turns the main camera's view and the recent shot events into window-pixel shapes and text laid
 * over a mission. Both public draw calls build a fresh HudView, check that it is valid, and let
 * the helpers project world points through it. Shapes collect in the UiRenderer's quad batch
 * between Begin and Flush: puffs, markers, prompts and key pills join a batch their caller has
 * begun, while the kill words open their own after the first is flushed. PlayHud keeps no state,
 * so fades and motion are worked out each frame from the ages ShotEffects gives.
 */
#include "desktop/play_hud.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include "app/deer_targets.h"
#include "desktop/player_actions.h"
#include "desktop/ui_renderer.h"
#include "mission/mission_manager.h"
#include "platform/engine/camera.h"
#include "platform/engine/physics.h"
#include "platform/sniper_kit/input_state.h"
#include "presentation/company_name.h"
#include "presentation/skip.h"

namespace desktop {
namespace {

using engine::Color;
using engine::Rect;
using engine::Vec3;
using Shape = QuadBatch::Shape;

constexpr float kPi = 3.14159265f;
// How high a deer's middle stands over its root (metres).
constexpr float kDeerMiddle = 0.9f;
// The farthest the rangefinder reads (metres).
constexpr float kRangeLimit = 1500;

// The square that holds a circle of `radius` about (x, y): (100, 50, 8) gives {92, 42, 16, 16}.
Rect Around(float x, float y, float radius) {
    return {x - radius, y - radius, 2 * radius, 2 * radius};
}

Color Faded(Color c, float alpha) { return {c.r, c.g, c.b, c.a * alpha}; }

// Strict comparisons: rectangles that merely share an edge do not overlap, but a zero-sized one
// strictly inside the other does. PlaceBesides relies on this when there is no deer on screen to
// avoid.
bool Overlaps(const Rect& a, const Rect& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height &&
           b.y < a.y + a.height;
}

// Edges count as inside, since PlaceBesides clamps blocks to lie exactly along the screen's edge
// and those must still pass.
bool Inside(const Rect& r, const Rect& screen) {
    return r.x >= screen.x && r.y >= screen.y && r.x + r.width <= screen.x + screen.width &&
           r.y + r.height <= screen.y + screen.height;
}

// Two unit vectors across `normal`, for spreading things over a surface.
void Across(Vec3 normal, Vec3& a, Vec3& b) {
    // A near-zero normal has no direction to normalise, so the surface is then taken as level
    // ground.
    const Vec3 n = normal.sqrMagnitude() > 1e-8f ? normal.normalized() : Vec3::up();
    // The cross product of nearly parallel vectors almost vanishes, so a normal within about 26
    // degrees of vertical (|y| of 0.9 or more) is crossed with right instead of up.
    a = Vec3::Cross(std::fabs(n.y) < 0.9f ? Vec3::up() : Vec3::right(), n).normalized();
    b = Vec3::Cross(n, a).normalized();
}

}  // namespace

// With no main camera or an empty window the result keeps `valid` false and its tangents 0;
// callers must test it before dividing by them.
HudView HudView::Current(int width, int height, const ViewTransients& t, bool scoped) {
    HudView v;
    engine::Camera* cam = engine::Camera::main();
    if (!cam || width <= 0 || height <= 0) return v;
    const engine::Transform& tr = cam->transform();
    engine::Quat q = tr.rotation();
    // Multiplied on the right, the kick turns about the camera's own sideways axis, wherever it
    // looks. The eye's position stays put.
    if (t.viewKickPitch != 0) q = q * engine::Quat::Euler({-t.viewKickPitch, 0, 0});
    v.valid = true;
    v.width = width;
    v.height = height;
    v.eye = tr.position();
    v.forward = q * Vec3::forward();
    v.right = q * Vec3::right();
    v.up = q * Vec3::up();
    // The finite test must come before the clamp: NaN fails both of clamp's comparisons and would
    // pass straight through into every projection.
    const float fov =
        std::clamp(std::isfinite(cam->fieldOfView) ? cam->fieldOfView : 60, 0.5f, 170.0f);
    // Dividing by 360 halves the angle while turning degrees into radians. At 60 degrees this is
    // tan 30 = 0.577; a 1600 x 900 window then gets tanHalfX = 0.577 * 16 / 9 = 1.026.
    v.tanHalfY = std::tan(fov * kPi / 360);
    v.tanHalfX = v.tanHalfY * static_cast<float>(width) / static_cast<float>(height);
    // The shorter side sets the circle, so it fits in a window of either proportion: 1920 x 1080
    // gives 0.46 * 1080 = 497 pixels.
    v.scopeRadius = scoped ? 0.46f * static_cast<float>(std::min(width, height)) : 0;
    return v;
}

Vec3 HudView::ToEyes(Vec3 world) const {
    const Vec3 d = world - eye;
    return {Vec3::Dot(d, right), Vec3::Dot(d, up), Vec3::Dot(d, forward)};
}

bool HudView::Project(Vec3 world, float& px, float& py) const {
    const Vec3 e = ToEyes(world);
    // Written as a negated comparison so that a NaN depth is rejected too; px and py are then left
    // as the caller set them.
    if (!valid || !(e.z > 1e-3f)) return false;
    const float w = static_cast<float>(width), h = static_cast<float>(height);
    px = w / 2 + (e.x / e.z) / tanHalfX * w / 2;
    py = h / 2 - (e.y / e.z) / tanHalfY * h / 2;
    return std::isfinite(px) && std::isfinite(py);
}

// Finds a direction from the middle of the window to the point, then follows it out to the edge
// less `margin`. `view` must be valid, as its tangents are divisors.
EdgeMarker PlaceEdgeMarker(const HudView& view, Vec3 eyes, float margin) {
    EdgeMarker m;
    const float cx = static_cast<float>(view.width) / 2, cy = static_cast<float>(view.height) / 2;
    float dx = 0, dy = 0;
    if (eyes.z > 1e-3f) {
        const float px = cx + (eyes.x / eyes.z) / view.tanHalfX * cx;
        const float py = cy - (eyes.y / eyes.z) / view.tanHalfY * cy;
        // Scoped, a point outside the lens counts as out of view even when it falls within the
        // window's rectangle.
        m.inView = view.scopeRadius > 0 ? std::hypot(px - cx, py - cy) <= view.scopeRadius
                                        : px >= 0 && px <= 2 * cx && py >= 0 && py <= 2 * cy;
        dx = px - cx;
        dy = py - cy;
    } else {
        // Behind: turn towards its side; up or down matters little from there.
        dx = eyes.x != 0 ? eyes.x : 1;
        // Negated because eye space has y up and the window has y down. These are metres rather
        // than pixels, which does no harm, as the vector is scaled to unit length below.
        dy = -eyes.y * 0.25f;
    }
    // Position and direction stay 0 here, so callers test `inView` before using them.
    if (m.inView) return m;
    const float len = std::hypot(dx, dy);
    // A vanishing or NaN length gives no direction to divide out; the marker then points straight
    // down.
    if (!(len > 1e-6f)) {
        dx = 0;
        dy = 1;
    } else {
        dx /= len;
        dy /= len;
    }
    m.dirX = dx;
    m.dirY = dy;
    if (view.scopeRadius > 0) {
        // The floor of 0 stops a margin wider than the lens from throwing the marker to the
        // opposite side.
        const float r = std::max(view.scopeRadius - margin, 0.0f);
        m.x = cx + dx * r;
        m.y = cy + dy * r;
        return m;
    }
    // The line from the centre meets a side edge after hw / |dx| and the top or bottom after hh /
    // |dy|; the nearer one wins. At 1600 x 900 with margin 34, direction (0.8, 0.6) gives 766 /
    // 0.8 = 957 and 416 / 0.6 = 693, so the marker sits at about (1355, 866).
    const float hw = std::max(cx - margin, 0.0f), hh = std::max(cy - margin, 0.0f);
    float t = 1e30f;
    // A direction along one axis never meets the edges parallel to it, so that division is
    // skipped. A unit vector has at least one part large enough to replace the starting value of
    // t.
    if (std::fabs(dx) > 1e-6f) t = std::min(t, hw / std::fabs(dx));
    if (std::fabs(dy) > 1e-6f) t = std::min(t, hh / std::fabs(dy));
    m.x = cx + dx * t;
    m.y = cy + dy * t;
    return m;
}

// Full strength up to 16 m, 0.6 at 80 m, and the floor of 0.3 from 128 m on. An unusable distance
// gets the floor, so the marker still shows.
float MarkerAlpha(float metres) {
    if (!std::isfinite(metres)) return 0.3f;
    return std::clamp(1.1f - metres / 160.0f, 0.3f, 1.0f);
}

// The block must be no larger than `screen`, since std::clamp needs its low bound not above its
// high one. With a deer box of {700, 300, 200, 250} and a 300 x 92 block, the top goes to 300 - 12
// - 92 = 196; were the box at y = 80, that would be -24, off the screen, and the block would go
// below at 342.
Rect PlaceBesides(const Rect& avoid, float ax, float ay, float w, float h, const Rect& screen) {
    constexpr float kGap = 12;
    const float left = std::clamp(ax - w / 2, screen.x, screen.x + screen.width - w);
    const float middle = std::clamp(ay - h / 2, screen.y, screen.y + screen.height - h);
    const std::array<Rect, 4> tries{{
        {left, avoid.y - kGap - h, w, h},              // above the deer
        {left, avoid.y + avoid.height + kGap, w, h},   // below it
        {avoid.x + avoid.width + kGap, middle, w, h},  // right of it
        {avoid.x - kGap - w, middle, w, h},            // left of it
    }};
    // The order of the tries is the order of preference. The clamps hold a block on the screen
    // along one axis, so the other still has to be tested here.
    for (const Rect& r : tries)
        if (Inside(r, screen) && !Overlaps(r, avoid)) return r;
    // The deer fills the view: the words go to the top of the screen.
    return {left, screen.y + kGap, w, h};
}

// Rounds to the nearest whole metre: 212.6 reads "213 m". When `found` is false the distance is
// not looked at, so callers may pass whatever the ray cast left.
std::string RangeText(float metres, bool found) {
    if (!found || !std::isfinite(metres)) return "--- m";
    return std::to_string(static_cast<int>(std::lround(metres))) + " m";
}

// Matches the game object's name exactly. These are captions alone and bind no key; the empty
// string, rather than null, lets DrawOverUi test the first character.
const char* KeyCaptionOf(std::string_view name) {
    if (name == "PauseButton") return "ESC";
    if (name == "ZoomButton") return "RMB / Z";
    if (name == "SlowMotionButton") return "Q";
    if (name == "FireButton") return "LMB";
    return "";
}

void PlayHud::DrawUnderUi(UiRenderer& ui, const ScreenFit& fit, const ShotEffects& effects) {
    if (!actions::InMission()) return;
    const int w = fit.windowWidth, h = fit.windowHeight;
    const bool shotView = actions::ShotView();
    // The shot view counts as unscoped, which gives the HudView a scopeRadius of 0.
    const bool scoped = actions::Scoped() && !shotView;
    const ViewTransients t = effects.Transients();
    const HudView view = HudView::Current(w, h, t, scoped);
    if (!view.valid) return;
    const float s = fit.scale;
    const float cx = static_cast<float>(w) / 2, cy = static_cast<float>(h) / 2;
    const bool playing = actions::Playing();
    QuadBatch& q = ui.quads();
    q.Begin(w, h);

    DrawPuffs(ui, view, effects);

    // The muzzle flash: at the rifle's muzzle, or a glow in the scope's lens.
    if (t.muzzleFlash > 0 && !shotView) {
        const float f = t.muzzleFlash;
        if (scoped) {
            const float r = view.scopeRadius;
            // Window y grows downwards, so this glow is centred low in the lens, 0.85 of the
            // radius under the crosshair.
            q.Draw(Shape::Glow, Around(cx, cy + r * 0.85f, r * 0.7f), {1, 0.75f, 0.4f, 0.35f * f});
        } else {
            // The muzzle is already in eye space and is projected with the rifle's own field of
            // view, so view.Project, which uses the camera's angle, would put the flash elsewhere
            // whenever the two differ. The muzzle must lie ahead of the eye, as m.z is a divisor.
            const Vec3 m = MuzzleInEyes(t);
            const float tanY = std::tan(kRifleFieldOfView * kPi / 360);
            const float tanX = tanY * static_cast<float>(w) / static_cast<float>(h);
            const float px = cx + (m.x / m.z) / tanX * cx, py = cy - (m.y / m.z) / tanY * cy;
            q.Draw(Shape::Glow, Around(px, py, 110 * s * (0.6f + 0.4f * f)),
                   {1, 0.72f, 0.3f, 0.85f * f});
            // The flame leaps out of the barrel, along it: towards the point aimed at.
            float dx = cx - px, dy = cy - py;
            const float len = std::hypot(dx, dy);
            // With the muzzle within a pixel of the centre there is no direction to stretch the
            // flame along, and dividing by the length could fail.
            if (len > 1) {
                dx /= len;
                dy /= len;
                for (auto [at, r] : {std::pair{28.0f, 40.0f}, {58.0f, 30.0f}, {84.0f, 20.0f}})
                    q.Draw(Shape::Glow, Around(px + dx * at * s, py + dy * at * s, r * s),
                           {1, 0.88f, 0.5f, f});
            }
            q.Draw(Shape::Star, Around(px, py, 32 * s), {1, 0.9f, 0.55f, f});
            q.Draw(Shape::Glow, Around(px, py, 34 * s), {1, 0.98f, 0.85f, f});
        }
    }

    if (playing && !shotView) {
        if (!scoped) {  // the aim mark: where the shot goes
            // A dark ring round a light dot keeps the mark readable on both bright and dark
            // ground.
            q.Draw(Shape::Ring, Around(cx, cy, 8 * s), {0, 0, 0, 0.55f}, 2.5f * s);
            q.Draw(Shape::Ellipse, Around(cx, cy, 3 * s), {1, 1, 1, 0.95f});
        } else {  // the rangefinder, under the crosshair
            const engine::Camera* cam = engine::Camera::main();
            engine::RaycastHit hit;
            // The ray follows the camera's transform without the view's kick, so the reading does
            // not jump with the recoil. A miss within kRangeLimit shows as "--- m".
            const bool found =
                cam && engine::Physics::Raycast(cam->transform().position(),
                                                cam->transform().forward(), hit, kRangeLimit);
            const Rect plate{cx - 70 * s, cy + view.scopeRadius * 0.6f, 140 * s, 34 * s};
            q.Fill(plate, {0, 0, 0, 0.55f}, 6 * s);
            ui.DrawText(RangeText(hit.distance, found), plate, static_cast<int>(24 * s),
                        {0.75f, 1, 0.75f, 1}, false);
        }
    }

    // The hit mark at the crosshair: four short strokes around it, red for a kill.
    if (effects.HitMarkShown() && !shotView) {
        const double age = effects.SinceHit();
        // Full strength until the last 0.2 seconds, then a straight fade: with 0.05 seconds left
        // it is 0.25.
        const float fade =
            std::clamp(static_cast<float>((ShotEffects::kHitMarkSeconds - age) / 0.2), 0.0f, 1.0f);
        const Color c = effects.hitKilled() ? Color{1, 0.25f, 0.2f, fade} : Color{1, 1, 1, fade};
        for (int arm = 0; arm < 4; ++arm) {
            // Odd and even arms take left and right, the first and last pairs take below and
            // above. 0.7071 is one over the root of 2, so `d` below is the true distance along the
            // diagonal.
            const float ax = (arm % 2 == 0 ? 1.0f : -1.0f) * 0.7071f;
            const float ay = (arm < 2 ? 1.0f : -1.0f) * 0.7071f;
            // Dots 4.5 apart with a diameter of 4.6 just touch, so three of them read as one
            // stroke.
            for (float d : {12.0f, 16.5f, 21.0f})
                q.Draw(Shape::Ellipse, Around(cx + ax * d * s, cy + ay * d * s, 2.3f * s), c);
        }
    }
    // This batch has to be finished first, because DrawKillWords begins another on the same
    // QuadBatch.
    q.Flush();
    DrawKillWords(ui, view, effects, s);
}

// Adds to the batch DrawOverUi has begun, and needs a valid view.
void PlayHud::DrawMarkers(UiRenderer& ui, const HudView& view, float s) {
    MissionManager* mission = MissionManager::Instance();
    if (!mission) return;
    QuadBatch& q = ui.quads();
    const Color orange{1, 0.62f, 0.15f, 1};
    for (const auto& ref : mission->enemies) {
        const engine::GameObject* deer = ref.get();
        if (!app::LiveDeer(deer)) continue;
        const Vec3 middle = deer->transform().position() + Vec3{0, kDeerMiddle, 0};
        const EdgeMarker m = PlaceEdgeMarker(view, view.ToEyes(middle), 34 * s);
        // The test is of direction alone: a deer behind a rock or a tree but within the view gets
        // no marker.
        if (m.inView) continue;
        const float metres = Vec3::Distance(view.eye, middle);
        const float a = MarkerAlpha(metres);
        // A point with a tail: the big dot lies at the edge, the tail runs back inwards.
        q.Draw(Shape::Ellipse, Around(m.x, m.y, 12 * s), {0, 0, 0, 0.45f * a});
        q.Draw(Shape::Ellipse, Around(m.x, m.y, 9 * s), Faded(orange, a));
        q.Draw(Shape::Ellipse, Around(m.x - m.dirX * 13 * s, m.y - m.dirY * 13 * s, 6 * s),
               Faded(orange, a * 0.85f));
        q.Draw(Shape::Ellipse, Around(m.x - m.dirX * 23 * s, m.y - m.dirY * 23 * s, 4 * s),
               Faded(orange, a * 0.7f));
        // The label sits further inwards than the tail. At the bottom edge the tail ends 23 + 4 =
        // 27 units in and the label's box starts at 44 - 11 = 33.
        const float lx = m.x - m.dirX * 50 * s, ly = m.y - m.dirY * 44 * s;
        ui.DrawText(RangeText(metres, true), {lx - 40 * s, ly - 11 * s, 80 * s, 22 * s},
                    static_cast<int>(16 * s), {1, 0.9f, 0.75f, a}, false);
    }
}

void PlayHud::DrawKillWords(UiRenderer& ui, const HudView& view, const ShotEffects& effects,
                            float s) {
    const auto kill = effects.kill();
    if (!kill) return;
    const double age = ShotEffects::Age(kill->start);
    const float fade =
        std::clamp(static_cast<float>((ShotEffects::kKillWordsSeconds - age) / 0.35), 0.0f, 1.0f);
    // Runs from 0 to 1 over the first 0.3 seconds, while `fade` acts on the last 0.35.
    const float rise = static_cast<float>(std::min(age, 0.3) / 0.3);  // the words pop up
    // The deer on the screen: a box round where it fell, as the view sees it now.
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    // The three bits of `i` pick the low or high side in x, y and z: i = 5 is (1.4, -0.2, 1.4).
    // Corners behind the eye are left out, so the box covers those that project.
    for (int i = 0; i < 8; ++i) {
        const Vec3 corner =
            kill->at + Vec3{i & 1 ? 1.4f : -1.4f, i & 2 ? 2.0f : -0.2f, i & 4 ? 1.4f : -1.4f};
        float px = 0, py = 0;
        if (!view.Project(corner, px, py)) continue;
        x0 = std::min(x0, px);
        y0 = std::min(y0, py);
        x1 = std::max(x1, px);
        y1 = std::max(y1, py);
    }
    const float cx = static_cast<float>(view.width) / 2, cy = static_cast<float>(view.height) / 2;
    // If no corner projected, x1 is still below x0; an empty box at the centre then stands in, and
    // the words go near the crosshair.
    const Rect avoid = x1 >= x0 ? Rect{x0, y0, x1 - x0, y1 - y0} : Rect{cx, cy, 0, 0};
    float ax = cx, ay = cy;
    // In the shot view the words follow the deer; otherwise they stay near the crosshair. A deer
    // behind the eye leaves ax and ay at the centre.
    if (actions::ShotView()) view.Project(kill->at + Vec3{0, kDeerMiddle, 0}, ax, ay);
    // A head shot's 92 holds both lines: the score starts 46 down and is 44 high, ending at 90.
    const float bw = 300 * s, bh = (kill->head ? 92 : 52) * s;
    const Rect screen{0, 0, static_cast<float>(view.width), static_cast<float>(view.height)};
    Rect block = PlaceBesides(avoid, ax, ay, bw, bh, screen);
    // Applied after placing, so the words rise into the chosen spot and the choice does not change
    // as they move. At 0.15 seconds they are still 6 * s low.
    block.y += (1 - rise) * 12 * s;
    QuadBatch& q = ui.quads();
    q.Begin(view.width, view.height);
    float y = block.y;
    if (kill->head) {
        const Rect line{block.x, y, bw, 50 * s};
        ui.DrawText("HEAD SHOT", {line.x + 2 * s, line.y + 2 * s, line.width, line.height},
                    static_cast<int>(44 * s), {0, 0, 0, 0.6f * fade}, false);
        ui.DrawText("HEAD SHOT", line, static_cast<int>(44 * s), {1, 0.3f, 0.2f, fade}, false);
        y += 46 * s;
    }
    const std::string score = "+" + std::to_string(kill->score);
    const Rect line{block.x, y, bw, 44 * s};
    // Each text is drawn twice, first a dark copy shifted by 2 * s as a shadow, then the coloured
    // one over it.
    ui.DrawText(score, {line.x + 2 * s, line.y + 2 * s, line.width, line.height},
                static_cast<int>(38 * s), {0, 0, 0, 0.6f * fade}, false);
    ui.DrawText(score, line, static_cast<int>(38 * s), {1, 0.86f, 0.3f, fade}, false);
    q.Flush();
}

// Needs a valid view and a begun batch. A puff's parts are not stored: each position is a formula
// of the age and the part's number, so the same puff draws consistently from frame to frame.
void PlayHud::DrawPuffs(UiRenderer& ui, const HudView& view, const ShotEffects& effects) {
    QuadBatch& q = ui.quads();
    // Pixels covered by one metre at one metre's depth: a 900-pixel window at 60 degrees gives 450
    // / 0.577, about 779. A 0.5 m cloud 100 m off would then be 3.9 pixels, which the floor below
    // raises to 5.
    const float focal = static_cast<float>(view.height) / 2 / view.tanHalfY;
    // Far off, a puff keeps a few pixels, so a miss is seen at any range.
    auto blob = [&](Vec3 at, float metres, Color c, Shape shape) {
        float px = 0, py = 0;
        if (!view.Project(at, px, py)) return;
        // Project accepts points as near as a millimetre; this floor keeps their radius from
        // growing enormous.
        const float depth = std::max(view.ToEyes(at).z, 0.1f);
        const float r = std::max(metres * focal / depth, shape == Shape::Glow ? 5.0f : 1.5f);
        q.Draw(shape, Around(px, py, r), c);
    };
    for (const ShotEffects::Puff& p : effects.puffs()) {
        const float age = static_cast<float>(ShotEffects::Age(p.start));
        const float life = age / static_cast<float>(ShotEffects::kPuffSeconds);
        // Besides skipping spent puffs, this keeps the base of the power below above zero; a
        // negative base with exponent 1.3 would give NaN.
        if (life < 0 || life >= 1) continue;
        Vec3 a, b;
        Across(p.normal, a, b);
        const Vec3 n = p.normal.sqrMagnitude() > 1e-8f ? p.normal.normalized() : Vec3::up();
        const Color dust = p.rock ? Color{0.70f, 0.70f, 0.68f, 1} : Color{0.72f, 0.60f, 0.42f, 1};
        // Falls a little faster than a straight line at first: halfway through its life a puff is
        // at about 0.41.
        const float fade = std::pow(1 - life, 1.3f);
        // The burst where it struck, in its first moments.
        if (age < 0.18f)
            blob(p.at + n * 0.15f, 0.6f + 2.0f * age,
                 Faded(Color{0.95f, 0.85f, 0.65f, 1}, 0.9f * (1 - age / 0.18f)), Shape::Glow);
        // A cloud that rises and spreads, thinning out.
        constexpr int kClouds = 9;
        for (int i = 0; i < kClouds; ++i) {
            // 2.39996 radians is the golden angle, about 137.5 degrees, which spreads successive
            // clouds round the circle without lining them up.
            const float angle = static_cast<float>(i) * 2.39996f;
            const float spread = (0.3f + 0.15f * static_cast<float>(i % 3)) * (0.4f + age);
            // Later clouds rise faster, which draws the puff out into a column: the first climbs
            // 0.5 m each second, the ninth 1.1 m.
            const Vec3 at = p.at + n * (0.15f + 0.5f * age * (1 + 0.15f * static_cast<float>(i))) +
                            (a * std::cos(angle) + b * std::sin(angle)) * spread;
            blob(at, 0.5f + 0.9f * age, Faded(dust, (p.rock ? 0.75f : 0.9f) * fade), Shape::Glow);
        }
        // The 0.8 seconds match the divisor in the chips' alpha, so they have faded to nothing
        // when they stop being drawn.
        if (!p.rock || age > 0.8f) continue;
        // Chips of stone thrown out and falling back.
        constexpr int kChips = 9;
        for (int i = 0; i < kChips; ++i) {
            const float angle = static_cast<float>(i) * 2.39996f + 0.4f;
            const float speed = 2.2f + 0.5f * static_cast<float>(i % 4);
            // 4.9 is half of gravity's 9.8, and the pull is along the world's down whatever way
            // the rock faces. On level rock a chip is back at its starting height after 2 / 4.9,
            // about 0.41 seconds.
            const Vec3 at = p.at + (a * std::cos(angle) + b * std::sin(angle)) * (speed * age) +
                            n * (2.0f * age) - Vec3::up() * (4.9f * age * age);
            // At 900 pixels high and 60 degrees, chips beyond about 26 m are held at the 1.5-pixel
            // floor.
            blob(at, 0.05f, {0.30f, 0.29f, 0.27f, 1 - age / 0.8f}, Shape::Rect);
        }
    }
}

// A key's name on a dark pill with a gold rim.
void KeyPill(UiRenderer& ui, const Rect& pill, const char* key, float s) {
    // The text is not measured, so callers must pass a pill wide enough for the key. A corner
    // radius of half the height makes the ends round.
    QuadBatch& q = ui.quads();
    q.Fill(pill, {0.05f, 0.05f, 0.05f, 0.85f}, pill.height / 2);
    q.Outline(pill, {1, 0.86f, 0.3f, 0.9f}, std::max(s, 1.0f));
    ui.DrawText(key, pill, static_cast<int>(17 * s), {1, 0.95f, 0.8f, 1}, false);
}

void PlayHud::DrawPromptKeys(UiRenderer& ui, const ScreenFit& fit) {
    const float s = fit.scale;
    // The intro's skip button: under it.
    for (Skip* skip : engine::FindObjectsOfType<Skip>())
        if (auto* b = skip->GetComponent<engine::Button>(); b && b->pressable()) {
            // Widget rectangles go through ToWindow before any offset in scaled window pixels is
            // added; mixing the two spaces would misplace the pill.
            const Rect r = fit.ToWindow(b->rect);
            KeyPill(ui, {r.x + (r.width - 80 * s) / 2, r.y + r.height + 6 * s, 80 * s, 26 * s},
                    "SPACE", s);
        }
    // The splash's touch prompt: beside its words while the touch waits. Once it is taken the
    // title and then its loading card cover the words, and the key goes with them.
    for (CompanyName* splash : engine::FindObjectsOfType<CompanyName>()) {
        // A splash without its touch object or prompt is skipped, while a missing title counts as
        // not yet showing.
        const engine::GameObject* touch = splash->TouchScreenbtn.get();
        const engine::GameObject* prompt = splash->touchIndicater.get();
        const engine::GameObject* title = splash->gameLogo.get();
        if (!touch || !prompt || !touch->activeInHierarchy() || !prompt->activeInHierarchy() ||
            (title && title->activeSelf()))
            continue;
        if (const auto* words = prompt->GetComponent<engine::Text>()) {
            const Rect r = fit.ToWindow(words->rect);
            // The pill starts 30 * s inside the right end of the text's rectangle and is centred
            // on its height.
            KeyPill(ui, {r.x + r.width - 30 * s, r.y + (r.height - 26 * s) / 2, 80 * s, 26 * s},
                    "SPACE", s);
        }
    }
}

void PlayHud::DrawOverUi(UiRenderer& ui, const ScreenFit& fit, const ShotEffects& effects) {
    const float s = fit.scale;
    QuadBatch& q = ui.quads();
    // The device decides about key captions alone; the edge markers in play are drawn whichever
    // device is in use.
    const bool keys = sniper::ActiveInputDevice() == sniper::InputDevice::MouseKeyboard;
    if (!actions::InMission()) {
        if (!keys) return;
        q.Begin(fit.windowWidth, fit.windowHeight);
        DrawPromptKeys(ui, fit);
        q.Flush();
        return;
    }
    // In play only: paused, the pause panel lies over the buttons and the view.
    if (!actions::Playing()) return;
    // Every early return comes before this Begin, which keeps it paired with the Flush at the end.
    q.Begin(fit.windowWidth, fit.windowHeight);
    // The markers lie over the buttons at the edge, so none is hidden under one.
    if (!actions::ShotView()) {
        const bool scoped = actions::Scoped();
        const HudView view =
            HudView::Current(fit.windowWidth, fit.windowHeight, effects.Transients(), scoped);
        if (view.valid) DrawMarkers(ui, view, s);
    }
    if (keys) {
        for (engine::Widget* widget : engine::ui::DrawOrder()) {
            // The draw order holds widgets of several kinds; the cast picks out the buttons.
            auto* button = dynamic_cast<engine::Button*>(widget);
            if (!button) continue;
            const char* key = KeyCaptionOf(button->gameObject().name);
            if (!*key) continue;
            // On the button's lower edge, clear of its own word in the middle.
            const Rect r = fit.ToWindow(button->rect);
            // The pill takes 62% of the button's width but at least 64 * s: at scale 1 a button
            // 120 wide gets 74, one 80 wide gets 64. With its top 0.6 of its height above the
            // button's lower edge, it hangs about 10 pixels below.
            const float pw = std::max(64 * s, r.width * 0.62f), ph = 26 * s;
            KeyPill(ui, {r.x + (r.width - pw) / 2, r.y + r.height - ph * 0.6f, pw, ph}, key, s);
        }
    }
    q.Flush();
}

}  // namespace desktop

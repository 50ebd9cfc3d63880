/*
 * Draws the adverts of the test networks over the game and lets the player close them once they
 * have been up long enough. Nothing is kept here between calls: Current asks the networks what is
 * showing, and drawing, clicks and the close key all start from its answer. LetThePlayerClose
 * switches off the networks' own closing, after which Click or CloseByPlayer ends an advert
 * through Close. Banners are drawn apart from this, from the networks' own lists, and lie beneath
 * a full-screen advert.
 */
#include "desktop/advert_overlay.h"

#include <algorithm>
#include <cmath>

#include "ads/banner_strip.h"
#include "desktop/ui_renderer.h"
#include "platform/ad_services/test_network.h"
#include "platform/engine/log.h"
#include "platform/sniper_kit/input_state.h"

namespace desktop {
namespace {

using engine::Color;
using engine::Rect;

// Null when the service in use is not the test network, so each caller tests the pointer before
// using it.
ads::TestBannerNetwork* Banner() {
    return dynamic_cast<ads::TestBannerNetwork*>(&ads::Services::Banner());
}
ads::TestVideoNetwork* Video() {
    return dynamic_cast<ads::TestVideoNetwork*>(&ads::Services::Video());
}

struct Up {
    std::string what;
    double seconds = 0;  // how long it has been up
    // How many adverts the same network showed before this one. It moves ThemeOf on, so a repeated
    // advert gets another look.
    int shownBefore = 0;
};

std::optional<Up> Current() {
    // The banner network is asked first, so its advert wins if both are showing one. The time
    // comes from the clock of the network that shows the advert, because shownAt was taken from
    // that clock.
    if (auto* b = Banner(); b && b->showing())
        if (auto shown = b->current())
            return Up{shown->kind + " " + shown->name, b->now() - shown->shownAt,
                      b->shownCount() - 1};
    if (auto* v = Video(); v && v->showing())
        if (auto shown = v->current())
            return Up{shown->kind + " " + shown->name, v->now() - shown->shownAt,
                      v->shownCount() - 1};
    return std::nullopt;
}

// Does not look at the time; both callers make sure first that closing is already allowed. It
// closes what either network is showing, while the log line names only `up`.
void Close(const Up& up, const char* how) {
    engine::Log::Debug(std::string("desktop: advert closed by the player") + how + ": " + up.what);
    if (auto* b = Banner(); b && b->showing()) b->CloseShown();
    if (auto* v = Video(); v && v->showing()) v->CloseShown();
}

// The game's own adverts: what each tells of.
struct Theme {
    const char* headline;
    const char* picture;  // a sprite name (its procedural look)
    const char* line;
    // DrawFullScreen draws exactly three of these.
    const char* chips[3];
    const char* action;
    Color top, bottom;
};
// The count must agree with the 3 in ThemeOf, whose result is used as an index without a test. The
// order matters too: DrawFullScreen adds the clock face to the entry at index 2.
constexpr Theme kThemes[3] = {
    {"THREE WORLDS TO HUNT",
     "advert_world_landscape",
     "Thirty missions from the meadows of Big Buck to the reindeer of the north",
     {"BIG BUCK", "RED STAG", "REINDEER"},
     "HUNT NOW",
     {0.20f, 0.42f, 0.62f, 1},
     {0.08f, 0.20f, 0.10f, 1}},
    {"SIX GUNS IN THE ARMOURY",
     "advert_rifle",
     "From the starting gun to the mk14 and the mini gun: sharper, faster, deadlier",
     {"DRAGNOV", "HAWK", "MINI GUN"},
     "OPEN THE ARMOURY",
     {0.30f, 0.22f, 0.14f, 1},
     {0.10f, 0.07f, 0.05f, 1}},
    {"SLOW MOTION",
     "advert_world_landscape",
     "Every deer slowed for 20 seconds: 5 charges for 100 coins",
     {"20 SECONDS", "EVERY DEER", "5 FOR 100"},
     "GET SLOW MO",
     {0.18f, 0.14f, 0.36f, 1},
     {0.05f, 0.05f, 0.14f, 1}},
};

// A small tag that says an advert is not the game's own screen.
void AdvertTag(UiRenderer& ui, const Rect& r, float scale) {
    ui.quads().Fill(r, {1.0f, 0.86f, 0.30f, 1}, 4 * scale);
    ui.DrawText("ADVERT", r, static_cast<int>(r.height * 0.6f), {0.12f, 0.10f, 0.05f, 1}, false);
}

void DrawFullScreen(UiRenderer& ui, const ScreenFit& fit, const Up& up) {
    QuadBatch& q = ui.quads();
    const Theme& t = kThemes[AdvertOverlay::ThemeOf(up.what, up.shownBefore)];
    // ToWindow converts the rectangles below from screen units to window pixels. Font sizes,
    // corner radii and line widths don't pass through it, so they are multiplied by the scale by
    // hand.
    const float s = fit.scale;
    // Already in window pixels: it covers the whole window, including any margin beside the fitted
    // screen, so nothing of the game shows around the advert.
    q.Gradient({0, 0, static_cast<float>(fit.windowWidth), static_cast<float>(fit.windowHeight)},
               t.top, t.bottom);
    AdvertTag(ui, fit.ToWindow({24, 24, 120, 36}), s);
    ui.DrawText("DEER HUNT", fit.ToWindow({160, 24, 300, 36}), static_cast<int>(24 * s),
                {1, 0.9f, 0.6f, 1}, false);
    ui.DrawText(t.headline, fit.ToWindow({140, 76, 1000, 90}), static_cast<int>(60 * s),
                {1, 1, 1, 1}, false);
    const Rect picture = fit.ToWindow({340, 180, 600, 290});
    // A white frame six units wider than the picture on each side. It has to be drawn first, or it
    // would cover the picture.
    q.Fill({picture.x - 6 * s, picture.y - 6 * s, picture.width + 12 * s, picture.height + 12 * s},
           {1, 1, 1, 0.9f}, 10 * s);
    ui.DrawPicture(t.picture, picture, {1, 1, 1, 1}, s);
    if (&t == &kThemes[2]) {  // slow motion: a clock face over the hunt
        const Rect dial = fit.ToWindow({560, 215, 160, 160});
        q.Draw(QuadBatch::Shape::Ellipse, dial, {1, 1, 1, 0.35f});
        q.Draw(QuadBatch::Shape::Ring, dial, {1, 1, 1, 0.95f}, 8 * s);
        // The dial's centre is at (640, 295). This hand is centred on x 640 and points up; the
        // next is centred on y 295 and points right, so the clock shows three.
        q.Fill(fit.ToWindow({636, 235, 8, 62}), {1, 1, 1, 0.95f}, 4 * s);
        q.Fill(fit.ToWindow({640, 291, 52, 8}), {1, 1, 1, 0.95f}, 4 * s);
    }
    ui.DrawText(t.line, fit.ToWindow({140, 486, 1000, 44}), static_cast<int>(26 * s),
                {0.92f, 0.94f, 1, 1}, false);
    for (int i = 0; i < 3; ++i) {
        // The chips start at 300, 540 and 780 and are 200 wide, so the row runs from 300 to 980,
        // centred on 640.
        const Rect chip = fit.ToWindow({300.0f + 240.0f * static_cast<float>(i), 542, 200, 44});
        q.Fill(chip, {1, 1, 1, 0.18f}, 22 * s);
        ui.DrawText(t.chips[i], chip, static_cast<int>(20 * s), {1, 1, 1, 1}, false);
    }
    const Rect action = fit.ToWindow({465, 608, 350, 70});
    q.Fill(action, {0.90f, 0.45f, 0.12f, 1}, 35 * s);
    ui.DrawText(t.action, action, static_cast<int>(30 * s), {1, 1, 1, 1}, false);

    // The small tolerance keeps a sum of frame times that falls a hair short from delaying the
    // button. CloseOffered, Click and CloseByPlayer use the same limit, so the button is drawn
    // exactly when it works.
    if (up.seconds >= AdvertOverlay::kCloseAfter - 1e-9) {
        const Rect close = fit.ToWindow(AdvertOverlay::kCloseRect);
        q.Fill(close, {0.9f, 0.9f, 0.9f, 1}, 10 * s);
        if (sniper::ActiveInputDevice() == sniper::InputDevice::MouseKeyboard) {
            // Its key under the word.
            ui.DrawText("Close", {close.x, close.y + 4 * s, close.width, close.height * 0.55f},
                        static_cast<int>(24 * s), {0.1f, 0.1f, 0.1f, 1});
            ui.DrawText("Esc",
                        {close.x, close.y + close.height * 0.55f, close.width, close.height * 0.4f},
                        static_cast<int>(16 * s), {0.35f, 0.35f, 0.35f, 1});
        } else {
            ui.DrawText("Close", close, static_cast<int>(24 * s), {0.1f, 0.1f, 0.1f, 1});
        }
    } else {
        // Rounded up, so 0.2 seconds left shows as 1 and the countdown never reads 0 before the
        // button appears.
        const int left = static_cast<int>(std::ceil(AdvertOverlay::kCloseAfter - up.seconds));
        ui.DrawText("Close in " + std::to_string(left), fit.ToWindow(AdvertOverlay::kCloseRect),
                    static_cast<int>(20 * s), {0.85f, 0.85f, 0.9f, 1});
    }
}

// A banner of w x h at the bottom centre of the banner strip (or at the top centre).
void DrawBanner(UiRenderer& ui, const ScreenFit& fit, float w, float h, bool top) {
    const Rect strip = ads::kBannerStrip;
    // A bottom banner rests on the strip's lower edge whatever its height; a top one starts at the
    // screen's upper edge.
    const float y = top ? 0 : strip.y + strip.height - h;
    const Rect r = fit.ToWindow({strip.x + (strip.width - w) / 2, y, w, h});
    const float s = fit.scale;
    QuadBatch& q = ui.quads();
    q.Gradient(r, {0.22f, 0.40f, 0.20f, 1}, {0.10f, 0.22f, 0.10f, 1}, 4 * s);
    // Never thinner than one pixel, so the outline stays visible in a small window.
    q.Outline(r, {1.0f, 0.86f, 0.30f, 1}, std::max(s, 1.0f));
    AdvertTag(ui, {r.x + 5 * s, r.y + 5 * s, 54 * s, 16 * s}, s);
    ui.DrawPicture("advert_rifle", {r.x + 6 * s, r.y + 24 * s, 52 * s, 20 * s}, {1, 1, 1, 1}, s);
    // The picture ends 58 units in, so the text starts at 66; taking 72 off the width leaves 6
    // units free on the right.
    ui.DrawText("DEER HUNT", {r.x + 66 * s, r.y + 3 * s, r.width - 72 * s, 22 * s},
                static_cast<int>(17 * s), {1, 0.92f, 0.6f, 1}, false);
    ui.DrawText("30 missions in 3 worlds", {r.x + 66 * s, r.y + 24 * s, r.width - 72 * s, 22 * s},
                static_cast<int>(15 * s), {1, 1, 1, 1}, false);
}

}  // namespace

void AdvertOverlay::LetThePlayerClose() {
    ads::Services::SetWatched(true);
    // With autoClose off, an advert stays up until Close ends it. A network of another kind is
    // left as it is.
    if (auto* b = Banner()) b->script().autoClose = false;
    if (auto* v = Video()) v->script().autoClose = false;
}

std::optional<std::string> AdvertOverlay::Shown() {
    if (auto up = Current()) return up->what;
    return std::nullopt;
}

bool AdvertOverlay::CloseOffered() {
    auto up = Current();
    return up && up->seconds >= kCloseAfter - 1e-9;
}

// True means an advert was up and the click belongs to it, even when it missed the button or came
// too early; the caller should not pass such a click on to the game. The point is in screen units
// like kCloseRect, not in window pixels.
bool AdvertOverlay::Click(float x, float y) {
    auto up = Current();
    if (!up) return false;
    if (up->seconds >= kCloseAfter - 1e-9 && kCloseRect.Contains(x, y)) Close(*up, "");
    return true;
}

bool AdvertOverlay::CloseByPlayer() {
    auto up = Current();
    // False when nothing was closed, so unlike Click it does not claim a key that comes too early.
    if (!up || up->seconds < kCloseAfter - 1e-9) return false;
    Close(*up, " with a key");
    return true;
}

int AdvertOverlay::ThemeOf(const std::string& what, int shownBefore) {
    unsigned h = 0;
    // Unsigned arithmetic wraps on overflow, so long names are fine. The same text and count
    // always give the same theme, and each further showing moves on by one: "a" hashes to 97,
    // which gives theme 1, then 2, then 0.
    for (char c : what) h = h * 31u + static_cast<unsigned char>(c);
    return static_cast<int>((h + static_cast<unsigned>(std::max(shownBefore, 0))) % 3u);
}

void AdvertOverlay::Draw(UiRenderer& ui, const ScreenFit& fit) {
    QuadBatch& q = ui.quads();
    q.Begin(fit.windowWidth, fit.windowHeight);
    // Set only by a visible banner at the bottom. One at the top leaves it false, so the video
    // network's banner may still be drawn.
    bool banner = false;
    if (auto* b = Banner()) {
        for (const auto& view : b->Banners()) {
            if (!view->visible()) continue;
            const ads::AdSize size = view->size();
            const bool top = view->position() == ads::AdPosition::Top;
            DrawBanner(ui, fit, static_cast<float>(size.width), static_cast<float>(size.height),
                       top);
            banner = banner || !top;
        }
    }
    // The video network's own banner, where no banner of the banner network lies.
    if (auto* v = Video(); v && v->bannerShowing() && !banner)
        DrawBanner(ui, fit, 320, 50, v->bannerPosition() == ads::AdPosition::Top);
    // Drawn after the banners so that it covers them.
    if (auto up = Current()) DrawFullScreen(ui, fit, *up);
    q.Flush();
}

}  // namespace desktop

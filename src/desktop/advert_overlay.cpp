#include "desktop/advert_overlay.h"

#include <algorithm>
#include <cmath>

#include "desktop/ui_renderer.h"
#include "platform/ad_services/test_network.h"
#include "platform/engine/log.h"

namespace desktop {
namespace {

ads::TestBannerNetwork* Banner() {
    return dynamic_cast<ads::TestBannerNetwork*>(&ads::Services::Banner());
}
ads::TestVideoNetwork* Video() {
    return dynamic_cast<ads::TestVideoNetwork*>(&ads::Services::Video());
}

struct Up {
    std::string what;
    double seconds = 0;  // how long it has been up
};

std::optional<Up> Current() {
    if (auto* b = Banner(); b && b->showing())
        if (auto shown = b->current())
            return Up{shown->kind + " " + shown->name, b->now() - shown->shownAt};
    if (auto* v = Video(); v && v->showing())
        if (auto shown = v->current())
            return Up{shown->kind + " " + shown->name, v->now() - shown->shownAt};
    return std::nullopt;
}

}  // namespace

void AdvertOverlay::LetThePlayerClose() {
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

bool AdvertOverlay::Click(float x, float y) {
    auto up = Current();
    if (!up) return false;
    if (up->seconds >= kCloseAfter - 1e-9 && kCloseRect.Contains(x, y)) {
        engine::Log::Debug("desktop: advert closed by the player: " + up->what);
        if (auto* b = Banner(); b && b->showing()) b->CloseShown();
        if (auto* v = Video(); v && v->showing()) v->CloseShown();
    }
    return true;
}

void AdvertOverlay::Draw(UiRenderer& ui, const ScreenFit& fit) {
    QuadBatch& q = ui.quads();
    q.Begin(fit.windowWidth, fit.windowHeight);
    if (auto* b = Banner()) {
        for (const auto& view : b->Banners()) {
            if (!view->visible()) continue;
            const ads::AdSize size = view->size();
            const float w = static_cast<float>(size.width), h = static_cast<float>(size.height);
            const float y =
                view->position() == ads::AdPosition::Top ? 0 : engine::ui::kScreenHeight - h;
            const engine::Rect r = fit.ToWindow({(engine::ui::kScreenWidth - w) / 2, y, w, h});
            q.Fill(r, {0.95f, 0.95f, 0.98f, 1});
            q.Outline(r, {0.2f, 0.3f, 0.8f, 1}, std::max(fit.scale, 1.0f));
            ui.DrawText("Test banner " + view->unitId(), r, static_cast<int>(14 * fit.scale),
                        {0.1f, 0.1f, 0.3f, 1});
        }
    }
    if (auto up = Current()) {
        q.Fill({0, 0, static_cast<float>(fit.windowWidth), static_cast<float>(fit.windowHeight)},
               {0.08f, 0.10f, 0.25f, 1});
        const engine::Rect card = fit.ToWindow({240, 160, 800, 400});
        q.Fill(card, {0.22f, 0.35f, 0.75f, 1}, 24 * fit.scale);
        ui.DrawText("TEST ADVERT", fit.ToWindow({240, 200, 800, 100}),
                    static_cast<int>(64 * fit.scale), {1, 1, 1, 1});
        ui.DrawText(up->what, fit.ToWindow({240, 320, 800, 60}), static_cast<int>(28 * fit.scale),
                    {0.9f, 0.92f, 1, 1});
        if (up->seconds >= kCloseAfter - 1e-9) {
            const engine::Rect close = fit.ToWindow(kCloseRect);
            q.Fill(close, {0.9f, 0.9f, 0.9f, 1}, 10 * fit.scale);
            ui.DrawText("Close", close, static_cast<int>(24 * fit.scale), {0.1f, 0.1f, 0.1f, 1});
        } else {
            const int left = static_cast<int>(std::ceil(kCloseAfter - up->seconds));
            ui.DrawText("Close in " + std::to_string(left), fit.ToWindow(kCloseRect),
                        static_cast<int>(20 * fit.scale), {0.8f, 0.8f, 0.9f, 1});
        }
    }
    q.Flush();
}

}  // namespace desktop

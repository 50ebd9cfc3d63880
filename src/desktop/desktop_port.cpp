/*
 * Adapts the desktop front end to the interfaces that app's run modes drive. Open hands the caller
 * a view owning its FrontEnd, and stepping, drawing and presenting then go through that view. The
 * message box and advert calls use no view.
 */
#include "desktop/desktop_port.h"

#include "desktop/advert_overlay.h"
#include "desktop/display.h"
#include "desktop/front_end.h"

namespace desktop {

namespace {

// A FrontEnd that app's run modes drive.
class FrontEndView : public app::GameView {
public:
    FrontEnd front;
    Picture picture;

    int Run(const std::function<bool()>& stopRequested) override {
        return front.Run(stopRequested);
    }
    double PlayFrame() override { return front.PlayFrame(); }
    void AfterStep() override { front.AfterStep(); }
    void Draw() override {
        front.Draw();
        // Keeps a copy of the frame for WritePicture, which therefore writes the last drawn frame
        // and needs a Draw before it.
        picture = front.ReadPixels();
    }
    bool WritePicture(const std::string& file, std::string& error) override {
        return WritePng(file, picture, error);
    }
    void Present() override { front.Present(); }
};

WindowMode ModeOf(app::ViewMode mode) {
    switch (mode) {
        case app::ViewMode::Fullscreen:
            return WindowMode::Fullscreen;
        case app::ViewMode::Offscreen:
            return WindowMode::Offscreen;
        case app::ViewMode::Windowed:
            break;
    }
    return WindowMode::Windowed;
}

}  // namespace

// The desktop:: qualifier matters: unqualified, the name would find this method and recurse
// without end.
std::string DesktopPort::NoDisplayReason() { return desktop::NoDisplayReason(); }

std::unique_ptr<app::GameView> DesktopPort::Open(app::ViewMode mode, bool sound,
                                                 std::string& failure, bool& failedOnADisplay) {
    auto view = std::make_unique<FrontEndView>();
    if (view->front.Open({ModeOf(mode), 1280, 720, sound})) return view;
    // The reason is copied out first, because the view and its FrontEnd are destroyed on return.
    failure = view->front.failure();
    failedOnADisplay = view->front.failedOnADisplay();
    return nullptr;
}

void DesktopPort::ShowErrorBox(const std::string& title, const std::string& message) {
    desktop::ShowErrorBox(title, message);
}

void DesktopPort::ShowWindowFailure(const std::string& failure) {
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, kAppName, failure.c_str(), nullptr);
}

bool DesktopPort::AdvertShown() { return AdvertOverlay::Shown().has_value(); }

bool DesktopPort::AdvertCloseOffered() { return AdvertOverlay::CloseOffered(); }

void DesktopPort::CloseAdvert() {
    const engine::Rect close = AdvertOverlay::kCloseRect;
    // Clicks the button's centre: x 10 and width 20 would give 20.
    AdvertOverlay::Click(close.x + close.width / 2, close.y + close.height / 2);
}

}  // namespace desktop

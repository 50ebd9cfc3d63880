#pragma once
// The desktop front end as the run modes of app/ see it: windows and offscreen views of the
// game, the message boxes and the full-screen advert's close button.
#include "app/run_modes.h"

namespace desktop {

class DesktopPort : public app::FrontEndPort {
public:
    std::string NoDisplayReason() override;
    std::unique_ptr<app::GameView> Open(app::ViewMode mode, bool sound, std::string& failure,
                                        bool& failedOnADisplay) override;
    void ShowErrorBox(const std::string& title, const std::string& message) override;
    void ShowWindowFailure(const std::string& failure) override;
    bool AdvertShown() override;
    bool AdvertCloseOffered() override;
    void CloseAdvert() override;
};

}  // namespace desktop

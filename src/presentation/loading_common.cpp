#include "presentation/loading_common.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <utility>

#include "ads/ad_manager.h"
#include "presentation/quick_start.h"

namespace loading {

using engine::Log;
using engine::SceneManager;

namespace {

// The bar as a routine sees it: the image's fill when the image is there, otherwise a fill kept
// here so that the screen keeps its timing even without its artwork.
class Bar {
public:
    Bar(engine::Ref<engine::Image> image, const Panel& panel) : image_(std::move(image)) {
        if (image_)
            fill_ = image_->fillAmount();
        else
            Log::Error(panel.loader + ": " + panel.bar + " is not set; the bar fills unseen");
    }

    float fill() const { return image_ ? image_->fillAmount() : fill_; }
    // Adds `step` in 32-bit floating point; the result is clamped to [0, 1] like the image does.
    void Add(float step) {
        const float next = fill() + step;
        fill_ = std::clamp(next, 0.0f, 1.0f);
        if (image_) image_->SetFillAmount(next);
    }

private:
    engine::Ref<engine::Image> image_;
    float fill_ = 0;
};

bool InBuild(int buildIndex) {
    const auto& list = SceneManager::BuildList();
    return std::any_of(list.begin(), list.end(), [buildIndex](const engine::SceneEntry& e) {
        return e.buildIndex == buildIndex;
    });
}

// Starts the background load of `buildIndex` with the switch held. A target outside the build
// falls back to the main menu so that the player is never left on the loading screen.
std::shared_ptr<engine::AsyncOperation> RequestHeld(int buildIndex, const Panel& panel) {
    int index = buildIndex;
    if (!InBuild(index)) {
        const std::string fault = panel.loader + ": " + panel.target + " " +
                                  std::to_string(buildIndex) + " names no scene of the build";
        index = SceneManager::IndexOf(kMainMenu);
        if (index < 0) {
            Log::Error(fault + ", nor is there a \"MainMenu\"; the panel stays on screen");
            return nullptr;
        }
        Log::Error(fault + "; loading \"MainMenu\" instead");
    }
    auto load = SceneManager::LoadSceneAsync(index);
    if (load) load->allowSceneActivation = false;
    return load;
}

}  // namespace

void ResetBar(const engine::Ref<engine::Image>& bar) {
    if (bar) bar->SetFillAmount(0);
}

engine::Routine FillThenSwitch(engine::Ref<engine::Image> image, int buildIndex, Panel panel,
                               engine::Ref<engine::GameObject> screen) {
    std::shared_ptr<engine::AsyncOperation> load = RequestHeld(buildIndex, panel);
    if (load && screen && quick_start::On()) {
        std::weak_ptr<engine::AsyncOperation> held = load;
        quick_start::AddArea(screen.get(), [held] {
            if (auto let = held.lock()) let->allowSceneActivation = true;
        });
    }
    Bar bar(std::move(image), panel);
    while (bar.fill() < 1) {
        bar.Add(kFillStep);
        co_await engine::WaitForSeconds(kFillPeriod);
    }
    if (!load) co_return;
    load->allowSceneActivation = true;
    // The switch happens at the end of a frame; the panel and this routine go with the old scene.
    while (!load->isDone()) co_await engine::NextFrame{};
}

engine::Routine CycleDots(engine::Ref<engine::Text> label, float period, Panel panel) {
    if (!label) {
        Log::Error(panel.loader + ": " + panel.label + " is not set; no dots are shown");
        co_return;
    }
    std::int32_t tempo = 0;
    for (;;) {
        co_await engine::WaitForSeconds(period);
        if (!label) co_return;  // the label went before its panel: nothing left to animate
        label->text = std::string(kDotsTexts[static_cast<std::size_t>(tempo)]);
        tempo = tempo == 2 ? 0 : tempo + 1;
    }
}

engine::Routine StepAndRequest(engine::Ref<engine::Image> image, float period, std::string scene,
                               Panel panel) {
    Bar bar(std::move(image), panel);
    while (bar.fill() < 1) {
        bar.Add(kFillStep);
        co_await engine::WaitForSeconds(period);
        if (auto load = SceneManager::LoadSceneAsync(scene)) load->allowSceneActivation = true;
    }
}

void AskForInterstitial(const Panel& panel) {
    if (auto* ads = engine::FindObjectOfType<AdManager>()) {
        ads->show_interstitial();
        return;
    }
    Log::Error(panel.loader + ": no ad controller found; loading on without an advert");
}

}  // namespace loading

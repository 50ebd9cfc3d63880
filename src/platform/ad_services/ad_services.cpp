/*
 * Keeps one banner network and one video network per world and hands them out by reference. A slot
 * is filled on first use with a default test network, so callers never get a null. Use swaps both
 * slots, Reset swaps in fresh networks and clears the watched flag, and TickAll drives the pair.
 */
#include "platform/ad_services/ad_services.h"

#include <utility>

#include "platform/ad_services/test_network.h"
#include "platform/engine/world.h"

namespace ads {

std::string ToString(AdPosition position) {
    switch (position) {
        case AdPosition::Bottom:
            return "bottom";
        case AdPosition::Top:
            return "top";
    }
    // Reached only when the value matches no enumerator, for example one cast from an out-of-range
    // integer.
    return "unknown";
}

std::string ToString(AdSize size) {
    return std::to_string(size.width) + "x" + std::to_string(size.height);
}

std::string ToString(ShowResult result) {
    switch (result) {
        case ShowResult::Failed:
            return "failed";
        case ShowResult::Skipped:
            return "skipped";
        case ShowResult::Finished:
            return "finished";
    }
    return "unknown";
}

std::string ToString(InterstitialState state) {
    switch (state) {
        case InterstitialState::Empty:
            return "empty";
        case InterstitialState::Loading:
            return "loading";
        case InterstitialState::Loaded:
            return "loaded";
        case InterstitialState::Showing:
            return "showing";
    }
    return "unknown";
}

namespace {

struct Installed {
    std::unique_ptr<BannerNetwork> banner;
    std::unique_ptr<VideoNetwork> video;
    bool watched = false;
};

Installed& State() { return engine::World::Current().Get<Installed>(); }

}  // namespace

// The reference holds only until Use or Reset replaces this world's network, so fetch it again
// rather than store it.
BannerNetwork& Services::Banner() {
    auto& banner = State().banner;
    if (!banner) banner = std::make_unique<TestBannerNetwork>();
    return *banner;
}

VideoNetwork& Services::Video() {
    auto& video = State().video;
    if (!video) video = std::make_unique<TestVideoNetwork>();
    return *video;
}

void Services::Use(std::unique_ptr<BannerNetwork> banner, std::unique_ptr<VideoNetwork> video) {
    // Swap first, destroy after: a replaced network's destructor then never sees a half-set state.
    std::swap(State().banner, banner);
    std::swap(State().video, video);
    // Called for their side effect: a slot that was given null gets its test network here, before
    // the replaced networks are destroyed along with the parameters.
    Banner();
    Video();
}

void Services::Reset() {
    Use(nullptr, nullptr);
    State().watched = false;
}

void Services::SetWatched(bool watched) { State().watched = watched; }

bool Services::Watched() { return State().watched; }

void Services::TickAll(double realSeconds) {
    // Looked up one after the other: a callback of the first may replace the second.
    Banner().Tick(realSeconds);
    Video().Tick(realSeconds);
}

}  // namespace ads

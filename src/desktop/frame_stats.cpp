/*
 * Keeps the last 120 frame times in a ring, from which the mean, worst and rate are worked out on
 * demand. Drawing costs are running averages instead, and the counts are simply the latest given.
 * Add feeds all of it and Line formats it as text.
 */
#include "desktop/frame_stats.h"

#include <algorithm>
#include <cstdio>

namespace desktop {

void FrameStats::Add(double frameMs, double sceneMs, double uiMs, int objects, int drawCalls) {
    frames_[static_cast<std::size_t>(next_)] = frameMs;
    next_ = (next_ + 1) % kWindow;
    count_ = std::min(count_ + 1, kWindow);
    // The drawing costs are smoothed, so the overlay is readable.
    const double k = count_ == 1 ? 1.0 : 0.1;
    // The first frame sets the average outright; later ones move it a tenth of the way, so 2.0 ms
    // followed by 3.0 gives 2.1.
    sceneMs_ += (sceneMs - sceneMs_) * k;
    uiMs_ += (uiMs - uiMs_) * k;
    objects_ = objects;
    drawCalls_ = drawCalls;
}

double FrameStats::meanFrameMs() const {
    if (count_ == 0) return 0;
    double sum = 0;
    for (int i = 0; i < count_; ++i) sum += frames_[static_cast<std::size_t>(i)];
    return sum / count_;
}

double FrameStats::fps() const {
    const double mean = meanFrameMs();
    return mean > 0 ? 1000.0 / mean : 0;
}

double FrameStats::worstFrameMs() const {
    double worst = 0;
    for (int i = 0; i < count_; ++i) worst = std::max(worst, frames_[static_cast<std::size_t>(i)]);
    return worst;
}

std::string FrameStats::Line() const {
    char text[200];
    std::snprintf(text, sizeof text,
                  "%.1f fps   %.1f ms (worst %.1f)   scene %.2f ms   UI %.2f ms   %d objects   "
                  "%d draw calls",
                  fps(), meanFrameMs(), worstFrameMs(), sceneMs_, uiMs_, objects_, drawCalls_);
    return text;
}

}  // namespace desktop

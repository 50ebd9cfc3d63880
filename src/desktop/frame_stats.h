#pragma once
// The F3 overlay's figures: frames per second and frame times over the last second or so, and
// what the front end's own drawing cost (scene walk and submission, UI).
#include <array>
#include <string>

namespace desktop {

class FrameStats {
public:
    // One displayed frame: its whole real time and the CPU time of the scene and UI drawing, in
    // milliseconds, and the scene renderer's figures.
    void Add(double frameMs, double sceneMs, double uiMs, int objects, int drawCalls);

    double fps() const;  // frames per second over the window (0 before any frame)
    double meanFrameMs() const;
    double worstFrameMs() const;
    // One line for the overlay, e.g. "60.0 fps  16.7 ms (worst 18.0)  scene 1.20 ms  UI 0.30 ms
    // 240 objects  80 draw calls".
    std::string Line() const;

private:
    static constexpr int kWindow = 120;
    std::array<double, kWindow> frames_{};
    int count_ = 0, next_ = 0;
    double sceneMs_ = 0, uiMs_ = 0;
    int objects_ = 0, drawCalls_ = 0;
};

}  // namespace desktop

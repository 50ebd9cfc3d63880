#pragma once
// Cameras. Several may exist (the hunter's eyes, the scope, a kill cam); the game switches between
// them by showing and hiding their objects.
#include <vector>

#include "platform/engine/game_object.h"

namespace engine {

class Camera : public Component {
public:
    Camera();
    ~Camera() override;
    Camera(const Camera&) = delete;
    Camera& operator=(const Camera&) = delete;

    float fieldOfView = 60;  // vertical, degrees
    float nearClip = 0.3f;   // metres
    float farClip = 1000;
    // Among untagged cameras, the highest depth is the one that counts as main.
    int depth = 0;

    // Its object is active in hierarchy and the component is enabled.
    bool shown() const;

    // The first shown camera tagged "MainCamera", else the shown camera with the highest depth
    // (the first created on a tie), else nullptr.
    static Camera* main();
    // Every shown camera, in creation order.
    static std::vector<Camera*> allCameras();

private:
    // Every camera alive, in creation order, so lookups need not scan all components.
    static std::vector<Camera*>& all_();  // the current world's
};

}  // namespace engine

#pragma once
// Scenes: a build list of (index, name, builder). A load replaces every loaded scene except the
// objects kept across scene changes (DontDestroyOnLoad); it takes effect at the end of the frame.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct SceneEntry {
    int buildIndex;
    std::string name;
    std::function<void()> build;  // creates the scene's objects with GameObject::Create
};

struct Scene {
    int buildIndex = -1;
    std::string name;
    bool IsValid() const { return buildIndex >= 0; }
};

// A load in the background. The switch waits at 0.9 progress until allowSceneActivation is set.
class AsyncOperation {
public:
    bool allowSceneActivation = true;
    bool isDone() const { return done_; }
    float progress() const { return progress_; }
    int buildIndex() const { return index_; }

private:
    friend class SceneManager;
    friend class Engine;
    friend class EngineAccess;
    int index_ = -1;
    bool done_ = false;
    float progress_ = 0;
};

class SceneManager {
public:
    static void SetBuildList(std::vector<SceneEntry> scenes);
    static const std::vector<SceneEntry>& BuildList();
    // -1 when no scene of that name is in the build list.
    static int IndexOf(std::string_view name);

    // Switch at the end of this frame. An unknown index or name logs an error and does nothing.
    static void LoadScene(int buildIndex);
    static void LoadScene(std::string_view name);
    // Load in the background; switches at the end of the first frame on which it is ready and
    // allowed. Returns nullptr for an unknown scene.
    static std::shared_ptr<AsyncOperation> LoadSceneAsync(int buildIndex);
    static std::shared_ptr<AsyncOperation> LoadSceneAsync(std::string_view name);

    static Scene GetActiveScene();
    // True when a load has been asked for and not yet carried out.
    static bool LoadPending();
};

}  // namespace engine

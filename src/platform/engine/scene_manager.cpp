// The build list and scene loads: switching scenes at the end of a frame, at once or in the
// background.
#include "platform/engine/scene_manager.h"

#include "platform/engine/engine.h"
#include "platform/engine/engine_access.h"

namespace engine {

using detail::EngineState;
using detail::W;

namespace {

// Replaces the active scene with the one of this build index. The entry is looked up before
// anything is destroyed, so an unknown index leaves the world as it was.
void SwitchScene(int index) {
    EngineState& w = W();
    const SceneEntry* entry = nullptr;
    // No early exit: if two entries share an index, the last one is built.
    for (auto& e : w.buildList)
        if (e.buildIndex == index) entry = &e;
    if (!entry) return;

    // Everything but the kept objects goes, in creation order.
    std::vector<GameObject*> doomed;
    // Scene number 0 marks the objects that are kept. The list may hold nulls, and the doomed are
    // gathered first so that destroying them cannot disturb this loop.
    for (auto& o : w.objects)
        if (o && EngineAccess::Scene(o.get()) != 0) doomed.push_back(o.get());
    EngineAccess::DestroyObjects(doomed);
    detail::RunDestroys();
    EngineAccess::Compact();

    // Any switch ends all background loads, but only those for another scene are logged.
    for (auto& op : w.asyncLoads) {
        if (op->buildIndex() != index)
            Log::Debug("background load of scene " + std::to_string(op->buildIndex()) +
                       " dropped by a scene change");
    }
    w.asyncLoads.clear();

    // Set before the build, so code run by it already sees the new scene as active. Reloading the
    // same scene takes a new handle too.
    w.active = Scene{entry->buildIndex, entry->name};
    w.activeHandle = w.nextHandle++;
    Log::Debug("scene loaded: " + entry->name + " (" + std::to_string(index) + ")");
    auto build = entry->build;  // the build list may change while building
    ++w.buildDepth;
    if (build) build();
    --w.buildDepth;
    Engine::FlushAwake();
    // Objects that removed themselves while being created go before the scene's first frame.
    detail::RunDestroys();
    EngineAccess::Compact();
}

}  // namespace

// Makes at most one switch per call. A load requested by LoadScene() goes before the background
// ones.
void detail::RunSceneLoads() {
    EngineState& w = W();
    if (w.pendingLoad) {
        int index = *w.pendingLoad;
        w.pendingLoad.reset();
        // Background loads of the same scene are completed here, since this switch delivers what
        // they wait for and then clears the list.
        for (auto& op : w.asyncLoads)
            if (op->buildIndex() == index) {
                EngineAccess::SetProgress(*op, 1, true);
            }
        SwitchScene(index);
        return;
    }
    for (std::size_t i = 0; i < w.asyncLoads.size(); ++i) {
        // A shared copy, because the entry is erased and the list cleared while the operation is
        // still in use.
        auto op = w.asyncLoads[i];
        // A background load takes at least two calls: the first lifts it to 0.9, and a later one
        // switches if activation is allowed. One that is held back stays at 0.9 and does not block
        // those behind it.
        if (EngineAccess::Progress(*op) < 0.9f) {
            EngineAccess::SetProgress(*op, 0.9f, false);  // ready: the scene is built at the switch
            continue;
        }
        if (op->allowSceneActivation) {
            EngineAccess::SetProgress(*op, 1, true);
            w.asyncLoads.erase(w.asyncLoads.begin() + static_cast<std::ptrdiff_t>(i));
            SwitchScene(op->buildIndex());
            return;
        }
    }
}

void Engine::ApplySceneLoadNow() {
    detail::RunDestroys();
    EngineAccess::Compact();
    detail::RunSceneLoads();
}

// ---- SceneManager ----

void SceneManager::SetBuildList(std::vector<SceneEntry> scenes) {
    W().buildList = std::move(scenes);
}

const std::vector<SceneEntry>& SceneManager::BuildList() { return W().buildList; }

// Gives the entry's build index, not its position in the list; the first match wins.
int SceneManager::IndexOf(std::string_view name) {
    for (auto& e : W().buildList)
        if (e.name == name) return e.buildIndex;
    return -1;
}

namespace {
bool Known(int index) {
    for (auto& e : W().buildList)
        if (e.buildIndex == index) return true;
    return false;
}
}  // namespace

void SceneManager::LoadScene(int buildIndex) {
    if (!Known(buildIndex)) {
        Log::Error("load scene: no scene with build index " + std::to_string(buildIndex));
        return;
    }
    // Only noted here; the switch happens in RunSceneLoads(). A second request before then
    // replaces the first.
    W().pendingLoad = buildIndex;
}

void SceneManager::LoadScene(std::string_view name) {
    int index = IndexOf(name);
    if (index < 0) {
        Log::Error("load scene: no scene named \"" + std::string(name) + "\"");
        return;
    }
    LoadScene(index);
}

// Returns nullptr for an unknown scene, so callers must check before using the operation.
std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(int buildIndex) {
    if (!Known(buildIndex)) {
        Log::Error("load scene: no scene with build index " + std::to_string(buildIndex));
        return nullptr;
    }
    auto op = std::make_shared<AsyncOperation>();
    op->index_ = buildIndex;
    W().asyncLoads.push_back(op);
    return op;
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(std::string_view name) {
    int index = IndexOf(name);
    if (index < 0) {
        Log::Error("load scene: no scene named \"" + std::string(name) + "\"");
        return nullptr;
    }
    return LoadSceneAsync(index);
}

Scene SceneManager::GetActiveScene() { return W().active; }

// A background load held back by allowSceneActivation counts as pending too.
bool SceneManager::LoadPending() { return W().pendingLoad.has_value() || !W().asyncLoads.empty(); }

}  // namespace engine

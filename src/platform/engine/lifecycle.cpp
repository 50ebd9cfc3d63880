// The lives of objects and components: creation and first-frame steps, templates placed in the
// scene, objects kept across scenes, and the end of everything (Reset).
#include "platform/engine/application.h"
#include "platform/engine/audio.h"
#include "platform/engine/engine.h"
#include "platform/engine/engine_access.h"

namespace engine {

using detail::EngineState;
using detail::W;

void detail::AwakeComponent(Component* c) { EngineAccess::Awake(c); }

void detail::DestroyEveryObject() {
    EngineState& w = W();
    std::vector<GameObject*> all;
    for (auto& o : w.objects)
        if (o) all.push_back(o.get());
    EngineAccess::DestroyObjects(all);
    detail::RunDestroys();
    EngineAccess::Compact();
    // Objects made by destruction steps go without steps of their own.
    w.objects.clear();
}

void Engine::Reset() {
    detail::DestroyEveryObject();
    EngineState& w = W();
    w.components.clear();
    w.pendingAwake.clear();
    w.unstarted.clear();
    w.destroyObjects.clear();
    w.destroyComponents.clear();
    w.delayedDestroys = {};
    w.scaledWaits = {};
    w.realWaits = {};
    w.frameWaits.clear();
    w.delayedCalls = {};
    w.input.clear();
    w.pendingLoad.reset();
    w.asyncLoads.clear();
    w.active = Scene{};
    w.activeHandle = w.nextHandle++;
    w.buildDepth = 0;
    w.timeHolders.clear();
    World::Current().clock_ = {};
    Random::InitState(detail::RandomState::kDefaultSeed);
    Audio::Clear();
    Audio::SetMix(1, 1);
    Application::CancelQuit();
}

void Engine::FlushAwake() {
    EngineState& w = W();
    if (w.buildDepth > 0) return;  // the scene or template build flushes when it is complete
    while (!w.pendingAwake.empty()) {
        auto list = std::move(w.pendingAwake);
        w.pendingAwake.clear();
        for (auto& r : list) {
            Component* c = r.get();
            if (!c || !EngineAccess::IsStage(c, Component::Stage::Created)) continue;
            if (c->gameObject().activeInHierarchy())
                detail::AwakeComponent(c);
            else
                EngineAccess::SetDormant(c);
        }
    }
}

void DontDestroyOnLoad(GameObject* object) {
    if (!object || !object->alive()) return;
    GameObject* root = object;
    while (root->parent()) root = root->parent();
    EngineAccess::SetScene(root, 0);
}

GameObject* Instantiate(const Template& t, Vec3 position, Quat rotation, GameObject* parent) {
    if (!t.valid()) {
        Log::Error("instantiate: template \"" + t.name + "\" is empty");
        return nullptr;
    }
    EngineState& w = W();
    ++w.buildDepth;
    GameObject* root = t.build();
    --w.buildDepth;
    if (!root) {
        Log::Error("instantiate: template \"" + t.name + "\" built nothing");
        return nullptr;
    }
    if (parent) root->SetParent(parent, false);
    root->transform().SetPosition(position);
    root->transform().SetRotation(rotation);
    Engine::FlushAwake();
    return root;
}

GameObject* Instantiate(const Template& t, Vec3 position, Vec3 eulerDegrees, GameObject* parent) {
    return Instantiate(t, position, Quat::Euler(eulerDegrees), parent);
}

}  // namespace engine

#include "platform/engine/engine.h"

#include <algorithm>

#include "platform/engine/application.h"
#include "platform/engine/audio.h"
#include "platform/engine/engine_state.h"
#include "platform/engine/web_request.h"

namespace engine {

namespace detail {

const std::vector<Component*>& AllComponents() { return W().components; }

bool Findable(const Component* c) {
    return c && c->alive() && c->gameObject().activeInHierarchy() && !c->gameObject().destroying();
}

}  // namespace detail

using detail::EngineState;
using detail::W;

// Lets the engine's free functions reach GameObject and Component internals.
class EngineAccess {
public:
    static void CollectSubtree(GameObject* g, std::vector<GameObject*>& out) {
        out.push_back(g);
        for (GameObject* c : g->children_) CollectSubtree(c, out);
    }

    // Runs the destruction callbacks of every object in `list`, then frees them.
    static void DestroyObjects(const std::vector<GameObject*>& list) {
        EngineState& w = W();
        std::vector<Ref<GameObject>> refs(list.begin(), list.end());
        for (auto& r : refs)
            if (r) r->destroying_ = true;
        for (auto& r : refs) {
            if (!r) continue;
            for (std::size_t i = 0; i < r->components_.size(); ++i) {
                Component* c = r->components_[i].get();
                if (c->alive()) EndComponent(c);
            }
        }
        for (auto& r : refs) {
            GameObject* g = r.get();
            if (!g) continue;
            for (auto& c : g->components_) Unregister(c.get());
            if (g->parent_ && !g->parent_->destroying_) std::erase(g->parent_->children_, g);
            g->Kill();
        }
        for (GameObject* g : list) {
            // Every object of `list` is still owned by the object table here.
            w.objects[g->slot_].reset();
        }
        w.needsCompaction = true;
    }

    static void EndComponent(Component* c) {
        Ref<Component> keep(c);
        c->StopAllCoroutines();
        c->CancelInvoke();
        if (c->awoken()) {
            if (c->enabled && c->object_->activeInHierarchy()) c->OnDisable();
            if (keep) c->OnDestroy();
        }
        // Routines or calls started by the callbacks end too.
        c->StopAllCoroutines();
        c->CancelInvoke();
    }

    static void Unregister(Component* c) {
        EngineState& w = W();
        if (c->updateSlot_ < w.components.size() && w.components[c->updateSlot_] == c)
            w.components[c->updateSlot_] = nullptr;
        c->Kill();
        w.needsCompaction = true;
    }

    static void DestroyComponent(Component* c) {
        if (!c->alive()) return;
        EndComponent(c);
        Unregister(c);
        auto& comps = c->object_->components_;
        std::erase_if(comps, [c](const auto& p) { return p.get() == c; });
    }

    static void Compact() {
        EngineState& w = W();
        if (!w.needsCompaction) return;
        std::erase(w.objects, nullptr);
        for (std::size_t i = 0; i < w.objects.size(); ++i) w.objects[i]->slot_ = i;
        std::erase(w.components, nullptr);
        for (std::size_t i = 0; i < w.components.size(); ++i) w.components[i]->updateSlot_ = i;
        w.needsCompaction = false;
    }

    static void RunStarts() {
        EngineState& w = W();
        auto list = std::move(w.unstarted);
        w.unstarted.clear();
        std::vector<Ref<Component>> keep;
        for (auto& r : list) {
            Component* c = r.get();
            if (!c || c->stage_ != Component::Stage::Awake) continue;
            if (c->object_->destroyQueued_ || c->object_->destroying_) continue;  // never starts
            if (c->object_->activeInHierarchy() && c->enabled) {
                c->stage_ = Component::Stage::Started;
                c->Start();
            } else {
                keep.push_back(r);
            }
        }
        // Keep the ones still hidden or disabled, ahead of any added by the Start calls.
        keep.insert(keep.end(), w.unstarted.begin(), w.unstarted.end());
        w.unstarted = std::move(keep);
    }

    static void RunUpdates() {
        EngineState& w = W();
        // Components and their objects lie all over the heap. Asking for them a few components
        // ahead lets those memory fetches overlap instead of stalling each step in turn.
        constexpr std::size_t kAhead = 8;
        // Components added during the loop have not started, so they are skipped anyway.
        for (std::size_t i = 0; i < w.components.size(); ++i) {
            if (i + 2 * kAhead < w.components.size()) Prefetch(w.components[i + 2 * kAhead]);
            if (i + kAhead < w.components.size())
                if (const Component* next = w.components[i + kAhead])
                    Prefetch(&next->object_->activeInHierarchy_);
            Component* c = w.components[i];
            if (c && c->stage_ == Component::Stage::Started && c->enabled &&
                c->object_->activeInHierarchy_)
                c->Update();
        }
    }

    // Asks for the two cache lines from `at` on before they are read; a null pointer is fine.
    template <class T>
    static void Prefetch(const T* object) {
        if (!object) return;
        const char* at = reinterpret_cast<const char*>(object);
        __builtin_prefetch(at);
        __builtin_prefetch(at + 64);
    }

    static void SetScene(GameObject* g, int scene) {
        g->scene_ = scene;
        for (GameObject* c : g->children_) SetScene(c, scene);
    }

    static bool IsStage(Component* c, Component::Stage s) { return c->stage_ == s; }
    static void SetDormant(Component* c) { c->stage_ = Component::Stage::Dormant; }
    static void ForgetCall(detail::DelayedCall* call) {
        if (call->owner)
            std::erase_if(call->owner->invokes_, [call](const auto& p) { return p.get() == call; });
    }
    static int Scene(GameObject* g) { return g->scene_; }
    static void MarkQueued(GameObject* g) {
        g->destroyQueued_ = true;
        for (GameObject* c : g->children_) MarkQueued(c);
    }

    static void Awake(Component* c) {
        c->stage_ = Component::Stage::Awake;
        Ref<Component> keep(c);
        c->Awake();
        if (!keep) return;
        if (c->object_->activeInHierarchy() && c->enabled) c->OnEnable();
        if (keep) W().unstarted.push_back(keep);
    }
    static void SetProgress(AsyncOperation& op, float p, bool done) {
        op.progress_ = p;
        op.done_ = done;
    }
    static float Progress(const AsyncOperation& op) { return op.progress_; }
};

void detail::AwakeComponent(Component* c) { EngineAccess::Awake(c); }

namespace {

void ResumeRoutines() {
    EngineState& w = W();
    const double now = Time::time();
    const double real = Time::realtimeSinceStartup();
    const auto frame = Time::frameCount();
    constexpr double kEps = 1e-5;  // float frame steps add up with rounding

    auto drain = [frame](detail::MinHeap<detail::TimedWait>& heap, double clock) {
        std::vector<detail::TimedWait> notYet;
        while (!heap.empty() && heap.top().due <= clock + kEps) {
            detail::TimedWait entry = heap.top();
            heap.pop();
            if (entry.frame >= frame) {  // asked for this frame: wakes on a later one
                notYet.push_back(std::move(entry));
                continue;
            }
            if (auto slot = entry.slot.lock(); slot && slot->waitId == entry.waitId) slot->Resume();
        }
        for (auto& e : notYet) heap.push(std::move(e));
    };
    drain(w.scaledWaits, now);
    drain(w.realWaits, real);

    if (!w.frameWaits.empty()) {
        auto list = std::move(w.frameWaits);
        w.frameWaits.clear();
        std::vector<detail::FrameWait> still;
        for (auto& entry : list) {
            auto slot = entry.slot.lock();
            if (!slot || slot->cancelled || slot->waitId != entry.waitId) continue;
            if (entry.frame >= frame || (entry.condition && !entry.condition())) {
                still.push_back(std::move(entry));
                continue;
            }
            slot->Resume();
        }
        still.insert(still.end(), std::make_move_iterator(w.frameWaits.begin()),
                     std::make_move_iterator(w.frameWaits.end()));
        w.frameWaits = std::move(still);
    }
}

void RunDelayedCalls() {
    EngineState& w = W();
    std::vector<detail::TimedCall> notYet;
    while (!w.delayedCalls.empty() && w.delayedCalls.top().due <= Time::time() + 1e-5) {
        detail::TimedCall entry = w.delayedCalls.top();
        w.delayedCalls.pop();
        if (entry.call->cancelled) continue;
        if (entry.frame >= Time::frameCount()) {
            notYet.push_back(std::move(entry));
            continue;
        }
        EngineAccess::ForgetCall(entry.call.get());
        entry.call->cancelled = true;
        entry.call->fn();
    }
    for (auto& e : notYet) w.delayedCalls.push(std::move(e));

    while (!w.delayedDestroys.empty() && w.delayedDestroys.top().due <= Time::time() + 1e-5) {
        auto entry = w.delayedDestroys.top();
        w.delayedDestroys.pop();
        if (entry.object) {
            EngineAccess::MarkQueued(entry.object.get());
            w.destroyObjects.push_back(entry.object);
        }
    }
}

void RunDestroys() {
    EngineState& w = W();
    // Destruction callbacks may ask for more destruction; keep going until none is left.
    while (!w.destroyObjects.empty() || !w.destroyComponents.empty()) {
        auto comps = std::move(w.destroyComponents);
        w.destroyComponents.clear();
        for (auto& c : comps)
            if (c) EngineAccess::DestroyComponent(c.get());
        auto objs = std::move(w.destroyObjects);
        w.destroyObjects.clear();
        for (auto& r : objs) {
            if (!r) continue;
            std::vector<GameObject*> list;
            EngineAccess::CollectSubtree(r.get(), list);
            EngineAccess::DestroyObjects(list);
        }
    }
}

void SwitchScene(int index) {
    EngineState& w = W();
    const SceneEntry* entry = nullptr;
    for (auto& e : w.buildList)
        if (e.buildIndex == index) entry = &e;
    if (!entry) return;

    // Everything but the kept objects goes, in creation order.
    std::vector<GameObject*> doomed;
    for (auto& o : w.objects)
        if (o && EngineAccess::Scene(o.get()) != 0) doomed.push_back(o.get());
    EngineAccess::DestroyObjects(doomed);
    RunDestroys();
    EngineAccess::Compact();

    for (auto& op : w.asyncLoads) {
        if (op->buildIndex() != index)
            Log::Debug("background load of scene " + std::to_string(op->buildIndex()) +
                       " dropped by a scene change");
    }
    w.asyncLoads.clear();

    w.active = Scene{entry->buildIndex, entry->name};
    w.activeHandle = w.nextHandle++;
    Log::Debug("scene loaded: " + entry->name + " (" + std::to_string(index) + ")");
    auto build = entry->build;  // the build list may change while building
    ++w.buildDepth;
    if (build) build();
    --w.buildDepth;
    Engine::FlushAwake();
    // Objects that removed themselves while being created go before the scene's first frame.
    RunDestroys();
    EngineAccess::Compact();
}

void RunSceneLoads() {
    EngineState& w = W();
    if (w.pendingLoad) {
        int index = *w.pendingLoad;
        w.pendingLoad.reset();
        for (auto& op : w.asyncLoads)
            if (op->buildIndex() == index) {
                EngineAccess::SetProgress(*op, 1, true);
            }
        SwitchScene(index);
        return;
    }
    for (std::size_t i = 0; i < w.asyncLoads.size(); ++i) {
        auto op = w.asyncLoads[i];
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

}  // namespace

void Engine::Step(float realDt) {
    World& world = World::Current();
    EngineState& w = world.engine();
    detail::Clock& clock = world.clock_;
    if (realDt < 0) realDt = 0;
    // 0. Time: the scale in force for this whole frame.
    float scale = clock.timeScale < 0 || !w.timeHolders.empty() ? 0 : clock.timeScale;
    clock.unscaledDeltaTime = realDt;
    clock.deltaTime = realDt * scale;
    clock.time += clock.deltaTime;
    clock.realtimeSinceStartup += realDt;
    ++clock.frameCount;

    // 1. Input and UI events.
    auto input = std::move(w.input);
    w.input.clear();
    for (auto& e : input) e();

    // 2. Creation steps still due, then first-frame steps.
    FlushAwake();
    EngineAccess::RunStarts();

    // 3. Physics.
    if (w.physics) w.physics(Time::deltaTime());

    // 4. Per-frame steps.
    EngineAccess::RunUpdates();

    // 5. Routines, delayed calls, frame services.
    ResumeRoutines();
    RunDelayedCalls();
    WebRequest::PollAll();
    for (auto& [name, service] : w.services) service(realDt);

    // 6. End of frame.
    RunDestroys();
    EngineAccess::Compact();
    RunSceneLoads();
    // A copy: the hook may replace or remove itself.
    if (auto hook = w.frameEnd) hook();
}

void detail::DestroyEveryObject() {
    EngineState& w = W();
    std::vector<GameObject*> all;
    for (auto& o : w.objects)
        if (o) all.push_back(o.get());
    EngineAccess::DestroyObjects(all);
    RunDestroys();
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

void Engine::HoldGameTime(std::string_view holder, bool held) {
    auto& holders = W().timeHolders;
    const auto at = std::find(holders.begin(), holders.end(), holder);
    if (held && at == holders.end()) {
        holders.emplace_back(holder);
        Log::Debug("game time held: " + std::string(holder));
    } else if (!held && at != holders.end()) {
        holders.erase(at);
        Log::Debug("game time released: " + std::string(holder));
    }
}

bool Engine::GameTimeHeld() { return !W().timeHolders.empty(); }

void Engine::PostInput(std::function<void()> event) { W().input.push_back(std::move(event)); }

void Engine::SetFrameEndHook(std::function<void()> hook) { W().frameEnd = std::move(hook); }

void Engine::SetPhysicsStep(std::function<void(float)> step) { W().physics = std::move(step); }

void Engine::AddFrameService(std::string name, std::function<void(float)> service) {
    auto& s = W().services;
    std::erase_if(s, [&](const auto& p) { return p.first == name; });
    s.emplace_back(std::move(name), std::move(service));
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

void Engine::ApplySceneLoadNow() {
    RunDestroys();
    EngineAccess::Compact();
    RunSceneLoads();
}

std::vector<GameObject*> Engine::Objects() {
    std::vector<GameObject*> out;
    for (auto& o : W().objects)
        if (o && o->alive()) out.push_back(o.get());
    return out;
}

std::vector<GameObject*> Engine::Roots() {
    std::vector<GameObject*> out;
    for (auto& o : W().objects)
        if (o && o->alive() && !o->parent()) out.push_back(o.get());
    return out;
}

std::size_t Engine::ObjectCount() {
    std::size_t n = 0;
    for (auto& o : W().objects)
        if (o && o->alive()) ++n;
    return n;
}

std::size_t Engine::ComponentCount() {
    std::size_t n = 0;
    for (Component* c : W().components)
        if (c && c->alive()) ++n;
    return n;
}

std::size_t Engine::PendingRoutineWaits() {
    EngineState& w = W();
    return w.scaledWaits.size() + w.realWaits.size() + w.frameWaits.size();
}

std::size_t Engine::LiveRoutineWaits() {
    const EngineState& w = W();
    const auto live = [](const std::weak_ptr<detail::RoutineSlot>& slot, std::uint64_t waitId) {
        const auto s = slot.lock();
        return s && !s->cancelled && s->waitId == waitId;
    };
    std::size_t count = 0;
    for (auto heap : {w.scaledWaits, w.realWaits})
        for (; !heap.empty(); heap.pop()) count += live(heap.top().slot, heap.top().waitId);
    for (const detail::FrameWait& f : w.frameWaits) count += live(f.slot, f.waitId);
    return count;
}

// ---- free functions ----

void Destroy(GameObject* object, float delaySeconds) {
    if (!object || !object->alive()) return;
    EngineState& w = W();
    if (delaySeconds > 0)
        w.delayedDestroys.push({Time::time() + delaySeconds, ++w.seq, Ref<GameObject>(object)});
    else {
        EngineAccess::MarkQueued(object);
        w.destroyObjects.emplace_back(object);
    }
}

void Destroy(Component* component) {
    if (component && component->alive()) W().destroyComponents.emplace_back(component);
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

std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag) {
    std::vector<GameObject*> out;
    for (auto& o : W().objects)
        if (o && o->alive() && !o->destroying() && o->activeInHierarchy() && o->CompareTag(tag))
            out.push_back(o.get());
    return out;
}

GameObject* FindWithTag(std::string_view tag) {
    auto all = FindGameObjectsWithTag(tag);
    return all.empty() ? nullptr : all.front();
}

GameObject* FindObjectNamed(std::string_view name) {
    for (auto& o : W().objects)
        if (o && o->alive() && !o->destroying() && o->activeInHierarchy() && o->name == name)
            return o.get();
    return nullptr;
}

// ---- SceneManager ----

void SceneManager::SetBuildList(std::vector<SceneEntry> scenes) {
    W().buildList = std::move(scenes);
}

const std::vector<SceneEntry>& SceneManager::BuildList() { return W().buildList; }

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

bool SceneManager::LoadPending() { return W().pendingLoad.has_value() || !W().asyncLoads.empty(); }

}  // namespace engine

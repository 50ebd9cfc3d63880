#pragma once
// Internal to the engine's source files: EngineAccess reaches the internals of objects,
// components and background loads for the frame loop, the destroy queue and the scene switch,
// and the frame's phases that live in files of their own.
#include <vector>

#include "platform/engine/engine_state.h"

namespace engine {

// Lets the engine's free functions reach GameObject and Component internals.
class EngineAccess {
public:
    static void CollectSubtree(GameObject* g, std::vector<GameObject*>& out) {
        out.push_back(g);
        for (GameObject* c : g->children_) CollectSubtree(c, out);
    }

    // Runs the destruction callbacks of every object in `list`, then frees them.
    static void DestroyObjects(const std::vector<GameObject*>& list) {
        detail::EngineState& w = detail::W();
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
        detail::EngineState& w = detail::W();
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
        detail::EngineState& w = detail::W();
        if (!w.needsCompaction) return;
        std::erase(w.objects, nullptr);
        for (std::size_t i = 0; i < w.objects.size(); ++i) w.objects[i]->slot_ = i;
        std::erase(w.components, nullptr);
        for (std::size_t i = 0; i < w.components.size(); ++i) w.components[i]->updateSlot_ = i;
        w.needsCompaction = false;
    }

    static void RunStarts() {
        detail::EngineState& w = detail::W();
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
        detail::EngineState& w = detail::W();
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
        if (keep) detail::W().unstarted.push_back(keep);
    }
    static void SetProgress(AsyncOperation& op, float p, bool done) {
        op.progress_ = p;
        op.done_ = done;
    }
    static float Progress(const AsyncOperation& op) { return op.progress_; }
};

namespace detail {

// Phase 5: resume routines whose wait is over, then run the delayed calls that are due
// (scheduler.cpp), then queue the delayed destructions that are due (destroy_queue.cpp).
void ResumeRoutines();
void RunDelayedCalls();
void QueueDueDestroys();
// Phase 6: destroy what was asked (destroy_queue.cpp), then switch scenes when a load is due
// (scene_manager.cpp).
void RunDestroys();
void RunSceneLoads();

}  // namespace detail

}  // namespace engine

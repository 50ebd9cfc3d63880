/*
 * Keeps the scene tree and the lifetime steps of the components on it. World position, rotation
 * and scale are not stored: they are worked out by walking up the parents, and the setters turn a
 * world value back into a local one. Create and Attach enter objects and components in the shared
 * engine state. SetParent and SetActive both end in RefreshActive, which carries a change of
 * visibility down the subtree and calls the component callbacks. Each component lists its own
 * routines and delayed calls, so they can be stopped together.
 */
#include "platform/engine/game_object.h"

#include <algorithm>

#include "platform/engine/engine_state.h"
#include "platform/engine/log.h"

namespace engine {

// ---- Transform ----

Transform* Transform::parent() const {
    GameObject* p = owner_.parent();
    return p ? &p->transform() : nullptr;
}

Vec3 Transform::lossyScale() const {
    Transform* p = parent();
    return p ? Vec3::Scale(p->lossyScale(), localScale) : localScale;
}

Quat Transform::rotation() const {
    Transform* p = parent();
    return p ? p->rotation() * localRotation : localRotation;
}

void Transform::SetRotation(Quat world) {
    Transform* p = parent();
    localRotation = p ? p->rotation().inverse() * world : world;
}

// Scale, then rotate, then move. position() calls this on the parent, so the two recurse up the
// tree until a root returns its localPosition.
Vec3 Transform::TransformPoint(Vec3 local) const {
    return position() + rotation() * Vec3::Scale(lossyScale(), local);
}

Vec3 Transform::position() const {
    Transform* p = parent();
    return p ? p->TransformPoint(localPosition) : localPosition;
}

void Transform::SetPosition(Vec3 world) {
    Transform* p = parent();
    if (!p) {
        localPosition = world;
        return;
    }
    Vec3 s = p->lossyScale();
    Vec3 local = p->rotation().inverse() * (world - p->position());
    // Undoes the parent's scale; an axis scaled to 0 gives 0 instead of a division by zero. With
    // an unrotated parent at x = 10 and scale 2, world x = 14 becomes (14 - 10) / 2 = 2.
    auto div = [](float a, float b) { return b != 0 ? a / b : 0.0f; };
    localPosition = {div(local.x, s.x), div(local.y, s.y), div(local.z, s.z)};
}

void Transform::LookAt(Vec3 target) {
    Vec3 d = target - position();
    // A target at the object's own position gives no direction, so the rotation stays.
    if (d.sqrMagnitude() > 1e-12f) SetRotation(Quat::LookRotation(d));
}

std::size_t Transform::childCount() const { return owner_.childCount(); }

Transform* Transform::GetChild(std::size_t index) const {
    GameObject* c = owner_.GetChild(index);
    return c ? &c->transform() : nullptr;
}

// ---- GameObject ----

GameObject::GameObject(std::string n, int scene) : name(std::move(n)), scene_(scene) {}

GameObject::~GameObject() = default;

GameObject* GameObject::Create(std::string name, GameObject* parent) {
    detail::EngineState& w = detail::W();
    int scene = parent ? parent->scene_ : w.activeHandle;
    auto obj = std::unique_ptr<GameObject>(new GameObject(std::move(name), scene));
    GameObject* raw = obj.get();
    raw->slot_ = w.objects.size();
    w.objects.push_back(std::move(obj));
    if (parent) raw->SetParent(parent, false);
    return raw;
}

GameObject* GameObject::GetChild(std::size_t index) const {
    return index < children_.size() ? children_[index] : nullptr;
}

GameObject* GameObject::FindChild(std::string_view path) const {
    const GameObject* at = this;
    while (!path.empty()) {
        auto cut = path.find('/');
        // For "a/b" the first pass takes "a" and leaves "b"; the second finds no slash, takes "b"
        // and ends the loop. An empty path returns this object.
        std::string_view part = path.substr(0, cut);
        const GameObject* next = nullptr;
        for (auto* c : at->children_)
            if (c->name == part) {
                next = c;
                break;
            }
        if (!next) return nullptr;
        at = next;
        path = cut == std::string_view::npos ? std::string_view{} : path.substr(cut + 1);
    }
    return const_cast<GameObject*>(at);
}

std::string GameObject::Path() const { return parent_ ? parent_->Path() + "/" + name : name; }

void GameObject::SetParent(GameObject* parent, bool keepWorldPosition) {
    if (parent == parent_) return;
    for (GameObject* p = parent; p; p = p->parent_)
        if (p == this) return;  // would make a cycle
    // Read before relinking, since both values depend on the current parent.
    Vec3 worldPos = transform_.position();
    Quat worldRot = transform_.rotation();
    if (parent_) std::erase(parent_->children_, this);
    parent_ = parent;
    if (parent_) {
        parent_->children_.push_back(this);
        scene_ = parent_->scene_;
    }
    if (keepWorldPosition) {
        transform_.SetPosition(worldPos);
        transform_.SetRotation(worldRot);
    }
    RefreshActive(parent_ ? parent_->activeInHierarchy_ : true);
}

void GameObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    RefreshActive(parent_ ? parent_->activeInHierarchy_ : true);
}

void GameObject::RefreshActive(bool parentActive) {
    bool now = activeSelf_ && parentActive;
    if (now == activeInHierarchy_) return;
    activeInHierarchy_ = now;
    // The flag is kept right, but an object being destroyed gets no callbacks from here.
    if (destroying_) return;
    // Components of this object first, then the subtree, so a parent's OnEnable sees its own state.
    for (std::size_t i = 0; i < components_.size(); ++i) {
        Component* c = components_[i].get();
        if (!c->alive()) continue;
        if (now) {
            // Dormant components still need their creation step. Those in stage Created match
            // neither branch and get no callback here.
            if (c->stage_ == Component::Stage::Dormant)
                detail::AwakeComponent(c);
            else if (c->awoken() && c->enabled)
                c->OnEnable();
        } else if (c->awoken()) {
            c->StopAllCoroutines();
            if (c->enabled) c->OnDisable();
        }
        // The nested call has already handled the new state, so going on would send outdated
        // callbacks.
        if (activeInHierarchy_ != now) return;  // a callback flipped us again
    }
    // A copy, because callbacks may add, remove or reparent children during the loop.
    auto kids = children_;
    for (GameObject* ch : kids) ch->RefreshActive(activeInHierarchy_);
}

void GameObject::Attach(std::unique_ptr<Component> c) {
    detail::EngineState& w = detail::W();
    c->object_ = this;
    c->updateSlot_ = w.components.size();
    w.components.push_back(c.get());
    // Awake is only queued here, so the caller of AddComponent can fill in settings first.
    w.pendingAwake.emplace_back(c.get());
    components_.push_back(std::move(c));
}

// ---- Component ----

Component::~Component() = default;

void Component::StartCoroutine(Routine routine) {
    auto slot = routine.Release();
    if (!slot) return;
    if (slot->cancelled || !slot->handle || slot->handle.done()) {
        slot->Cancel();
        return;
    }
    if (!alive() || !object_->activeInHierarchy()) {
        // A hidden or destroyed object runs no routines.
        Log::Error("routine not started: " + object_->Path() + " is hidden or destroyed");
        slot->Cancel();
        return;
    }
    slot->owner = this;
    routines_.push_back(std::move(slot));
}

void Component::StopAllCoroutines() {
    // Moved out first, so the loop does not depend on routines_ while Cancel runs.
    auto list = std::move(routines_);
    routines_.clear();
    for (auto& s : list) {
        s->owner = nullptr;
        s->Cancel();
    }
}

std::size_t Component::runningRoutines() const { return routines_.size(); }

void Component::DropRoutine(detail::RoutineSlot* slot) {
    std::erase_if(routines_, [slot](const auto& s) { return s.get() == slot; });
}

void Component::Invoke(std::string name, std::function<void()> fn, float seconds) {
    detail::EngineState& w = detail::W();
    auto call = std::make_shared<detail::DelayedCall>();
    call->name = std::move(name);
    call->fn = std::move(fn);
    call->owner = this;
    invokes_.push_back(call);
    // `seq` breaks ties: two calls made at time 10 with 0.5 seconds are both due at 10.5, and the
    // one asked for first comes out first.
    w.delayedCalls.push({Time::time() + seconds, ++w.seq, Time::frameCount(), std::move(call)});
}

void Component::CancelInvoke() {
    // The heap of delayed calls cannot drop an entry from its middle, so the shared record is
    // marked and its heap entry stays behind.
    for (auto& c : invokes_) c->cancelled = true;
    invokes_.clear();
}

void Component::CancelInvoke(std::string_view name) {
    for (auto& c : invokes_)
        if (c->name == name) c->cancelled = true;
    std::erase_if(invokes_, [](const auto& c) { return c->cancelled; });
}

bool Component::IsInvoking(std::string_view name) const {
    return std::any_of(invokes_.begin(), invokes_.end(),
                       [name](const auto& c) { return c->name == name; });
}

}  // namespace engine

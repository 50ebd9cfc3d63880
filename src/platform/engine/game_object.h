#pragma once
// Scene objects and their components.
//
// A GameObject has a name, a tag, an active flag, a parent and children, a transform and the
// components it owns. Hiding an object hides its whole subtree; a component's object counts as
// shown only when it and all its parents are active ("active in hierarchy").
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/math.h"
#include "platform/engine/ref.h"
#include "platform/engine/routine.h"

namespace engine {

class GameObject;
class Component;
class Collider;
struct Collision;
namespace detail {
struct DelayedCall;
}

// Position, rotation and scale relative to the parent object.
class Transform {
public:
    explicit Transform(GameObject& owner) : owner_(owner) {}

    Vec3 localPosition;
    Quat localRotation;
    Vec3 localScale = Vec3::one();

    GameObject& gameObject() const { return owner_; }
    Transform* parent() const;

    Vec3 position() const;
    void SetPosition(Vec3 world);
    Quat rotation() const;
    void SetRotation(Quat world);
    Vec3 eulerAngles() const { return rotation().eulerAngles(); }
    void SetEulerAngles(Vec3 degrees) { SetRotation(Quat::Euler(degrees)); }
    Vec3 localEulerAngles() const { return localRotation.eulerAngles(); }
    void SetLocalEulerAngles(Vec3 degrees) { localRotation = Quat::Euler(degrees); }
    Vec3 lossyScale() const;

    Vec3 forward() const { return rotation() * Vec3::forward(); }
    Vec3 right() const { return rotation() * Vec3::right(); }
    Vec3 up() const { return rotation() * Vec3::up(); }
    // Turns the object so that its forward axis points at `target` (yaw and pitch).
    void LookAt(Vec3 target);
    void Translate(Vec3 worldDelta) { SetPosition(position() + worldDelta); }
    // Maps a point from this object's local space to the world.
    Vec3 TransformPoint(Vec3 local) const;

    std::size_t childCount() const;
    Transform* GetChild(std::size_t index) const;

private:
    GameObject& owner_;
};

class GameObject : public Object {
public:
    // Creates an object in the scene being built (or the active scene), under `parent` if given.
    static GameObject* Create(std::string name, GameObject* parent = nullptr);
    ~GameObject() override;

    std::string name;
    std::string tag = "Untagged";

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    // Shows or hides the object and its subtree. Showing a never-shown subtree runs the creation
    // step of its components; hiding stops their routines.
    void SetActive(bool active);
    bool CompareTag(std::string_view t) const { return tag == t; }

    GameObject* parent() const { return parent_; }
    void SetParent(GameObject* parent, bool keepWorldPosition = true);
    std::size_t childCount() const { return children_.size(); }
    GameObject* GetChild(std::size_t index) const;
    const std::vector<GameObject*>& children() const { return children_; }
    // The first child (recursively, by `a/b/c` path) with that name, shown or hidden.
    GameObject* FindChild(std::string_view path) const;
    // "Root/Child/Leaf".
    std::string Path() const;
    // Which loaded scene owns this object; 0 for objects kept across scene changes.
    int sceneHandle() const { return scene_; }
    bool destroying() const { return destroying_; }
    // Its place in the engine's list of objects, which keeps creation order (roots are listed
    // in it); it changes as destroyed objects leave the list, the order stays.
    std::size_t listIndex() const { return slot_; }
    // True once Destroy was asked for (it happens at the end of the frame).
    bool destroyQueued() const { return destroyQueued_; }

    template <class T, class... Args>
    T* AddComponent(Args&&... args) {
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = c.get();
        Attach(std::move(c));
        return raw;
    }
    template <class T>
    T* GetComponent() const {
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && t->alive()) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && t->alive()) out.push_back(t);
        return out;
    }
    // Depth first, this object included; hidden objects only when asked.
    template <class T>
    T* GetComponentInChildren(bool includeHidden = false) const {
        if (!includeHidden && !activeInHierarchy_) return nullptr;
        if (auto* t = GetComponent<T>()) return t;
        for (auto* ch : children_)
            if (auto* t = ch->GetComponentInChildren<T>(includeHidden)) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeHidden = false) const {
        std::vector<T*> out;
        CollectInChildren(out, includeHidden);
        return out;
    }
    template <class T>
    T* GetComponentInParent() const {
        for (const GameObject* g = this; g; g = g->parent_)
            if (auto* t = g->GetComponent<T>()) return t;
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

private:
    friend class Engine;
    friend class EngineAccess;
    GameObject(std::string n, int scene);
    void Attach(std::unique_ptr<Component> c);
    void RefreshActive(bool parentActive);
    template <class T>
    void CollectInChildren(std::vector<T*>& out, bool includeHidden) const {
        if (!includeHidden && !activeInHierarchy_) return;
        for (auto* t : GetComponents<T>()) out.push_back(t);
        for (auto* ch : children_) ch->CollectInChildren(out, includeHidden);
    }

    Transform transform_{*this};
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    bool destroying_ = false;
    bool destroyQueued_ = false;
    int scene_ = 0;
    std::size_t slot_ = 0;  // index in the engine's object list
    GameObject* parent_ = nullptr;
    std::vector<GameObject*> children_;
    std::vector<std::unique_ptr<Component>> components_;
};

// The base of every behaviour. Override the steps you need; the engine calls them.
class Component : public Object {
public:
    ~Component() override;

    // Creation step: when the scene or template that holds it is built, or when its object is
    // first shown. Settings are already in place.
    virtual void Awake() {}
    // First-frame step: at the start of the first frame on which the object is shown.
    virtual void Start() {}
    // Per-frame step, while shown and enabled.
    virtual void Update() {}
    virtual void OnEnable() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    // A collider of this object (a trigger) was left by `other`, or `other` left this trigger.
    virtual void OnTriggerExit(Collider& /*other*/) {}
    virtual void OnTriggerEnter(Collider& /*other*/) {}
    virtual void OnCollisionEnter(const Collision& /*contact*/) {}

    // A disabled component gets no per-frame step; its routines and delayed calls go on.
    bool enabled = true;

    GameObject& gameObject() const { return *object_; }
    Transform& transform() const { return object_->transform(); }
    bool CompareTag(std::string_view t) const { return object_->CompareTag(t); }
    template <class T>
    T* GetComponent() const {
        return object_->GetComponent<T>();
    }

    // Starts a routine of this component; it has already run to its first wait.
    void StartCoroutine(Routine routine);
    // Ends every routine of this component. Delayed calls are not affected.
    void StopAllCoroutines();
    std::size_t runningRoutines() const;

    // Calls `fn` after `seconds` of scaled game time, unless this component is destroyed first
    // or CancelInvoke is called. `name` identifies the call for CancelInvoke / IsInvoking.
    void Invoke(std::string name, std::function<void()> fn, float seconds);
    template <class T>
    void Invoke(void (T::*method)(), float seconds, std::string name = "") {
        T* self = static_cast<T*>(this);
        Invoke(
            std::move(name), [self, method] { (self->*method)(); }, seconds);
    }
    void CancelInvoke();
    void CancelInvoke(std::string_view name);
    bool IsInvoking(std::string_view name) const;

    bool awoken() const { return stage_ >= Stage::Awake; }
    bool started() const { return stage_ == Stage::Started; }

private:
    friend class GameObject;
    friend class Engine;
    friend class EngineAccess;
    friend struct detail::RoutineSlot;
    enum class Stage { Created, Dormant, Awake, Started };
    void DropRoutine(detail::RoutineSlot* slot);

    GameObject* object_ = nullptr;
    Stage stage_ = Stage::Created;
    std::size_t updateSlot_ = 0;
    std::vector<std::shared_ptr<detail::RoutineSlot>> routines_;
    std::vector<std::shared_ptr<detail::DelayedCall>> invokes_;  // pending delayed calls
};

}  // namespace engine

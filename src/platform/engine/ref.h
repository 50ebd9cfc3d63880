#pragma once
// Weak references to engine objects. A Ref reads as empty once its target is destroyed, the
// engine's equivalent of "a destroyed object compares equal to null".
#include <memory>

namespace engine {

// Shared between an object and every Ref to it; cleared when the object is destroyed.
struct LifeToken {
    bool alive = true;
};

// Base of everything the engine owns and hands out references to.
class Object {
public:
    Object() = default;
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object() = default;

    // False from the moment the engine destroys the object.
    bool alive() const { return life_->alive; }
    const std::shared_ptr<LifeToken>& life() const { return life_; }

protected:
    void Kill() { life_->alive = false; }

private:
    std::shared_ptr<LifeToken> life_ = std::make_shared<LifeToken>();
};

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) : target_(target), life_(target ? target->life() : nullptr) {}
    template <class U>
    Ref(const Ref<U>& other) : target_(other.get()), life_(other.get() ? other.life_ : nullptr) {}

    // The target, or nullptr when it was never set or has been destroyed.
    T* get() const { return life_ && life_->alive ? target_ : nullptr; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const Ref& o) const { return get() == o.get(); }
    bool operator==(const T* p) const { return get() == p; }
    void reset() {
        target_ = nullptr;
        life_.reset();
    }

private:
    template <class U>
    friend class Ref;
    T* target_ = nullptr;
    std::shared_ptr<LifeToken> life_;
};

}  // namespace engine

// Base of everything the scene owns, and generation-checked handles to it.
#pragma once

#include <cstdint>
#include <type_traits>
#include <vector>

namespace magnetar {

/// Anything a `Ref<T>` can point to. Each live object holds one slot of the process-wide registry;
/// when the object is deleted the slot's generation moves on, so old handles read as empty.
class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    uint32_t Slot() const { return slot_; }
    uint32_t Generation() const { return generation_; }

private:
    uint32_t slot_ = 0;
    uint32_t generation_ = 0;
};

/// The untyped part of a handle: slot 0 means none.
struct RefBase {
    uint32_t slot = 0;
    uint32_t generation = 0;

    Object* GetObject() const;
    void Set(const Object* o) {
        slot = o ? o->Slot() : 0;
        generation = o ? o->Generation() : 0;
    }
    friend bool operator==(const RefBase&, const RefBase&) = default;
};

/// A handle that reads as empty once its object has been destroyed. Hold these across frames;
/// raw pointers only for the length of one call.
template <class T>
class Ref : public RefBase {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p) { Set(p); }
    template <class U, class = std::enable_if_t<std::is_base_of_v<T, U>>>
    Ref(const Ref<U>& other) : RefBase(other) {}

    T* Get() const { return static_cast<T*>(GetObject()); }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return GetObject() != nullptr; }
    bool operator==(std::nullptr_t) const { return GetObject() == nullptr; }
    bool operator==(const T* p) const { return Get() == p; }
    friend bool operator==(const Ref& a, const Ref& b) { return a.Get() == b.Get(); }
    Ref& operator=(T* p) {
        Set(p);
        return *this;
    }
};

/// Number of live objects, for leak checks in tests.
std::size_t LiveObjectCount();

}  // namespace magnetar

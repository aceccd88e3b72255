// Component types by name: their hooks, factory and fields, registered once per type.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/core/component.hpp"
#include "platform/data/fields.hpp"

/// Put inside each component class: names the type for data files and the type registry.
#define MAGNETAR_COMPONENT(T) \
public:                       \
    static constexpr const char* TypeName() { return #T; }

namespace magnetar {

struct TypeInfo {
    std::string name;
    uint32_t hooks = 0;
    std::unique_ptr<Component> (*create)() = nullptr;
    std::vector<FieldInfo> fields;
    /// Checks run after a component of this type was loaded (bad radius, missing part...).
    void (*validate)(const Component&, LoadContext&) = nullptr;
};

/// Looks a registered type up by its data name; nullptr when unknown.
const TypeInfo* FindType(std::string_view name);
void AddTypeToIndex(const TypeInfo& type);

template <class T>
concept HasValidate = requires(const T& t, LoadContext& c) { t.Validate(c); };

namespace detail {
template <class T>
uint32_t HookMask() {
    uint32_t m = 0;
    // A hook counts as overridden when the class (or a base between it and Component) redeclares it.
    if (!std::is_same_v<decltype(&T::Awake), void (Component::*)()>) m |= kHookAwake;
    if (!std::is_same_v<decltype(&T::OnEnable), void (Component::*)()>) m |= kHookOnEnable;
    if (!std::is_same_v<decltype(&T::Start), void (Component::*)()>) m |= kHookStart;
    if (!std::is_same_v<decltype(&T::Update), void (Component::*)()>) m |= kHookUpdate;
    if (!std::is_same_v<decltype(&T::LateUpdate), void (Component::*)()>) m |= kHookLateUpdate;
    if (!std::is_same_v<decltype(&T::FixedUpdate), void (Component::*)()>) m |= kHookFixedUpdate;
    if (!std::is_same_v<decltype(&T::OnTriggerEnter), void (Component::*)(Collider&)>) m |= kHookOnTriggerEnter;
    if (!std::is_same_v<decltype(&T::OnDisable), void (Component::*)()>) m |= kHookOnDisable;
    if (!std::is_same_v<decltype(&T::OnDestroy), void (Component::*)()>) m |= kHookOnDestroy;
    return m;
}
}  // namespace detail

/// The type record of T, made on first use; data files find it by name once it has been used
/// or registered (call Register<T>() from a module's registration function).
template <class T>
const TypeInfo& TypeOf() {
    static_assert(std::is_base_of_v<Component, T>, "only components have type records");
    static const TypeInfo& info = [] () -> const TypeInfo& {
        static TypeInfo t;
        t.name = T::TypeName();
        t.hooks = detail::HookMask<T>();
        t.create = [] () -> std::unique_ptr<Component> { return std::make_unique<T>(); };
        if constexpr (HasFields<T>) {
            FieldTable<T> table(t.fields);
            T::Fields(table);
        }
        if constexpr (HasValidate<T>)
            t.validate = [](const Component& c, LoadContext& ctx) { static_cast<const T&>(c).Validate(ctx); };
        AddTypeToIndex(t);
        return t;
    }();
    return info;
}

template <class... T>
void Register() {
    (TypeOf<T>(), ...);
}

}  // namespace magnetar

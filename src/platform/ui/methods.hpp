// Component methods callable by name, so scene files can bind buttons to game code.
#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

#include "platform/core/component.hpp"

namespace magnetar {

namespace detail {
struct MethodEntry {
    bool (*accepts)(const Component&);
    std::size_t arity;
    bool integerArgs[8];
    std::function<void(Component&, std::span<const double>)> call;
};
void AddMethod(std::string name, MethodEntry entry);

template <class A>
constexpr bool kBindableArg = std::is_arithmetic_v<std::remove_cvref_t<A>>;
}  // namespace detail

/// Makes `T::fn` callable by `name` from data (button clicks). Arguments may be numbers or bools;
/// the binding supplies them. Registering the same name on another type adds an overload by type,
/// and a derived type finds the methods of its bases.
///     RegisterMethod<HomePanel>("Play", &HomePanel::Play);
///     RegisterMethod<ChestPanel>("ChooseChest", &ChestPanel::ChooseChest);   // void ChooseChest(int)
template <class T, class... A>
void RegisterMethod(std::string name, void (T::*fn)(A...)) {
    static_assert(std::is_base_of_v<Component, T>, "methods are registered on component types");
    static_assert((detail::kBindableArg<A> && ...), "bound methods take numbers or bools only");
    static_assert(sizeof...(A) <= 8, "at most eight arguments");
    detail::MethodEntry e{};
    e.accepts = [](const Component& c) { return dynamic_cast<const T*>(&c) != nullptr; };
    e.arity = sizeof...(A);
    std::size_t i = 0;
    ((e.integerArgs[i++] = std::is_integral_v<std::remove_cvref_t<A>> && !std::is_same_v<std::remove_cvref_t<A>, bool>), ...);
    e.call = [fn](Component& c, std::span<const double> args) {
        auto& self = static_cast<T&>(c);
        [&]<std::size_t... I>(std::index_sequence<I...>) {
            (self.*fn)(static_cast<std::remove_cvref_t<A>>(args[I])...);
        }(std::index_sequence_for<A...>{});
    };
    detail::AddMethod(std::move(name), std::move(e));
}

/// Why a call by name cannot be made, or empty when it can: no such method on this component's
/// type, the wrong number of arguments, or a fraction given for an integer.
std::string CheckMethodCall(const Component& target, std::string_view name, std::span<const double> args);
/// Calls the method; false (and nothing called) when CheckMethodCall finds a problem.
bool InvokeMethod(Component& target, std::string_view name, std::span<const double> args);
/// Whether `name` is registered on this component's type (or a base).
bool HasMethod(const Component& target, std::string_view name);

}  // namespace magnetar

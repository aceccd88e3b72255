/*
 * Looks up component methods by name and calls them with numbers. AddMethod files entries in one
 * shared table; CheckMethodCall finds the entry that accepts the target and judges the arguments;
 * InvokeMethod runs that same check before it calls, so a call that fails it has no effect.
 */
#include "platform/ui/methods.hpp"

#include <cmath>
#include <map>
#include <vector>

#include "platform/data/type_registry.hpp"

namespace magnetar {
namespace {

std::map<std::string, std::vector<detail::MethodEntry>, std::less<>>& Table() {
    // Built on first use, so registrations made during static initialisation find it ready.
    static std::map<std::string, std::vector<detail::MethodEntry>, std::less<>> table;
    return table;
}

const detail::MethodEntry* Find(const Component& target, std::string_view name) {
    auto it = Table().find(name);
    if (it == Table().end()) return nullptr;
    // Later registrations first, so a derived type's own method wins over its base's.
    for (auto e = it->second.rbegin(); e != it->second.rend(); ++e)
        if (e->accepts(target)) return &*e;
    return nullptr;
}

}  // namespace

// Appends without replacing; for a derived type's method to win, it must be registered after its
// base's.
void detail::AddMethod(std::string name, MethodEntry entry) { Table()[std::move(name)].push_back(std::move(entry)); }

bool HasMethod(const Component& target, std::string_view name) { return Find(target, name) != nullptr; }

std::string CheckMethodCall(const Component& target, std::string_view name, std::span<const double> args) {
    const detail::MethodEntry* e = Find(target, name);
    if (!e) return "a method \"" + std::string(name) + "\" registered on " + target.type().name;
    if (args.size() != e->arity)
        return std::to_string(e->arity) + " argument(s) for " + target.type().name + "." + std::string(name) + ", not " +
               std::to_string(args.size());
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (!std::isfinite(args[i])) return "finite numbers as arguments";
        // 2.5 fails the floor test; the 2.0e9 limit keeps values within a 32-bit int, whose
        // maximum is 2147483647.
        if (e->integerArgs[i] && (std::floor(args[i]) != args[i] || std::abs(args[i]) > 2.0e9))
            return "an integer for argument " + std::to_string(i + 1) + " of " + target.type().name + "." + std::string(name);
    }
    return {};
}

bool InvokeMethod(Component& target, std::string_view name, std::span<const double> args) {
    if (!CheckMethodCall(target, name, args).empty()) return false;
    // Find cannot return null here, since the check above has already found an entry.
    Find(target, name)->call(target, args);
    return true;
}

}  // namespace magnetar

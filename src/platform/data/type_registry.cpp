// Index of component types by data name.
#include "platform/data/type_registry.hpp"

#include <map>

namespace magnetar {
namespace {
std::map<std::string, const TypeInfo*, std::less<>>& index() {
    static std::map<std::string, const TypeInfo*, std::less<>> m;
    return m;
}
}  // namespace

const TypeInfo* FindType(std::string_view name) {
    auto it = index().find(name);
    return it == index().end() ? nullptr : it->second;
}

void AddTypeToIndex(const TypeInfo& type) { index()[type.name] = &type; }

}  // namespace magnetar

// Field tables: one registration per component type drives JSON loading, cloning and reference remapping.
#pragma once

#include <algorithm>
#include <array>
#include <functional>
#include <limits>
#include <memory>
#include <nlohmann/json.hpp>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "platform/core/component.hpp"
#include "platform/core/math.hpp"
#include "platform/core/object.hpp"

namespace magnetar {

using Json = nlohmann::json;
class GameObject;

/// Bad data: the message names the file, the JSON location and what was expected.
struct DataError {
    std::string message;
};

/// Reading one file: where we are in it, and the references to resolve once every object exists.
class Resources;

// State of one walk through one document: Push and Pop must pair up around each nested value so
// that Where() matches the value being read, while AddRef collects references for a pass after the
// walk. BuildObjects makes a fresh one per document, so a template loaded in the middle of another
// file keeps its own path and pending list.
class LoadContext {
public:
    explicit LoadContext(std::string file, Resources* resources = nullptr)
        : file_(std::move(file)), resources_(resources) {}
    using Resolver = Object* (*)(GameObject* target, std::string_view componentType);
    // The ref pointer aims straight into the component that holds the field, so that storage must
    // stay at the same address until Builder::ResolveRefs has written through it.
    struct PendingRef {
        RefBase* ref;
        std::string path;
        std::string where;
        Resolver resolve;
        const char* expected;
    };

    // Does not return, so callers carry on without an else branch, as if the value were valid from
    // there on.
    [[noreturn]] void Fail(std::string_view expectation) const;
    std::string Where() const;
    void Push(std::string_view key) { path_.emplace_back(key); }
    void Push(size_t index) { path_.push_back(std::to_string(index)); }
    void Pop() { path_.pop_back(); }
    // Where() is taken now because the path will have been popped by the time the reference is
    // resolved.
    void AddRef(RefBase* ref, std::string path, Resolver resolve, const char* expected) {
        pending_.push_back({ref, std::move(path), Where(), resolve, expected});
    }
    std::vector<PendingRef>& pending() { return pending_; }
    const std::string& file() const { return file_; }
    Resources* resources() const { return resources_; }
    /// Replaces the current location, for checks made after the walk (reference resolution, validation).
    void SetWhere(std::string where) {
        // One-way switch: the walk's path is dropped and nothing sets absolute_ back to false, so
        // this belongs after the last Push and Pop of the walk.
        path_.clear();
        path_.push_back(std::move(where));
        absolute_ = true;
    }

private:
    std::string file_;
    Resources* resources_;
    bool absolute_ = false;
    std::vector<std::string> path_;
    std::vector<PendingRef> pending_;
};

/// Clone bookkeeping: references into the cloned tree are redirected to the copies.
/// A flat sorted table: a clone of a few dozen objects must not allocate per entry.
struct CloneContext {
    std::vector<std::pair<const Object*, Object*>> map;
    void Add(const Object* from, Object* to) { map.emplace_back(from, to); }
    // Has to run after the last Add and before the first Remap, whose binary search relies on the
    // order by source pointer.
    void Seal() { std::sort(map.begin(), map.end()); }
    void Remap(RefBase& ref) const {
        const Object* o = ref.GetObject();
        if (!o) return;
        auto it = std::lower_bound(map.begin(), map.end(), o, [](const auto& e, const Object* k) { return e.first < k; });
        // A target without an entry lies outside the cloned tree and keeps pointing at the
        // original object, so a copy shares its outside references with its source.
        if (it != map.end() && it->first == o) ref.Set(it->second);
    }
};

template <class T>
class FieldTable;

// True only if T::Fields accepts a FieldTable of exactly T. A derived type that merely inherits a
// Fields written for its base's table does not match, and so has to declare its own and list the
// inherited fields there.
template <class T>
concept HasFields = requires(FieldTable<T>& t) { T::Fields(t); };

/// Optional names for an enum in data: specialise with `static constexpr std::array names{...}`.
template <class E>
struct EnumNames;

// The primary EnumNames is declared but not defined, so an enum without a specialisation simply
// fails this test. A specialisation must be visible before the first Codec use of its enum.
template <class E>
concept NamedEnum = requires { EnumNames<E>::names; };

// Declared ahead of its definition because the lambdas in FieldTable::add already name it.
template <class M>
struct Codec;

namespace detail {
template <class T>
struct IsRef : std::false_type {};
template <class T>
struct IsRef<Ref<T>> : std::true_type {
    using Target = T;
};
template <class T>
struct IsVector : std::false_type {};
template <class T>
struct IsVector<std::vector<T>> : std::true_type {
    using Element = T;
};
Object* ResolveGameObject(GameObject* go, std::string_view);
Object* ResolveTransform(GameObject* go, std::string_view);
Object* FindComponent(GameObject* go, std::string_view typeName, bool (*accepts)(const Component*));
// Passed to FindComponent as a plain function pointer, which lets that non-template function test
// for T. The dynamic_cast also accepts types derived from T.
template <class T>
bool IsA(const Component* c) {
    return dynamic_cast<const T*>(c) != nullptr;
}
// Its address is stored in PendingRef, which is how the target type of a Ref survives until the
// references are resolved. GameObject and Transform targets have their own lookups; other types
// are searched for among the object's components.
template <class T>
Object* Resolve(GameObject* go, std::string_view componentType) {
    if constexpr (std::is_same_v<T, GameObject>)
        return ResolveGameObject(go, componentType);
    else if constexpr (std::is_same_v<T, Transform>)
        return ResolveTransform(go, componentType);
    else
        return FindComponent(go, componentType, &IsA<T>);
}
void LoadNumber(float& v, const Json& j, LoadContext& c);
void LoadNumber(double& v, const Json& j, LoadContext& c);
void LoadInt(long long& v, const Json& j, LoadContext& c);
void LoadVec(float* out, int n, const Json& j, LoadContext& c);
void LoadColor(Color& v, const Json& j, LoadContext& c);
void LoadString(std::string& v, const Json& j, LoadContext& c);
void LoadBool(bool& v, const Json& j, LoadContext& c);
int LoadEnumName(const Json& j, LoadContext& c, std::span<const char* const> names);
}  // namespace detail

/// Type-erased field of some owner type (a component or a plain struct).
struct FieldInfo {
    std::string name;
    std::function<void(void* owner, const Json&, LoadContext&)> load;
    std::function<void(const void* src, void* dst, const CloneContext&)> clone;
};

// Passed to a type's static Fields function, which calls add once per field. Each call appends a
// FieldInfo whose two lambdas remember the member pointer and hand the work to Codec, so loading
// and cloning follow the same list.
template <class T>
class FieldTable {
public:
    explicit FieldTable(std::vector<FieldInfo>& out) : out_(out) {}
    /// `member` may belong to a base class of T, so derived types can list inherited fields.
    template <class M, class B>
    FieldTable& add(const char* name, M B::*member) {
        static_assert(std::is_base_of_v<B, T>, "the field must belong to this type or a base of it");
        out_.push_back(FieldInfo{
            name,
            [member](void* o, const Json& j, LoadContext& c) { Codec<M>::Load(static_cast<T*>(o)->*member, j, c); },
            [member](const void* s, void* d, const CloneContext& c) {
                Codec<M>::Clone(static_cast<const T*>(s)->*member, static_cast<T*>(d)->*member, c);
            }});
        return *this;
    }

private:
    std::vector<FieldInfo>& out_;
};

/// The field list of a plain struct that declares `static void Fields(FieldTable<S>&)`.
template <class S>
const std::vector<FieldInfo>& StructFields() {
    // Built on first use and then shared. Codecs of nested structs ask for their tables when a
    // value is loaded or cloned, not while this list is being built.
    static const std::vector<FieldInfo> fields = [] {
        std::vector<FieldInfo> f;
        FieldTable<S> t(f);
        S::Fields(t);
        return f;
    }();
    return fields;
}

// The reserved list is for keys the caller reads itself, such as "type" and "enabled" in
// AddComponent.
void LoadFieldsObject(void* owner, const std::vector<FieldInfo>& fields, const Json& j, LoadContext& c,
                      std::initializer_list<std::string_view> reserved = {});
void CloneFields(const void* src, void* dst, const std::vector<FieldInfo>& fields, const CloneContext& c);

template <class M>
struct Codec {
    // Picks the conversion at compile time. The order of the branches matters: bool is also an
    // integral type, so it has to be tested before the integer branch.
    static void Load(M& v, const Json& j, LoadContext& c) {
        if constexpr (std::is_same_v<M, bool>) {
            detail::LoadBool(v, j, c);
        } else if constexpr (std::is_enum_v<M>) {
            if constexpr (NamedEnum<M>) {
                // A value that is not a string falls through to the integer path below, so a named
                // enum can be written either way.
                if (j.is_string()) {
                    v = static_cast<M>(detail::LoadEnumName(j, c, EnumNames<M>::names));
                    return;
                }
            }
            long long n = 0;
            detail::LoadInt(n, j, c);
            v = static_cast<M>(n);
        } else if constexpr (std::is_integral_v<M>) {
            long long n = 0;
            detail::LoadInt(n, j, c);
            // Checked while still a long long, because the cast would wrap silently: for a uint8_t
            // field, 300 would become 44.
            if (n < static_cast<long long>(std::numeric_limits<M>::min()) ||
                n > static_cast<long long>(std::numeric_limits<M>::max()))
                c.Fail("an integer in range");
            v = static_cast<M>(n);
        } else if constexpr (std::is_floating_point_v<M>) {
            detail::LoadNumber(v, j, c);
        } else if constexpr (std::is_same_v<M, std::string>) {
            detail::LoadString(v, j, c);
        } else if constexpr (std::is_same_v<M, Vec2>) {
            // The vector is filled as a float array starting at x, so its components must stay
            // consecutive floats in memory.
            detail::LoadVec(&v.x, 2, j, c);
        } else if constexpr (std::is_same_v<M, Vec3>) {
            detail::LoadVec(&v.x, 3, j, c);
        } else if constexpr (std::is_same_v<M, Vec4>) {
            detail::LoadVec(&v.x, 4, j, c);
        } else if constexpr (std::is_same_v<M, Quat>) {
            // A rotation is written in data as three Euler values, not four quaternion components,
            // converted the same way as the "rotation" key of an object.
            Vec3 e{0};
            detail::LoadVec(&e.x, 3, j, c);
            v = math::Euler(e);
        } else if constexpr (std::is_same_v<M, Color>) {
            detail::LoadColor(v, j, c);
        } else if constexpr (detail::IsRef<M>::value) {
            using Target = typename detail::IsRef<M>::Target;
            if (j.is_null()) {
                v = nullptr;
                return;
            }
            if (!j.is_string()) c.Fail("a reference: an object path (\"A/B\" or \"A/B:Type\") or a resource (\"@name\")");
            // Cleared first so that an override with an empty string leaves no old target behind;
            // a non-empty path is queued, since its target may not exist yet.
            v = nullptr;
            if (!j.get_ref<const std::string&>().empty())
                c.AddRef(&v, j.get<std::string>(), &detail::Resolve<Target>, "a reference of the right type");
        } else if constexpr (detail::IsVector<M>::value) {
            if (!j.is_array()) c.Fail("an array");
            // The list in the data replaces the old one, and clearing gives new elements default
            // values instead of leftovers. Sizing once up front also keeps element addresses fixed
            // while nested loads queue pointers to Refs inside them.
            v.clear();
            v.resize(j.size());
            for (size_t i = 0; i < j.size(); ++i) {
                c.Push(i);
                Codec<typename detail::IsVector<M>::Element>::Load(v[i], j[i], c);
                c.Pop();
            }
        } else if constexpr (HasFields<M>) {
            LoadFieldsObject(&v, StructFields<M>(), j, c);
        } else {
            // The condition depends on M, so it fires only for a type that reaches this branch.
            static_assert(sizeof(M) == 0, "no data codec for this field type");
        }
    }

    static void Clone(const M& src, M& dst, const CloneContext& c) {
        if constexpr (detail::IsRef<M>::value) {
            dst = src;
            c.Remap(dst);
        } else if constexpr (detail::IsVector<M>::value) {
            dst.resize(src.size());
            // Goes element by element so that Refs inside the elements are remapped too, which a
            // plain vector copy would not do.
            for (size_t i = 0; i < src.size(); ++i) Codec<typename detail::IsVector<M>::Element>::Clone(src[i], dst[i], c);
        } else if constexpr (HasFields<M>) {
            // The whole copy carries over members that are not in the field table; CloneFields
            // then goes over the registered ones again to remap the Refs in them.
            dst = src;
            CloneFields(&src, &dst, StructFields<M>(), c);
        } else {
            dst = src;
        }
    }
};

}  // namespace magnetar

// Reading plain values from JSON with clear errors, and copying field values between objects.
#include "platform/data/fields.hpp"

#include <cmath>

#include "platform/core/game_object.hpp"

namespace magnetar {

// Turns JSON into field values and throws DataError with the file and place when a check fails.
// LoadFieldsObject matches each key to a FieldInfo and calls its load, while the functions in
// detail handle single values. LoadContext carries the path: a key or index is pushed before a
// nested value is loaded and popped afterwards, so Where can name the spot. CloneFields copies
// through the same kind of FieldInfo list, and the last three functions pick which object of a
// GameObject a component type name refers to.
std::string LoadContext::Where() const {
    if (absolute_ && !path_.empty()) {
        std::string w = path_.front();
        for (size_t i = 1; i < path_.size(); ++i) w += "/" + path_[i];
        return w;
    }
    std::string w;
    for (const auto& p : path_) w += "/" + p;
    return w.empty() ? "/" : w;
}

// Always throws, so callers carry on after a failed check without a return of their own.
void LoadContext::Fail(std::string_view expectation) const {
    throw DataError{file_ + ": at " + Where() + ": expected " + std::string(expectation)};
}

// Only keys present in the JSON are written. Absent fields keep their values, and those loaded
// before a bad key stay changed when it throws.
void LoadFieldsObject(void* owner, const std::vector<FieldInfo>& fields, const Json& j, LoadContext& c,
                      std::initializer_list<std::string_view> reserved) {
    if (!j.is_object()) c.Fail("an object");
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& key = it.key();
        bool isReserved = false;
        for (std::string_view r : reserved) isReserved |= (r == key);
        if (isReserved) continue;
        const FieldInfo* f = nullptr;
        for (const FieldInfo& fi : fields)
            if (fi.name == key) f = &fi;
        // Pushed before the unknown-name check, so that error is reported at the key's own path.
        c.Push(key);
        if (!f) c.Fail("a known field name, not \"" + key + "\"");
        f->load(owner, it.value(), c);
        c.Pop();
    }
}

void CloneFields(const void* src, void* dst, const std::vector<FieldInfo>& fields, const CloneContext& c) {
    for (const FieldInfo& f : fields) f.clone(src, dst, c);
}

namespace detail {

void LoadBool(bool& v, const Json& j, LoadContext& c) {
    if (!j.is_boolean()) c.Fail("true or false");
    v = j.get<bool>();
}

void LoadNumber(double& v, const Json& j, LoadContext& c) {
    if (!j.is_number()) c.Fail("a number");
    v = j.get<double>();
    if (!std::isfinite(v)) c.Fail("a finite number");
}

void LoadNumber(float& v, const Json& j, LoadContext& c) {
    double d = 0;
    LoadNumber(d, j, c);
    // The limit lies below the float maximum of about 3.4e38, so the narrowing cannot overflow.
    if (std::abs(d) > 3.0e38) c.Fail("a number within float range");
    v = static_cast<float>(d);
}

void LoadInt(long long& v, const Json& j, LoadContext& c) {
    if (j.is_number_integer()) {
        v = j.get<long long>();
        return;
    }
    if (j.is_number_float()) {
        double d = j.get<double>();
        // A whole number written as 3.0 is accepted, 3.5 is not. The bound stays under 2^53, about
        // 9.007e15, up to which a double holds every integer exactly.
        if (std::floor(d) == d && std::abs(d) < 9.0e15) {
            v = static_cast<long long>(d);
            return;
        }
    }
    c.Fail("an integer");
}

void LoadString(std::string& v, const Json& j, LoadContext& c) {
    if (!j.is_string()) c.Fail("a string");
    v = j.get<std::string>();
}

void LoadVec(float* out, int n, const Json& j, LoadContext& c) {
    if (!j.is_array() || j.size() != static_cast<size_t>(n)) c.Fail("an array of " + std::to_string(n) + " numbers");
    for (int i = 0; i < n; ++i) {
        // With the index on the path, a bad second element is reported at position 1 of its array.
        c.Push(static_cast<size_t>(i));
        LoadNumber(out[i], j[static_cast<size_t>(i)], c);
        c.Pop();
    }
}

void LoadColor(Color& v, const Json& j, LoadContext& c) {
    if (j.is_string()) {
        const std::string& s = j.get_ref<const std::string&>();
        auto hex = [&](size_t at) -> float {
            int value = 0;
            for (size_t k = at; k < at + 2; ++k) {
                char ch = s[k];
                int d = (ch >= '0' && ch <= '9') ? ch - '0' : (ch >= 'a' && ch <= 'f') ? ch - 'a' + 10
                                                              : (ch >= 'A' && ch <= 'F') ? ch - 'A' + 10 : -1;
                if (d < 0) c.Fail("a colour \"#RRGGBB\" or \"#RRGGBBAA\"");
                value = value * 16 + d;
            }
            // "80" gives 8 * 16 + 0 = 128, then 128 / 255, about 0.5.
            return static_cast<float>(value) / 255.0f;
        };
        // Must come before the hex calls, which index the string without checking its length.
        if (s.size() != 7 && s.size() != 9) c.Fail("a colour \"#RRGGBB\" or \"#RRGGBBAA\"");
        if (s[0] != '#') c.Fail("a colour \"#RRGGBB\" or \"#RRGGBBAA\"");
        v = {hex(1), hex(3), hex(5), s.size() == 9 ? hex(7) : 1.0f};
        return;
    }
    if (!j.is_array() || (j.size() != 3 && j.size() != 4)) c.Fail("a colour: \"#RRGGBB\" or [r, g, b(, a)] from 0 to 1");
    // Alpha stays 1 when the array has only three numbers.
    float f[4] = {1, 1, 1, 1};
    for (size_t i = 0; i < j.size(); ++i) {
        c.Push(i);
        LoadNumber(f[i], j[i], c);
        c.Pop();
    }
    v = {f[0], f[1], f[2], f[3]};
}

// Returns the position in names. The value must already be a string, as get_ref otherwise throws
// the JSON library's own error instead of DataError.
int LoadEnumName(const Json& j, LoadContext& c, std::span<const char* const> names) {
    const std::string& s = j.get_ref<const std::string&>();
    for (size_t i = 0; i < names.size(); ++i)
        if (s == names[i]) return static_cast<int>(i);
    std::string all;
    for (const char* n : names) all += (all.empty() ? "" : ", ") + std::string(n);
    c.Fail("one of " + all);
}

// An empty component type means the object itself; any named type gives nullptr.
Object* ResolveGameObject(GameObject* go, std::string_view componentType) {
    return componentType.empty() ? go : nullptr;
}

Object* ResolveTransform(GameObject* go, std::string_view componentType) {
    return componentType.empty() ? &go->transform() : nullptr;
}

// Returns the first component in list order that passes both tests; an empty type name leaves the
// choice to accepts alone.
Object* FindComponent(GameObject* go, std::string_view typeName, bool (*accepts)(const Component*)) {
    for (const auto& c : go->components())
        if ((typeName.empty() || c->type().name == typeName) && accepts(c.get())) return c.get();
    return nullptr;
}

}  // namespace detail
}  // namespace magnetar

// Shared Bullet primitives keyed by their scaled size.
#include <algorithm>
#include <cmath>

#include "platform/physics/bullet_internal.hpp"

namespace magnetar {
namespace {

// std::max would hand a NaN straight back, since comparisons with it are false, so non-finite
// sizes are caught first. Any finite size under the minimum is raised to it.
float Size(float v) { return std::isfinite(v) ? std::max(v, kMinShapeSize) : kMinShapeSize; }
// Mirroring scales count by magnitude, so -2 and 2 lead to the same key and share one shape.
float AbsScale(float v) { return std::isfinite(v) ? std::fabs(v) : 1.0f; }

}  // namespace

// Spheres take the largest scale axis, capsules the largest across their axis, as a round
// shape cannot be stretched unevenly.
ShapeKey ScaledKey(const ShapeDesc& d, glm::vec3 scale) {
    const glm::vec3 s(AbsScale(scale.x), AbsScale(scale.y), AbsScale(scale.z));
    ShapeKey k;
    k.kind = d.kind;
    switch (d.kind) {
    case ShapeKind::Sphere:
        k.a = Size(d.radius * std::max({s.x, s.y, s.z}));
        break;
    case ShapeKind::Box:
        k.a = Size(d.halfExtents.x * s.x);
        k.b = Size(d.halfExtents.y * s.y);
        k.c = Size(d.halfExtents.z * s.z);
        break;
    case ShapeKind::Capsule: {
        k.axis = std::clamp(d.axis, 0, 2);
        // The two axes across the capsule: axis 1 gives u = 2 and v = 0.
        const int u = (k.axis + 1) % 3, v = (k.axis + 2) % 3;
        k.a = Size(d.radius * std::max(s[u], s[v]));
        const float height = std::isfinite(d.height) ? d.height * s[k.axis] : 0.0f;
        // Radius 0.5 and height 2 at unit scale leave 2 - 1 = 1; a height of 1 or less leaves 0, a
        // capsule with no straight part.
        k.b = std::max(height - 2.0f * k.a, 0.0f);   // Bullet wants the length between the cap centres
        break;
    }
    }
    return k;
}

btCollisionShape* ShapeCache::Acquire(const ShapeKey& key) {
    // Inserts an empty entry on the first request for a key; later requests find the shape already
    // built.
    Entry& e = shapes_[key];
    if (!e.shape) {
        switch (key.kind) {
        case ShapeKind::Sphere: e.shape = std::make_unique<btSphereShape>(key.a); break;
        case ShapeKind::Box: e.shape = std::make_unique<btBoxShape>(btVector3(key.a, key.b, key.c)); break;
        case ShapeKind::Capsule:
            if (key.axis == 0) e.shape = std::make_unique<btCapsuleShapeX>(key.a, key.b);
            else if (key.axis == 2) e.shape = std::make_unique<btCapsuleShapeZ>(key.a, key.b);
            else e.shape = std::make_unique<btCapsuleShape>(key.a, key.b);
            break;
        }
    }
    ++e.users;
    // The cache keeps ownership, so callers must not delete the pointer.
    return e.shape.get();
}

// Pairs with one Acquire of an equal key. The last release destroys the shape, so nothing may
// still point at it by then.
void ShapeCache::Release(const ShapeKey& key) {
    auto it = shapes_.find(key);
    if (it == shapes_.end()) return;
    if (--it->second.users <= 0) shapes_.erase(it);
}

}  // namespace magnetar

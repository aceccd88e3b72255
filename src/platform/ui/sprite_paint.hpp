// Signed-distance shapes and an anti-aliased layer painter for the built-in sprites (internal).
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/core/math.hpp"

namespace magnetar::paint {

using P = glm::vec2;

inline Color Hex(std::uint32_t rgb, float a = 1) {
    return {static_cast<float>((rgb >> 16) & 255) / 255.0f, static_cast<float>((rgb >> 8) & 255) / 255.0f,
            static_cast<float>(rgb & 255) / 255.0f, a};
}
inline Color Mix(Color a, Color b, float t) { return math::Lerp(a, b, t); }

// Distances in pixels, negative inside.
inline float Circle(P p, P c, float r) { return glm::length(p - c) - r; }
inline float Box(P p, P c, P half, float r) {
    const P q = glm::abs(p - c) - half + P(r);
    return glm::length(glm::max(q, P(0))) + std::min(std::max(q.x, q.y), 0.0f) - r;
}
inline float Segment(P p, P a, P b, float r) {
    const P pa = p - a, ba = b - a;
    const float h = std::clamp(glm::dot(pa, ba) / glm::dot(ba, ba), 0.0f, 1.0f);
    return glm::length(pa - ba * h) - r;
}
inline float Triangle(P p, P p0, P p1, P p2) {
    const P e0 = p1 - p0, e1 = p2 - p1, e2 = p0 - p2;
    const P v0 = p - p0, v1 = p - p1, v2 = p - p2;
    const P q0 = v0 - e0 * std::clamp(glm::dot(v0, e0) / glm::dot(e0, e0), 0.0f, 1.0f);
    const P q1 = v1 - e1 * std::clamp(glm::dot(v1, e1) / glm::dot(e1, e1), 0.0f, 1.0f);
    const P q2 = v2 - e2 * std::clamp(glm::dot(v2, e2) / glm::dot(e2, e2), 0.0f, 1.0f);
    const float s = (e0.x * e2.y - e0.y * e2.x) > 0 ? 1.0f : -1.0f;
    const P d = glm::min(glm::min(P(glm::dot(q0, q0), s * (v0.x * e0.y - v0.y * e0.x)),
                                  P(glm::dot(q1, q1), s * (v1.x * e1.y - v1.y * e1.x))),
                         P(glm::dot(q2, q2), s * (v2.x * e2.y - v2.y * e2.x)));
    return -std::sqrt(d.x) * (d.y > 0 ? 1.0f : -1.0f);
}
/// Five-pointed star pointing up; `inner` is the inner radius as a fraction of `r`.
inline float Star(P p, P c, float r, float inner) {
    const P k1(0.809016994f, -0.587785252f), k2(-k1.x, k1.y);
    p -= c;
    p.x = std::abs(p.x);
    p -= 2.0f * std::max(glm::dot(k1, p), 0.0f) * k1;
    p -= 2.0f * std::max(glm::dot(k2, p), 0.0f) * k2;
    p.x = std::abs(p.x);
    p.y -= r;
    const P ba = inner * P(-k1.y, k1.x) - P(0, 1);
    const float h = std::clamp(glm::dot(p, ba) / glm::dot(ba, ba), 0.0f, r);
    return glm::length(p - ba * h) * ((p.y * ba.x - p.x * ba.y) > 0 ? 1.0f : -1.0f);
}
inline float Union(float a, float b) { return std::min(a, b); }
inline float Subtract(float a, float b) { return std::max(a, -b); }
inline float Intersect(float a, float b) { return std::max(a, b); }
inline float Stroke(float d, float halfWidth) { return std::abs(d) - halfWidth; }
/// Turns p about c by `degrees` the other way, so a shape drawn in the result appears turned by `degrees`.
inline P Rotate(P p, P c, float degrees) {
    const float a = -degrees * math::kDeg2Rad, cs = std::cos(a), sn = std::sin(a);
    const P d = p - c;
    return c + P(cs * d.x - sn * d.y, sn * d.x + cs * d.y);
}
inline float Smooth(float e0, float e1, float x) {
    const float t = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}

/// Premultiplied float RGBA, bottom row first; layers are composited over what is there.
class Layers {
public:
    Layers(int w, int h) : w_(w), h_(h), px_(static_cast<std::size_t>(w * h), Vec4(0)) {}
    int width() const { return w_; }
    int height() const { return h_; }
    const std::vector<Vec4>& pixels() const { return px_; }

    /// Anti-aliased fill of the shape `d` with colour `c(p)`: coverage from the distance at each pixel centre.
    template <class D, class C>
    void Fill(D d, C c) {
        Each([&](P p, Vec4& dst) {
            const float cov = std::clamp(0.5f - d(p), 0.0f, 1.0f);
            if (cov > 0) Over(dst, c(p), cov);
        });
    }
    template <class D>
    void Fill(D d, Color c) {
        Fill(d, [c](P) { return c; });
    }
    /// A blurred fill: opacity falls from full to none across `blur` pixels either side of the edge.
    template <class D>
    void Soft(D d, Color c, float inside, float outside) {
        Each([&](P p, Vec4& dst) {
            const float cov = 1.0f - Smooth(-inside, outside, d(p));
            if (cov > 0) Over(dst, c, cov);
        });
    }
    /// Any per-pixel coverage function (0..1).
    template <class F>
    void Coverage(F f, Color c) {
        Each([&](P p, Vec4& dst) {
            const float cov = std::clamp(f(p), 0.0f, 1.0f);
            if (cov > 0) Over(dst, c, cov);
        });
    }

private:
    template <class F>
    void Each(F f) {
        for (int y = 0; y < h_; ++y)
            for (int x = 0; x < w_; ++x) f(P(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f), px_[static_cast<std::size_t>(y * w_ + x)]);
    }
    static void Over(Vec4& dst, Color c, float cov) {
        const float a = c.a * cov;
        dst = Vec4(c.r * a, c.g * a, c.b * a, a) + dst * (1.0f - a);
    }
    int w_, h_;
    std::vector<Vec4> px_;
};

}  // namespace magnetar::paint

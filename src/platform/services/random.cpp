/*
 * Maps the raw output of a 64-bit Mersenne Twister to integers, floats, directions, colours and
 * identifiers. Bounded integers go through Below, which removes modulo bias; floats go through
 * UnitFromBits and MapUnitToRange, and the sphere and colour functions build on those. Every draw
 * advances engine_, so adding, removing or reordering draws changes the later results for a given
 * seed. Below and InsideUnitSphere retry on rejection, so the number of draws they use varies.
 */
#include "platform/services/random.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace magnetar {

namespace {

constexpr float kTwoPi = 6.28318530717958647692f;
constexpr std::uint64_t kValueSteps = (1ull << 24) - 1;  // 24 bits: every step exact in a float

std::uint64_t EntropySeed() {
    std::random_device device;
    // random_device yields 32 bits per call, so two calls fill the two halves of the seed.
    return (static_cast<std::uint64_t>(device()) << 32) ^ device();
}

float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

}  // namespace

Random::Random() : Random(EntropySeed()) {}

Random::Random(std::uint64_t seed) { Seed(seed); }

void Random::Seed(std::uint64_t seed) {
    seed_ = seed;
    engine_.seed(seed);
}

// The threshold is 2^64 mod bound, found with wrapping unsigned arithmetic. For bound 10 it is 6,
// so outputs 0 to 5 are redrawn and the rest divide evenly among ten residues. A bound of 0 would
// divide by zero, so callers rule it out first.
std::uint64_t Random::Below(std::uint64_t bound) {
    // Rejects the short top slice of the 64-bit range so every residue is equally likely.
    const std::uint64_t threshold = (0 - bound) % bound;
    std::uint64_t x = engine_();
    while (x < threshold) x = engine_();
    return x % bound;
}

int Random::Range(int minInclusive, int maxExclusive) {
    // Besides handling an empty range, this keeps span above 0, as Below requires.
    if (maxExclusive <= minInclusive) return minInclusive;
    // Widened so INT_MIN..INT_MAX does not overflow.
    const auto span = static_cast<std::uint64_t>(static_cast<std::int64_t>(maxExclusive) -
                                                 static_cast<std::int64_t>(minInclusive));
    // For Range(-2, 3) the span is 5, Below gives 0 to 4, and the result is -2 to 2.
    return static_cast<int>(static_cast<std::int64_t>(minInclusive) +
                            static_cast<std::int64_t>(Below(span)));
}

float UnitFromBits(std::uint64_t bits) {
    // The shift leaves 24 bits, and dividing by 2^24 - 1 rather than 2^24 is what makes 1
    // reachable.
    return static_cast<float>(bits >> 40) / static_cast<float>(kValueSteps);
}

float MapUnitToRange(float unit, float min, float max) {
    // Double keeps the span finite for extreme bounds; the clamp removes rounding past an end.
    const double v = static_cast<double>(min) + (static_cast<double>(max) - min) * unit;
    // clamp needs its lower bound first, so reversed bounds are put in order here.
    return std::clamp(static_cast<float>(v), std::min(min, max), std::max(min, max));
}

float Random::Value() { return UnitFromBits(engine_()); }

float Random::Range(float min, float max) { return MapUnitToRange(Value(), min, max); }

std::optional<std::size_t> Random::Index(std::size_t count) {
    if (count == 0) return std::nullopt;
    return static_cast<std::size_t>(Below(count));
}

glm::vec3 Random::OnUnitSphere() {
    // Archimedes: z uniform in [-1,1] with a uniform angle gives a uniform point on the sphere.
    const float z = Range(-1.0f, 1.0f);
    const float angle = Value() * kTwoPi;
    // This is the radius of the circle at height z: z = 0.6 gives r = 0.8, and 0.36 + 0.64 = 1.
    const float r = std::sqrt(std::max(0.0f, 1.0f - z * z));
    return {r * std::cos(angle), r * std::sin(angle), z};
}

glm::vec3 Random::InsideUnitSphere() {
    // Rejection from the cube: about two tries on average and never outside radius 1.
    for (;;) {
        // Braces evaluate left to right, so x, y and z take their draws in a fixed order and a
        // seed repeats the same point.
        const glm::vec3 p{Range(-1.0f, 1.0f), Range(-1.0f, 1.0f), Range(-1.0f, 1.0f)};
        if (p.x * p.x + p.y * p.y + p.z * p.z <= 1.0f) return p;
    }
}

glm::vec4 Random::ColorHSV(float hueMin, float hueMax, float saturationMin, float saturationMax,
                           float valueMin, float valueMax, float alphaMin, float alphaMax) {
    // Separate statements fix the draw order. Each channel uses one draw even when its range is a
    // single value, as with the default alpha.
    const float h = Range(Clamp01(hueMin), Clamp01(hueMax));
    const float s = Range(Clamp01(saturationMin), Clamp01(saturationMax));
    const float v = Range(Clamp01(valueMin), Clamp01(valueMax));
    const float a = Range(Clamp01(alphaMin), Clamp01(alphaMax));
    return {HsvToRgb(h, s, v), a};
}

std::string Random::Uuid() {
    std::uint64_t high = engine_();
    std::uint64_t low = engine_();
    // The third group of the text now starts with 4; the next line makes the fourth start with 8,
    // 9, a or b.
    high = (high & ~0xf000ull) | 0x4000ull;                               // version 4
    low = (low & ~(0xc0ull << 56)) | (0x80ull << 56);                     // RFC 4122 variant
    // Holds 32 hex digits, 4 hyphens and the terminator.
    char text[37];
    std::snprintf(text, sizeof text, "%08llx-%04llx-%04llx-%04llx-%012llx",
                  static_cast<unsigned long long>(high >> 32),
                  static_cast<unsigned long long>((high >> 16) & 0xffff),
                  static_cast<unsigned long long>(high & 0xffff),
                  static_cast<unsigned long long>(low >> 48),
                  static_cast<unsigned long long>(low & 0xffffffffffffull));
    return text;
}

Random& Rng() {
    static Random random;
    return random;
}

glm::vec3 HsvToRgb(float hue, float saturation, float value) {
    const float h = (hue - std::floor(hue)) * 6.0f;  // wraps, so hue 1 is red again
    const float s = Clamp01(saturation);
    const float v = Clamp01(value);
    // A tiny negative hue can round to a fraction of exactly 1, making h 6; the cap keeps it in
    // sector 5 with f = 1, which still gives red.
    const int sector = std::min(static_cast<int>(h), 5);
    const float f = h - static_cast<float>(sector);
    const float p = v * (1.0f - s);
    const float q = v * (1.0f - s * f);
    const float t = v * (1.0f - s * (1.0f - f));
    // In each sector one channel stays at v, one at p, and the third falls as q or rises as t. Hue
    // 0.5 with full saturation and value gives sector 3, f = 0 and {0, 1, 1}, cyan.
    switch (sector) {
        case 0: return {v, t, p};
        case 1: return {q, v, p};
        case 2: return {p, v, t};
        case 3: return {p, q, v};
        case 4: return {t, p, v};
        default: return {v, p, q};
    }
}

}  // namespace magnetar

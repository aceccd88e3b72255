// The game's one seedable random source: ranges, directions, colours and identifiers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <random>
#include <string>

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

namespace magnetar {

/// A 64-bit Mersenne Twister with range mappings of our own, so a seed gives the same
/// sequence with any standard library. Not thread-safe; one instance per thread.
class Random {
public:
    /// Seeded from the operating system's entropy.
    Random();
    explicit Random(std::uint64_t seed);

    void Seed(std::uint64_t seed);
    /// The seed last given to Seed (or chosen at construction), for logs and replays.
    std::uint64_t CurrentSeed() const { return seed_; }

    /// Uniform in [minInclusive, maxExclusive); returns minInclusive when max <= min.
    int Range(int minInclusive, int maxExclusive);
    /// Uniform in [min, max], both ends reachable; the order of the bounds does not matter.
    float Range(float min, float max);
    /// Uniform in [0, 1], both ends reachable.
    float Value();
    /// A uniform index into a container of `count` items, or nullopt when it is empty.
    std::optional<std::size_t> Index(std::size_t count);

    /// A uniformly distributed direction of length 1.
    glm::vec3 OnUnitSphere();
    /// A uniformly distributed point with length <= 1.
    glm::vec3 InsideUnitSphere();
    /// A colour from hue/saturation/value ranges (all 0..1, clamped), as RGBA in 0..1.
    glm::vec4 ColorHSV(float hueMin, float hueMax, float saturationMin, float saturationMax,
                       float valueMin, float valueMax, float alphaMin = 1.0f,
                       float alphaMax = 1.0f);
    /// A random 128-bit version-4 identifier as lowercase 8-4-4-4-12 hex text.
    std::string Uuid();

    /// The raw 64-bit output, for callers that build their own mapping.
    std::uint64_t Next() { return engine_(); }

private:
    std::uint64_t Below(std::uint64_t bound);  // uniform in [0, bound), bound > 0

    std::mt19937_64 engine_;
    std::uint64_t seed_ = 0;
};

/// The process-wide random source (seeded from entropy until someone calls Seed, e.g. --seed).
Random& Rng();

/// Maps the top 24 bits of `bits` to [0, 1]: all zeros give 0, all ones give exactly 1.
float UnitFromBits(std::uint64_t bits);
/// Maps `unit` in [0, 1] onto [min, max] (either order), never rounding past an end.
float MapUnitToRange(float unit, float min, float max);

/// Converts HSV (each 0..1; hue wraps) to RGB in 0..1.
glm::vec3 HsvToRgb(float hue, float saturation, float value);

}  // namespace magnetar

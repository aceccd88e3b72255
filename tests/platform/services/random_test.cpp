/*
 * Checks the seeded random source and its mappings to integers, floats, directions, colours and
 * UUID text. Most tests fix a seed and draw many values, so a statistical bound either holds on
 * every run or fails on every run. Draws come from one running stream, so adding a case or a call
 * in the middle of a test changes the values that follow it.
 */
#include "platform/services/random.hpp"

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <regex>
#include <set>

#include <glm/geometric.hpp>

namespace magnetar {
namespace {

TEST(Random, SameSeedSameSequenceAcrossEveryMapping) {
    Random a(1234), b(99);
    b.Seed(1234);
    // Mixing the mappings also catches one that consumes a different amount of the stream in a and
    // b, since later draws would then disagree.
    for (int i = 0; i < 200; ++i) {
        ASSERT_EQ(a.Range(0, 1000), b.Range(0, 1000));
        ASSERT_EQ(a.Range(-2.0f, 5.0f), b.Range(-2.0f, 5.0f));
        ASSERT_EQ(a.OnUnitSphere(), b.OnUnitSphere());
        ASSERT_EQ(a.Uuid(), b.Uuid());
    }
    Random c(1235);
    EXPECT_NE(Random(1234).Uuid(), c.Uuid());
    // The seed is still reported as given after hundreds of draws, so it is separate from the
    // advancing state.
    EXPECT_EQ(a.CurrentSeed(), 1234u);
}

// Pinned outputs: replays recorded with --seed must play the same with any standard library.
TEST(Random, SeededOutputIsStable) {
    Random r(42);
    std::vector<int> ints;
    for (int i = 0; i < 6; ++i) ints.push_back(r.Range(0, 100));
    EXPECT_EQ(ints, (std::vector<int>{6, 24, 50, 62, 81, 28}));
    // This value follows the six integers in the same stream; an extra draw before it would change
    // it.
    EXPECT_FLOAT_EQ(r.Value(), 0.57457036f);
}

struct IntRangeCase {
    int min, max;
};

TEST(Random, IntRangeStaysInBoundsAndCoversSmallSpans) {
    // The upper bound is exclusive, and an empty or reversed range such as {5, 5} or {7, 3}
    // returns min.
    const IntRangeCase cases[] = {
        {0, 10}, {-5, 5}, {3, 4}, {5, 5}, {7, 3}, {INT_MIN, INT_MAX}, {INT_MAX - 2, INT_MAX},
        {INT_MIN, INT_MIN + 3}, {-1, 0},
    };
    Random r(7);
    for (const IntRangeCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.min) + ".." + std::to_string(c.max));
        std::set<int> seen;
        for (int i = 0; i < 2000; ++i) {
            const int v = r.Range(c.min, c.max);
            if (c.max <= c.min) {
                ASSERT_EQ(v, c.min);
            } else {
                ASSERT_GE(v, c.min);
                ASSERT_LT(v, c.max);
            }
            seen.insert(v);
        }
        // Widened first, because INT_MAX - INT_MIN is 4294967295 and overflows int.
        const long long span = static_cast<long long>(c.max) - c.min;
        // With at most 10 possible values, 2000 draws leave practically no chance of missing one;
        // wider spans can't be covered this way.
        if (span > 0 && span <= 10) {
            EXPECT_EQ(static_cast<long long>(seen.size()), span) << "every value reachable";
        }
    }
}

TEST(Random, IndexHasNoPickFromNothing) {
    Random r(3);
    EXPECT_FALSE(r.Index(0).has_value());
    for (int i = 0; i < 100; ++i) EXPECT_LT(r.Index(3).value(), 3u);
}

TEST(Random, FloatRangeIncludesBothEndsAndNeverPassesThem) {
    EXPECT_EQ(UnitFromBits(0), 0.0f);
    EXPECT_EQ(UnitFromBits(~0ull), 1.0f);
    struct Case { float min, max; };
    // The last range is wider than a float can hold: max - min becomes infinity, so a plain min +
    // u * (max - min) would leave the range. {3, 1} checks that reversed bounds still map 0 to the
    // first and 1 to the second.
    const Case cases[] = {{0, 1}, {-0.1f, 0.3f}, {1e-7f, 1e7f}, {5, 5}, {3, 1}, {-FLT_MAX, FLT_MAX}};
    Random r(11);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.min) + ".." + std::to_string(c.max));
        const float lo = std::min(c.min, c.max), hi = std::max(c.min, c.max);
        EXPECT_EQ(MapUnitToRange(0.0f, c.min, c.max), c.min);
        EXPECT_EQ(MapUnitToRange(1.0f, c.min, c.max), c.max);
        for (int i = 0; i < 2000; ++i) {
            const float v = r.Range(c.min, c.max);
            // Written as a positive condition so that NaN fails too.
            ASSERT_TRUE(v >= lo && v <= hi) << v;
        }
    }
}

TEST(Random, SphereDirectionsAreUnitAndUnbiased) {
    Random r(5);
    glm::vec3 sum(0.0f);
    for (int i = 0; i < 20000; ++i) {
        const glm::vec3 d = r.OnUnitSphere();
        ASSERT_NEAR(glm::length(d), 1.0f, 1e-5f);
        sum += d;
    }
    // The mean of 20000 unbiased unit vectors has a length near 1 / sqrt(20000), about 0.007, so
    // 0.03 leaves room for chance but catches a lean to one side.
    EXPECT_LT(glm::length(sum / 20000.0f), 0.03f);
}

TEST(Random, PointsInsideSphereFillTheBall) {
    Random r(6);
    double radiusSum = 0;
    const int n = 20000;
    for (int i = 0; i < n; ++i) {
        const float len = glm::length(r.InsideUnitSphere());
        ASSERT_LE(len, 1.0f);
        radiusSum += len;
    }
    // Choosing the radius uniformly would crowd the centre and give a mean of 0.5 instead.
    EXPECT_NEAR(radiusSum / n, 0.75, 0.01) << "a uniform ball has mean radius 3/4";
}

// Recovers hue as a fraction of a turn from whichever channel is largest; greys have no hue and
// give 0. For (1, 0, 0.5) red leads, (0 - 0.5) / 1 / 6 is about -0.083, and adding 1 gives 0.917.
float HueOf(glm::vec3 c) {
    const float mx = std::max({c.r, c.g, c.b}), mn = std::min({c.r, c.g, c.b});
    const float d = mx - mn;
    if (d <= 0) return 0;
    float h = mx == c.r ? (c.g - c.b) / d : mx == c.g ? 2 + (c.b - c.r) / d : 4 + (c.r - c.g) / d;
    h /= 6;
    return h < 0 ? h + 1 : h;
}

TEST(Random, HsvColoursStayInTheirRanges) {
    EXPECT_EQ(HsvToRgb(0, 1, 1), glm::vec3(1, 0, 0));
    EXPECT_EQ(HsvToRgb(1, 1, 1), glm::vec3(1, 0, 0)) << "hue wraps";
    EXPECT_EQ(HsvToRgb(0.5f, 0, 0.4f), glm::vec3(0.4f));
    struct Case { float h0, h1, s0, s1, v0, v1, a0, a1; };
    const Case cases[] = {
        {0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f, 1.0f, 1.0f},
        {0.55f, 0.65f, 0.7f, 0.9f, 0.8f, 1.0f, 0.2f, 0.5f},
        {0.1f, 0.15f, 1.0f, 1.0f, 0.5f, 0.5f, 1.0f, 1.0f},
        {-1.0f, 2.0f, -1.0f, 3.0f, -2.0f, 5.0f, -1.0f, 4.0f},  // clamped to 0..1
    };
    Random r(8);
    for (const Case& c : cases) {
        for (int i = 0; i < 500; ++i) {
            const glm::vec4 col = r.ColorHSV(c.h0, c.h1, c.s0, c.s1, c.v0, c.v1, c.a0, c.a1);
            for (int k = 0; k < 4; ++k) ASSERT_TRUE(col[k] >= 0 && col[k] <= 1);
            const glm::vec3 rgb(col);
            // In HSV the value is the largest channel and the saturation is 1 - min / max, so both
            // can be read back from the colour.
            const float value = std::max({rgb.r, rgb.g, rgb.b});
            const float lo = std::clamp(c.v0, 0.0f, 1.0f), hi = std::clamp(c.v1, 0.0f, 1.0f);
            ASSERT_GE(value, lo - 1e-6f);
            ASSERT_LE(value, hi + 1e-6f);
            ASSERT_GE(col.a, std::clamp(c.a0, 0.0f, 1.0f));
            ASSERT_LE(col.a, std::clamp(c.a1, 0.0f, 1.0f));
            // Saturation divides by value, so nearly black colours are skipped, where rounding
            // would swamp the result.
            if (value > 0.01f) {
                const float sat = 1 - std::min({rgb.r, rgb.g, rgb.b}) / value;
                ASSERT_GE(sat, std::clamp(c.s0, 0.0f, 1.0f) - 1e-4f);
                ASSERT_LE(sat, std::clamp(c.s1, 0.0f, 1.0f) + 1e-4f);
                // Hue is unstable near grey, and a range of a full turn or more excludes nothing,
                // so both are skipped.
                if (sat > 0.05f && c.h1 - c.h0 < 1) {
                    ASSERT_GE(HueOf(rgb), c.h0 - 1e-3f);
                    ASSERT_LE(HueOf(rgb), c.h1 + 1e-3f);
                }
            }
        }
    }
}

TEST(Random, UuidIsVersion4TextAndUnique) {
    // The fixed 4 is the UUID version digit, and 8, 9, a or b holds the variant bits.
    const std::regex format("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$");
    Random r(9);
    std::set<std::string> seen;
    for (int i = 0; i < 1000; ++i) {
        const std::string id = r.Uuid();
        ASSERT_TRUE(std::regex_match(id, format)) << id;
        seen.insert(id);
    }
    EXPECT_EQ(seen.size(), 1000u);
    EXPECT_NE(Random().Uuid(), Random().Uuid()) << "unseeded sources differ";
}

}  // namespace
}  // namespace magnetar

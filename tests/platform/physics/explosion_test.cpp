// The explosion falloff rule against a table of hand-computed pushes.
#include <limits>

#include <gtest/gtest.h>

#include "platform/physics/explosion.hpp"

namespace magnetar {
namespace {

struct ExplosionCase {
    const char* name;
    glm::vec3 body;
    float power, radius, upwards;
    glm::vec3 expected;
};

TEST(ExplosionPush, MatchesTable) {
    const glm::vec3 c(0.0f);
    // The strength is power * (1 - distance / radius): at distance 3 of radius 4, power 8 leaves
    // 2. With upwards 1 the body at (0, -1, 0) sits on the lowered centre and has no direction, so
    // it is pushed up, but its falloff still uses the true distance 1, giving 10 * 0.75 = 7.5.
    const ExplosionCase cases[] = {
        {"inside, half way", {2, 0, 0}, 10, 4, 0, {5, 0, 0}},
        {"inside, a quarter in", {0, 0, -3}, 8, 4, 0, {0, 0, -2}},
        {"at the centre pushes up", {0, 0, 0}, 10, 4, 0, {0, 10, 0}},
        {"exactly at the rim", {4, 0, 0}, 10, 4, 0, {0, 0, 0}},
        {"outside", {5, 0, 0}, 10, 4, 0, {0, 0, 0}},
        {"diagonal outside", {3, 3, 0}, 10, 4, 0, {0, 0, 0}},
        // direction from (0,-2,0) to (2,0,0) is (1,1)/√2; falloff still from |p - c| = 2
        {"upwards modifier tilts, does not change falloff", {2, 0, 0}, 10, 4, 2,
         {5 * 0.70710678f, 5 * 0.70710678f, 0}},
        {"body on the lowered centre pushes up", {0, -1, 0}, 10, 4, 1, {0, 7.5f, 0}},
        {"radius zero: full power at any distance", {100, 0, 0}, 10, 0, 0, {10, 0, 0}},
        {"negative radius pushes nothing", {1, 0, 0}, 10, -1, 0, {0, 0, 0}},
        {"negative power pulls", {2, 0, 0}, -10, 4, 0, {-5, 0, 0}},
    };
    for (const ExplosionCase& k : cases) {
        const glm::vec3 got = ExplosionPush(k.body, k.power, c, k.radius, k.upwards);
        // Compared per axis with a tolerance, because the tilted case has a rounded square root in
        // its expected value.
        EXPECT_NEAR(got.x, k.expected.x, 1e-4f) << k.name;
        EXPECT_NEAR(got.y, k.expected.y, 1e-4f) << k.name;
        EXPECT_NEAR(got.z, k.expected.z, 1e-4f) << k.name;
    }
}

// An infinite radius would otherwise make distance / radius zero and push with full power. A NaN
// result would fail these checks too, as NaN equals nothing.
TEST(ExplosionPush, BrokenInputPushesNothing) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    EXPECT_EQ(ExplosionPush({1, 0, 0}, nan, {0, 0, 0}, 4, 0), glm::vec3(0));
    EXPECT_EQ(ExplosionPush({1, 0, 0}, 10, {0, 0, 0}, inf, 0), glm::vec3(0));
    EXPECT_EQ(ExplosionPush({nan, 0, 0}, 10, {0, 0, 0}, 4, 0), glm::vec3(0));
}

}  // namespace
}  // namespace magnetar

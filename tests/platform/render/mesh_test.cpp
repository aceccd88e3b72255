/*
 * Builds each named mesh and puts it through CheckMesh, then compares its bounds with fixed sizes.
 * CheckMesh is itself tested on damaged boxes, since the first test is worth only as much as the
 * checker's ability to reject bad data.
 */
#include <gtest/gtest.h>

#include <glm/glm.hpp>

#include "platform/render/mesh.hpp"

namespace magnetar {
namespace {

TEST(MeshGeneration, EveryBuiltInShapeIsWellFormedAndCheap) {
    for (const std::string& name : BuiltInMeshNames()) {
        MeshData m;
        ASSERT_TRUE(MakeNamedMesh(name, m)) << name;
        // The plane and the quad are open sheets with boundary edges, so the closed-surface check
        // would reject them.
        const bool closed = name != "plane" && name != "quad";
        EXPECT_EQ(CheckMesh(m, closed), "") << name;
        EXPECT_LE(m.triangleCount(), 400u) << name;
    }
    MeshData unknown;
    EXPECT_FALSE(MakeNamedMesh("teapot", unknown));
}

TEST(MeshGeneration, ShapesHaveTheirDocumentedExtents) {
    struct Case {
        const char* name;
        glm::vec3 min, max;
    };
    const Case cases[] = {
        {"sphere", {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},   {"box", {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
        {"cylinder", {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}},       {"capsule", {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}},
        {"cone", {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},     {"plane", {-5, 0, -5}, {5, 0, 5}},
        {"coin", {-0.5f, -0.5f, -0.05f}, {0.5f, 0.5f, 0.05f}},   {"arrow", {-0.3f, -0.05f, -0.5f}, {0.3f, 0.05f, 0.5f}},
    };
    for (const Case& c : cases) {
        MeshData m;
        ASSERT_TRUE(MakeNamedMesh(c.name, m));
        // The bounds start inverted so that the first vertex replaces both.
        glm::vec3 lo(1e9f), hi(-1e9f);
        for (glm::vec3 p : m.positions) {
            lo = glm::min(lo, p);
            hi = glm::max(hi, p);
        }
        for (int a = 0; a < 3; ++a) {
            EXPECT_NEAR(lo[a], c.min[a], 1e-4f) << c.name << " axis " << a;
            EXPECT_NEAR(hi[a], c.max[a], 1e-4f) << c.name << " axis " << a;
        }
    }
}

TEST(MeshGeneration, CheckMeshRejectsBrokenInput) {
    MeshData box = MakeBox();
    MeshData badIndex = box;
    badIndex.indices[4] = 9999;
    EXPECT_NE(CheckMesh(badIndex, true), "");
    MeshData flipped = box;
    // Swapping two corners reverses the winding of the first triangle, which must be caught even
    // when the mesh is not required to be closed.
    std::swap(flipped.indices[0], flipped.indices[1]);
    EXPECT_NE(CheckMesh(flipped, false), "");
    MeshData holed = box;
    // Dropping the last three indices removes one triangle. What remains is valid as an open mesh,
    // and fails only when a closed surface is demanded.
    holed.indices.resize(holed.indices.size() - 3);
    EXPECT_EQ(CheckMesh(holed, false), "");
    EXPECT_NE(CheckMesh(holed, true), "");
    EXPECT_NE(CheckMesh(MeshData{}, false), "");
    MeshData lowPoly = MakeSphere(2, 1);  // clamped to the smallest sensible sphere
    EXPECT_EQ(CheckMesh(lowPoly, true), "");
}

}  // namespace
}  // namespace magnetar

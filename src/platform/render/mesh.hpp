// CPU triangle meshes and the generated shapes the game is built from.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec3.hpp>

namespace magnetar {

/// Indexed triangles with one normal per vertex. Front faces: (b-a)x(c-a) points outward.
struct MeshData {
    std::vector<glm::vec3> positions;
    std::vector<glm::vec3> normals;
    std::vector<std::uint32_t> indices;
    std::size_t triangleCount() const { return indices.size() / 3; }
};

// Unit shapes centred on the origin, sizes in world units.
MeshData MakeSphere(int segments = 16, int rings = 10);      ///< diameter 1
MeshData MakeBox();                                          ///< 1 x 1 x 1
MeshData MakeCylinder(int segments = 16);                    ///< diameter 1, height 2 along Y
MeshData MakeCapsule(int segments = 16, int rings = 8);      ///< diameter 1, height 2 along Y
MeshData MakeCone(int segments = 16);                        ///< base diameter 1 at y=-0.5, tip at y=+0.5
MeshData MakePlane();                                        ///< 10 x 10 in XZ, facing +Y
MeshData MakeQuad();                                         ///< 1 x 1 in XY, facing -Z (towards a camera behind it)
MeshData MakeCoin(int segments = 24);                        ///< diameter 1, thickness 0.1, faces along ±Z
MeshData MakeArrow();                                        ///< flat on XZ, 1 long, points +Z, 0.1 thick

/// A built-in shape by name: sphere, box (or cube), cylinder, capsule, cone, plane, quad, coin,
/// arrow. Returns false for an unknown name.
bool MakeNamedMesh(std::string_view name, MeshData& out);
/// Every name MakeNamedMesh accepts.
const std::vector<std::string>& BuiltInMeshNames();

/// Empty when the mesh is usable, otherwise what is wrong. A closed mesh must also be watertight
/// with consistent winding (every edge shared by exactly two triangles in opposite directions).
std::string CheckMesh(const MeshData& mesh, bool closed);

}  // namespace magnetar

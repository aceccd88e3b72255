/*
 * Generates the built-in meshes as positions, unit normals and triangle indices, and checks meshes
 * for consistency. Each Make function feeds a Builder, either directly or through Lathe, Disk and
 * Prism, and then takes the finished data out. Builder settles winding from the vertex normals, so
 * a shape has to get its normals right but not its corner order. Vertices are duplicated wherever
 * normals differ or a ring closes, which is why CheckMesh welds positions before it looks for
 * holes.
 */
#include "platform/render/mesh.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <numbers>
#include <tuple>

#include <glm/geometric.hpp>
#include <glm/vec2.hpp>

namespace magnetar {
namespace {

constexpr float kTau = 2.0f * std::numbers::pi_v<float>;

/// Appends vertices and triangles; triangles are wound to face along their vertex normals.
class Builder {
public:
    // Normalises for the caller, so any non-zero vector will do as a normal. Vertices are not
    // merged; each call adds a new one.
    std::uint32_t Vertex(glm::vec3 p, glm::vec3 n) {
        mesh_.positions.push_back(p);
        mesh_.normals.push_back(glm::normalize(n));
        return static_cast<std::uint32_t>(mesh_.positions.size() - 1);
    }
    void Triangle(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
        const auto& p = mesh_.positions;
        const glm::vec3 face = glm::cross(p[b] - p[a], p[c] - p[a]);
        // Compares the squared length with a small threshold and not with zero, because sin(pi) in
        // float is not exactly 0 and the bottom pole's ring keeps a tiny radius.
        if (glm::dot(face, face) < 1e-12f) return;  // pole and apex rows collapse to points
        const glm::vec3 want = mesh_.normals[a] + mesh_.normals[b] + mesh_.normals[c];
        // A face pointing away from its summed normals has two corners swapped, so callers may
        // list corners in either direction.
        if (glm::dot(face, want) < 0) std::swap(b, c);
        mesh_.indices.insert(mesh_.indices.end(), {a, b, c});
    }
    // Corners must follow the outline, as the split runs from a to c.
    void Quad(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) {
        Triangle(a, b, c);
        Triangle(a, c, d);
    }
    // Moves the mesh out, so it belongs at the very end of a build.
    MeshData Take() { return std::move(mesh_); }

private:
    MeshData mesh_;
};

/// One ring of a surface of revolution around Y.
struct Row {
    float y, radius;
    glm::vec2 normal;  // (outward radial, up)
};

// Joins successive rows with quads. Rows sharing a height or radius are fine, since triangles that
// collapse to nothing are dropped by Triangle.
void Lathe(Builder& b, const std::vector<Row>& rows, int segments) {
    std::vector<std::uint32_t> prev, cur;
    for (const Row& row : rows) {
        cur.clear();
        // Runs to `segments` inclusive: the last vertex repeats the first position, so 16 segments
        // make 17 vertices per row.
        for (int s = 0; s <= segments; ++s) {
            const float a = kTau * static_cast<float>(s) / static_cast<float>(segments);
            const glm::vec3 dir{std::sin(a), 0.0f, std::cos(a)};
            cur.push_back(b.Vertex(dir * row.radius + glm::vec3(0, row.y, 0),
                                   dir * row.normal.x + glm::vec3(0, row.normal.y, 0)));
        }
        if (!prev.empty())
            for (int s = 0; s < segments; ++s) b.Quad(prev[s], prev[s + 1], cur[s + 1], cur[s]);
        // The row just built becomes `prev`; the old one is cleared and reused on the next pass.
        std::swap(prev, cur);
    }
}

/// A flat cap at height y facing `up` (+1 or -1).
void Disk(Builder& b, float y, float radius, float up, int segments) {
    // The cap has its own rim vertices because its normal points along Y while the side's normals
    // point outward; sharing them would smear the edge.
    const glm::vec3 n{0, up, 0};
    const std::uint32_t centre = b.Vertex({0, y, 0}, n);
    std::vector<std::uint32_t> ring;
    for (int s = 0; s <= segments; ++s) {
        const float a = kTau * static_cast<float>(s) / static_cast<float>(segments);
        ring.push_back(b.Vertex({std::sin(a) * radius, y, std::cos(a) * radius}, n));
    }
    for (int s = 0; s < segments; ++s) b.Triangle(centre, ring[s], ring[s + 1]);
}

/// Rows of a sphere of `radius` from the top pole down, the top half lifted by `lift` and the
/// bottom half lowered by it (a capsule when lift > 0).
std::vector<Row> SphereRows(int rings, float radius, float lift) {
    std::vector<Row> rows;
    // Rounds down to an even number of steps so that one row falls exactly on the equator: rings =
    // 5 gives half = 2 and five rows.
    const int half = std::max(1, rings / 2);
    for (int i = 0; i <= 2 * half; ++i) {
        const float phi = std::numbers::pi_v<float> * static_cast<float>(i) / static_cast<float>(2 * half);
        const float ny = std::cos(phi), nr = std::sin(phi);
        // A capsule needs the equator twice, once per half. With radius and lift both 0.5 the rows
        // sit at 0.5 and -0.5, the quads between them form the straight side, and the whole is 2
        // tall.
        if (lift > 0 && i == half) {
            rows.push_back({radius * ny + lift, radius * nr, {nr, ny}});
            rows.push_back({radius * ny - lift, radius * nr, {nr, ny}});
            continue;
        }
        rows.push_back({radius * ny + (i < half ? lift : -lift), radius * nr, {nr, ny}});
    }
    return rows;
}

// Builds the side walls only; the caller adds the caps.
void Prism(Builder& b, const std::vector<glm::vec2>& outline, float halfThickness) {
    // Outline is clockwise seen from above (x right, z up on paper); outward normal is (-dz, dx).
    for (std::size_t i = 0; i < outline.size(); ++i) {
        const glm::vec2 p = outline[i], q = outline[(i + 1) % outline.size()];
        // For the arrow's first edge, (0, 0.5) to (0.3, 0), this gives (0.5, 0, 0.3), pointing out
        // to the right. A counter-clockwise outline would turn the normals inward, and the winding
        // with them.
        const glm::vec3 n{-(q.y - p.y), 0, q.x - p.x};
        // Four new vertices per wall keep its shading flat. C++ may evaluate these calls in any
        // order, but each index still lands on its own corner.
        b.Quad(b.Vertex({p.x, -halfThickness, p.y}, n), b.Vertex({q.x, -halfThickness, q.y}, n),
               b.Vertex({q.x, halfThickness, q.y}, n), b.Vertex({p.x, halfThickness, p.y}, n));
    }
}

// The function must be a pure rotation. A mirror would flip the winding against the normals after
// Builder has settled it.
MeshData Rotated(MeshData m, glm::vec3 (*f)(glm::vec3)) {
    for (auto& p : m.positions) p = f(p);
    for (auto& n : m.normals) n = f(n);
    return m;
}

}  // namespace

MeshData MakeSphere(int segments, int rings) {
    Builder b;
    Lathe(b, SphereRows(std::max(rings, 2), 0.5f, 0.0f), std::max(segments, 3));
    return b.Take();
}

MeshData MakeBox() {
    Builder b;
    for (int axis = 0; axis < 3; ++axis) {
        // Six faces of four vertices each make 24, so no corner shares a normal between faces. The
        // centre lies 0.5 out along the normal, giving a cube with edges of length 1.
        for (float side : {-1.0f, 1.0f}) {
            glm::vec3 n{0}, u{0}, v{0};
            n[axis] = side;
            u[(axis + 1) % 3] = 0.5f;
            v[(axis + 2) % 3] = 0.5f;
            const glm::vec3 c = n * 0.5f;
            b.Quad(b.Vertex(c - u - v, n), b.Vertex(c + u - v, n), b.Vertex(c + u + v, n), b.Vertex(c - u + v, n));
        }
    }
    return b.Take();
}

MeshData MakeCylinder(int segments) {
    segments = std::max(segments, 3);
    Builder b;
    // The side has equal radii and level normals; the two disks close it into a solid 2 tall and 1
    // wide.
    Lathe(b, {{1.0f, 0.5f, {1, 0}}, {-1.0f, 0.5f, {1, 0}}}, segments);
    Disk(b, 1.0f, 0.5f, 1.0f, segments);
    Disk(b, -1.0f, 0.5f, -1.0f, segments);
    return b.Take();
}

MeshData MakeCapsule(int segments, int rings) {
    Builder b;
    Lathe(b, SphereRows(std::max(rings, 2), 0.5f, 0.5f), std::max(segments, 3));
    return b.Take();
}

MeshData MakeCone(int segments) {
    segments = std::max(segments, 3);
    Builder b;
    // Going down, the side moves by (0.5, -1), and (1, 0.5) is perpendicular to that: 0.5 - 0.5 =
    // 0.
    const glm::vec2 slant = glm::normalize(glm::vec2(1.0f, 0.5f));  // side rises 1 over 0.5 radius
    // The apex row has zero radius but still one vertex per segment, so each strip of the side
    // keeps its own normal at the tip.
    Lathe(b, {{0.5f, 0.0f, slant}, {-0.5f, 0.5f, slant}}, segments);
    Disk(b, -0.5f, 0.5f, -1.0f, segments);
    return b.Take();
}

MeshData MakePlane() {
    Builder b;
    const glm::vec3 n{0, 1, 0};
    // A single-sided 10 by 10 sheet facing up; it has open edges, so CheckMesh accepts it only
    // with `closed` false.
    b.Quad(b.Vertex({-5, 0, -5}, n), b.Vertex({5, 0, -5}, n), b.Vertex({5, 0, 5}, n), b.Vertex({-5, 0, 5}, n));
    return b.Take();
}

MeshData MakeQuad() {
    Builder b;
    // Faces -Z, towards a viewer who looks along +Z.
    const glm::vec3 n{0, 0, -1};
    b.Quad(b.Vertex({-0.5f, -0.5f, 0}, n), b.Vertex({0.5f, -0.5f, 0}, n), b.Vertex({0.5f, 0.5f, 0}, n),
           b.Vertex({-0.5f, 0.5f, 0}, n));
    return b.Take();
}

MeshData MakeCoin(int segments) {
    segments = std::max(segments, 3);
    Builder b;
    Lathe(b, {{0.05f, 0.5f, {1, 0}}, {-0.05f, 0.5f, {1, 0}}}, segments);
    Disk(b, 0.05f, 0.5f, 1.0f, segments);
    Disk(b, -0.05f, 0.5f, -1.0f, segments);
    // Built around Y, then stood up so its faces look along Z.
    return Rotated(b.Take(), [](glm::vec3 v) { return glm::vec3(v.x, -v.z, v.y); });
}

MeshData MakeArrow() {
    Builder b;
    const float h = 0.05f;
    // Index 0 is the tip, 1 and 6 the barbs, 2 and 5 the shoulders, 3 and 4 the shaft's end. The
    // caps below use these numbers, so a change of order must be made in both places.
    const std::vector<glm::vec2> outline = {{0, 0.5f},     {0.3f, 0},     {0.15f, 0}, {0.15f, -0.5f},
                                            {-0.15f, -0.5f}, {-0.15f, 0}, {-0.3f, 0}};
    Prism(b, outline, h);
    // The same corner order serves the top and bottom caps, because Triangle turns it to suit the
    // normal.
    for (float side : {-1.0f, 1.0f}) {
        const glm::vec3 n{0, side, 0};
        auto v = [&](std::size_t i) { return b.Vertex({outline[i].x, side * h, outline[i].y}, n); };
        // A fan from the tip to every shoulder point keeps the cap free of T-junctions.
        b.Triangle(v(0), v(1), v(2));
        b.Triangle(v(0), v(2), v(5));
        b.Triangle(v(0), v(5), v(6));
        b.Quad(v(2), v(3), v(4), v(5));  // shaft
    }
    return b.Take();
}

const std::vector<std::string>& BuiltInMeshNames() {
    // Must list the same names as MakeNamedMesh; "box" and "cube" are two names for one mesh.
    static const std::vector<std::string> names = {"sphere", "box",  "cube", "cylinder", "capsule",
                                                   "cone",   "plane", "quad", "coin",     "arrow"};
    return names;
}

// An unknown name returns false and leaves `out` as it was.
bool MakeNamedMesh(std::string_view name, MeshData& out) {
    if (name == "sphere") out = MakeSphere();
    else if (name == "box" || name == "cube") out = MakeBox();
    else if (name == "cylinder") out = MakeCylinder();
    else if (name == "capsule") out = MakeCapsule();
    else if (name == "cone") out = MakeCone();
    else if (name == "plane") out = MakePlane();
    else if (name == "quad") out = MakeQuad();
    else if (name == "coin") out = MakeCoin();
    else if (name == "arrow") out = MakeArrow();
    else return false;
    return true;
}

// Returns an empty string for a good mesh, otherwise the first problem found. Sizes and indices
// are checked first because the later loops index positions and normals without further tests.
std::string CheckMesh(const MeshData& mesh, bool closed) {
    const std::size_t n = mesh.positions.size();
    if (n == 0 || mesh.indices.empty()) return "empty mesh";
    if (mesh.normals.size() != n) return "normal count differs from position count";
    if (mesh.indices.size() % 3 != 0) return "index count is not a multiple of 3";
    for (std::uint32_t i : mesh.indices)
        if (i >= n) return "index " + std::to_string(i) + " out of range";
    // The negated comparison makes a NaN length fail as well.
    for (const glm::vec3& nv : mesh.normals)
        if (!(std::abs(glm::length(nv) - 1.0f) < 1e-3f)) return "normal is not unit length";
    // Positions are welded on a fine grid so seams with duplicated vertices still pair up.
    std::map<std::tuple<long, long, long>, int> weld;
    auto id = [&](std::uint32_t i) {
        // Cells are 0.0001 wide, so 0.5 becomes 5000 and the rounding error between a ring's first
        // and last vertex disappears.
        const glm::vec3 p = mesh.positions[i] * 1e4f;
        auto key = std::make_tuple(std::lround(p.x), std::lround(p.y), std::lround(p.z));
        // emplace leaves an existing entry alone, so a known position returns its old id and a new
        // one gets the next number.
        return weld.emplace(key, static_cast<int>(weld.size())).first->second;
    };
    std::map<std::pair<int, int>, int> edges;
    for (std::size_t t = 0; t < mesh.indices.size(); t += 3) {
        const std::uint32_t a = mesh.indices[t], b = mesh.indices[t + 1], c = mesh.indices[t + 2];
        const glm::vec3 face = glm::cross(mesh.positions[b] - mesh.positions[a], mesh.positions[c] - mesh.positions[a]);
        // This limit on the cross product's length is far below the one Builder drops triangles
        // at, about 1e-6, so what Builder keeps passes here.
        if (glm::length(face) < 1e-9f) return "degenerate triangle " + std::to_string(t / 3);
        const glm::vec3 avg = mesh.normals[a] + mesh.normals[b] + mesh.normals[c];
        if (glm::dot(face, avg) <= 0) return "triangle " + std::to_string(t / 3) + " faces against its normals";
        const std::array<int, 3> w = {id(a), id(b), id(c)};
        // Counts edges with their direction, so (1, 2) and (2, 1) are separate entries.
        for (int e = 0; e < 3; ++e) ++edges[{w[e], w[(e + 1) % 3]}];
    }
    if (!closed) return {};
    for (const auto& [edge, count] : edges) {
        // In a closed surface two neighbours run along their shared edge in opposite directions,
        // so each direction occurs once. A missing reverse means a hole; a count of 2 means faces
        // that overlap or disagree in winding.
        auto back = edges.find({edge.second, edge.first});
        if (count != 1 || back == edges.end() || back->second != 1) return "mesh is not watertight with consistent winding";
    }
    return {};
}

}  // namespace magnetar

/*
 * Collects the meshes, spheres and blob shadows of a frame on the CPU and issues their OpenGL
 * draws together at its end. BeginFrame fixes the camera and empties the queues, DrawMesh and
 * DrawSphere fill them, and EndFrame uploads and draws: opaque spheres, opaque meshes, shadows,
 * background, then transparent meshes. The light must be set before objects are queued, since
 * shadows are computed at that moment. Meshes are uploaded once and found again by name through
 * ids that start at 1, with 0 meaning none. A current GL context is needed throughout, destruction
 * included.
 */
#include "platform/render/renderer.hpp"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include <epoxy/gl.h>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "platform/render/gl_program.hpp"
#include "platform/render/gl_shaders.hpp"

namespace magnetar {
namespace {

// The layout is read directly by PointMeshInstances: four columns of the matrix, then the colour.
// Changing the fields means changing the attribute setup with them.
struct MeshInstance {
    glm::mat4 model;
    glm::vec4 color;
};
struct PointInstance {
    glm::vec4 shape;  // centre + radius
    glm::vec4 color;
};

struct GpuMesh {
    GLuint vao = 0, vbo = 0, ebo = 0;
    GLsizei indexCount = 0;
};

// Instances sharing a mesh, lighting mode and transparency, drawn in one call. firstInStaging is
// the batch's start in the combined upload and is set anew in EndFrame.
struct Batch {
    MeshId mesh = 0;
    bool lit = true, transparent = false;
    std::vector<MeshInstance> items;
    std::size_t firstInStaging = 0;
};

class Program {
public:
    GLuint id = 0;
    // Locations are cached by name, including the -1 of a uniform the program lacks, which
    // glUniform calls silently ignore. The cache belongs to one linked id, so relinking into the
    // same object would leave it stale.
    GLint Uniform(const char* name) {
        auto it = cache_.find(name);
        if (it != cache_.end()) return it->second;
        return cache_[name] = glGetUniformLocation(id, name);
    }
    // The setters act on the program in use, not on this object's id, so glUseProgram must come
    // first.
    void Set(const char* name, const glm::mat4& m) { glUniformMatrix4fv(Uniform(name), 1, GL_FALSE, glm::value_ptr(m)); }
    void Set(const char* name, glm::vec3 v) { glUniform3fv(Uniform(name), 1, glm::value_ptr(v)); }
    void Set(const char* name, glm::vec2 v) { glUniform2fv(Uniform(name), 1, glm::value_ptr(v)); }
    void Set(const char* name, float v) { glUniform1f(Uniform(name), v); }

private:
    std::unordered_map<std::string, GLint> cache_;
};

bool Link(Program& p, const std::string& vs, const std::string& fs, std::string& error) {
    p.id = gl::LinkProgram(vs.c_str(), fs.c_str(), error);
    return p.id != 0;
}

// With a buffer bound, GL reads the pointer argument of an attribute as a byte offset.
void* Offset(std::size_t bytes) { return reinterpret_cast<void*>(bytes); }

/// Points the per-instance attributes of a mesh VAO at `first` in the mesh instance buffer.
void PointMeshInstances(GLuint buffer, std::size_t first) {
    // The attribute calls record whichever array buffer is bound, so it is bound first; the target
    // VAO must be bound by the caller. A matrix takes four attribute locations, one per column,
    // here 2 to 5, and the colour takes 6. Starting at `first` through the offsets lets all
    // batches share one buffer without a base-instance draw call, which GL 3.3 does not have.
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    const std::size_t base = first * sizeof(MeshInstance);
    for (GLuint c = 0; c < 4; ++c)
        glVertexAttribPointer(2 + c, 4, GL_FLOAT, GL_FALSE, sizeof(MeshInstance), Offset(base + c * sizeof(glm::vec4)));
    glVertexAttribPointer(6, 4, GL_FLOAT, GL_FALSE, sizeof(MeshInstance), Offset(base + offsetof(MeshInstance, color)));
}

/// One corner of a camera-facing quad: spheres and shadow blobs are expanded on the CPU because
/// llvmpipe runs its whole vertex pipeline once per instance, which costs far more than four
/// vertices of one plain draw.
struct QuadVertex {
    glm::vec2 corner;
    glm::vec4 shape;
    glm::vec4 color;
};

void PointQuadVertices(GLuint buffer) {
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(QuadVertex), Offset(offsetof(QuadVertex, corner)));
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(QuadVertex), Offset(offsetof(QuadVertex, shape)));
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(QuadVertex), Offset(offsetof(QuadVertex, color)));
}

void AppendQuads(const PointInstance* items, std::size_t n, std::vector<QuadVertex>& out) {
    static constexpr glm::vec2 kCorners[4] = {{-1, -1}, {1, -1}, {-1, 1}, {1, 1}};
    // Each item becomes four vertices that differ only in their corner, in the order the index
    // pattern in UploadQuads expects.
    for (std::size_t i = 0; i < n; ++i)
        for (glm::vec2 c : kCorners) out.push_back({c, items[i].shape, items[i].color});
}

/// A per-frame instance buffer that grows but is never re-allocated at the same size: llvmpipe
/// stalls for seconds now and then when a buffer is orphaned every frame.
struct StreamBuffer {
    GLuint id = 0;
    std::size_t capacity = 0;
};

template <class T>
void Stream(StreamBuffer& buffer, const std::vector<T>& data) {
    glBindBuffer(GL_ARRAY_BUFFER, buffer.id);
    const std::size_t bytes = data.size() * sizeof(T);
    if (bytes > buffer.capacity) {
        // Growth at least doubles: with 1000 bytes of capacity, 1200 needed gives 2000, and 5000
        // needed gives 5000. The buffer name stays the same, so attribute pointers already
        // recorded in VAOs remain valid.
        buffer.capacity = std::max(bytes, buffer.capacity * 2);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(buffer.capacity), nullptr, GL_DYNAMIC_DRAW);
    }
    if (bytes > 0) glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), data.data());
}

}  // namespace

struct Renderer::Impl {
    std::vector<GpuMesh> meshes;  // MeshId - 1
    std::unordered_map<std::string, MeshId> byName;
    Program meshProgram, sphereProgram, exactSphereProgram, shadowProgram, skyProgram;
    StreamBuffer meshInstances, sphereInstances, shadowInstances;
    GLuint quadIndices = 0;
    std::size_t quadIndexCapacity = 0;  // quads the index buffer covers
    std::vector<QuadVertex> quadStaging;
    GLuint sphereVao = 0, shadowVao = 0, skyVao = 0;

    std::vector<Batch> batches;
    std::unordered_map<std::uint64_t, std::size_t> batchIndex;
    std::vector<MeshInstance> staging;
    // Two bits choose the list: an unlit sphere with flat depth goes to 0, a lit one with exact
    // depth to 3. The depth lists run parallel to these and must grow and clear with them.
    std::vector<PointInstance> spheres[4];  // [lit * 2 + exact]
    std::vector<float> sphereDepths[4];     // forward distance of each, for near-to-far order
    std::vector<std::uint32_t> bucketCounts;
    std::vector<PointInstance> sphereStaging;
    glm::vec3 forward{0, 0, 1};
    float pixelsPerUnitAtOne = 1;  // on-screen size of one world unit at forward distance 1
    std::vector<PointInstance> shadows;

    CameraPose pose;
    Lens lens;
    glm::ivec2 size{1, 1};
    ClearSettings clear;
    glm::mat4 view{1}, proj{1}, viewProj{1};

    ~Impl();
    bool Build(std::string& error);
    GpuMesh Upload(const MeshData& mesh);
    Batch& BatchFor(MeshId mesh, bool lit, bool transparent);
    void AddShadow(glm::vec3 centre, float radius, const LightSettings& light);
    void SetLighting(Program& p, const SkyGradient& sky, const LightSettings& light, bool lit);
    /// Uploads the quads of `items` into `buffer` and makes the shared index buffer cover them.
    void UploadQuads(StreamBuffer& buffer, GLuint vao, const std::vector<PointInstance>& items);
};

void Renderer::Impl::UploadQuads(StreamBuffer& buffer, GLuint vao, const std::vector<PointInstance>& items) {
    quadStaging.clear();
    quadStaging.reserve(items.size() * 4);
    AppendQuads(items.data(), items.size(), quadStaging);
    Stream(buffer, quadStaging);
    // The element buffer binding is part of the VAO, so the VAO has to be bound before the index
    // upload below reaches the shared index buffer. It is left bound for the caller's draw.
    glBindVertexArray(vao);
    if (items.size() <= quadIndexCapacity) return;
    // The indices depend only on the quad number, so they are rebuilt just when more quads are
    // needed than ever before. Spheres and shadows share them, whichever grew them.
    quadIndexCapacity = std::max(items.size(), quadIndexCapacity * 2);
    std::vector<std::uint32_t> indices;
    indices.reserve(quadIndexCapacity * 6);
    for (std::uint32_t q = 0; q < quadIndexCapacity; ++q) {
        // Quad 2 starts at vertex 8 and gets the triangles 8, 9, 10 and 10, 9, 11, which share the
        // diagonal from 9 to 10.
        const std::uint32_t v = q * 4;
        indices.insert(indices.end(), {v, v + 1, v + 2, v + 2, v + 1, v + 3});
    }
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(std::uint32_t)), indices.data(),
                 GL_STATIC_DRAW);
}

// GL ignores the name 0 in these delete calls, so this also cleans up after a Build that stopped
// halfway.
Renderer::Impl::~Impl() {
    for (GpuMesh& m : meshes) {
        glDeleteVertexArrays(1, &m.vao);
        glDeleteBuffers(1, &m.vbo);
        glDeleteBuffers(1, &m.ebo);
    }
    GLuint buffers[] = {meshInstances.id, sphereInstances.id, shadowInstances.id, quadIndices};
    glDeleteBuffers(4, buffers);
    GLuint vaos[] = {sphereVao, shadowVao, skyVao};
    glDeleteVertexArrays(3, vaos);
    for (Program* p : {&meshProgram, &sphereProgram, &exactSphereProgram, &shadowProgram, &skyProgram})
        if (p->id) glDeleteProgram(p->id);
}

bool Renderer::Impl::Build(std::string& error) {
    // GLSL requires the version line before other code, so it leads each shader and the
    // EXACT_DEPTH define follows it. That define makes two sphere programs from one source.
    const std::string head = "#version 330 core\n";
    // Exact impostor depth costs early depth rejection (llvmpipe shades every covered pixel),
    // so only spheres big on screen get it; small ones keep their front quad's flat depth.
    // Declaring conservative depth instead would keep early rejection, but llvmpipe then stalls
    // for seconds on some frames.
    using namespace gl_shaders;
    const std::string sphereVs = head + kSphereVertex;
    if (!Link(meshProgram, head + kMeshVertex, head + kLighting + kMeshFragment, error) ||
        !Link(sphereProgram, sphereVs, head + kLighting + kSphereFragment, error) ||
        !Link(exactSphereProgram, sphereVs, head + "#define EXACT_DEPTH\n" + kLighting + kSphereFragment, error) ||
        !Link(shadowProgram, head + kShadowVertex, head + kShadowFragment, error) ||
        !Link(skyProgram, head + kSkyVertex, head + kSkyFragment, error))
        return false;

    // The buffers need names before the VAOs are set up, because the attribute pointers record
    // them. Their storage is allocated later, by the first upload.
    glGenBuffers(1, &meshInstances.id);
    glGenBuffers(1, &sphereInstances.id);
    glGenBuffers(1, &shadowInstances.id);
    glGenBuffers(1, &quadIndices);
    for (auto [vao, vertices] : {std::pair{&sphereVao, sphereInstances.id}, std::pair{&shadowVao, shadowInstances.id}}) {
        glGenVertexArrays(1, vao);
        glBindVertexArray(*vao);
        for (GLuint a : {0u, 1u, 2u}) glEnableVertexAttribArray(a);
        PointQuadVertices(vertices);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, quadIndices);
    }
    // The background needs no vertex data, but the core profile refuses to draw without a bound
    // VAO, so an empty one is kept.
    glGenVertexArrays(1, &skyVao);
    glBindVertexArray(0);
    return true;
}

// Positions and normals are interleaved as six floats per vertex. A normal is read for each
// position, so the normals must be at least as many; AddMesh runs CheckMesh before calling this.
GpuMesh Renderer::Impl::Upload(const MeshData& mesh) {
    GpuMesh g;
    std::vector<float> interleaved;
    interleaved.reserve(mesh.positions.size() * 6);
    for (std::size_t i = 0; i < mesh.positions.size(); ++i) {
        const glm::vec3 p = mesh.positions[i], n = mesh.normals[i];
        interleaved.insert(interleaved.end(), {p.x, p.y, p.z, n.x, n.y, n.z});
    }
    glGenVertexArrays(1, &g.vao);
    glBindVertexArray(g.vao);
    glGenBuffers(1, &g.vbo);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(interleaved.size() * sizeof(float)), interleaved.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float), Offset(3 * sizeof(float)));
    glGenBuffers(1, &g.ebo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ebo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.indices.size() * sizeof(std::uint32_t)),
                 mesh.indices.data(), GL_STATIC_DRAW);
    g.indexCount = static_cast<GLsizei>(mesh.indices.size());
    for (GLuint a = 2; a <= 6; ++a) {
        glEnableVertexAttribArray(a);
        // A divisor of 1 advances these attributes once per instance instead of once per vertex,
        // so all vertices of an object share its matrix and colour.
        glVertexAttribDivisor(a, 1);
    }
    PointMeshInstances(meshInstances.id, 0);
    glBindVertexArray(0);
    return g;
}

Batch& Renderer::Impl::BatchFor(MeshId mesh, bool lit, bool transparent) {
    // The two flags fill the low bits below the mesh id: mesh 3, lit and opaque, gives 3 * 4 + 2 =
    // 14. Batches stay in place between frames with their items emptied, so their storage is
    // reused.
    const std::uint64_t key = (std::uint64_t{mesh} << 2) | (lit ? 2u : 0u) | (transparent ? 1u : 0u);
    auto [it, added] = batchIndex.try_emplace(key, batches.size());
    if (added) batches.push_back(Batch{mesh, lit, transparent, {}, 0});
    // The reference is good until the next new batch, which may move the vector.
    return batches[it->second];
}

void Renderer::Impl::AddShadow(glm::vec3 centre, float radius, const LightSettings& light) {
    const float height = centre.y - light.shadowPlaneY;
    // A caster lying wholly below the ground plane throws no blob; one partly sunk in it still
    // does.
    if (height < -radius || radius <= 0) return;
    // The blob fades and spreads as its caster rises, and is gone a few sizes up.
    const float fade = 1.0f - std::clamp(height / (radius * 10.0f + 2.0f), 0.0f, 1.0f);
    if (fade <= 0.01f) return;
    const float r = radius * (1.1f + 0.3f * (1.0f - fade));
    // The small lift keeps the blob from lying exactly in the ground plane, where the two would
    // compete in the depth test.
    shadows.push_back({{centre.x, light.shadowPlaneY + 0.002f, centre.z, r}, {0, 0, 0, light.shadowOpacity * fade}});
}

void Renderer::Impl::SetLighting(Program& p, const SkyGradient& sky, const LightSettings& light, bool lit) {
    // Normalising a zero vector would give NaN, so a direction that is nearly zero becomes
    // straight down.
    const glm::vec3 dir = glm::length(light.direction) > 1e-6f ? glm::normalize(light.direction) : glm::vec3(0, -1, 0);
    p.Set("uLightDir", dir);
    p.Set("uLightColor", light.color * light.intensity);
    p.Set("uAmbientSky", light.ambientSky);
    p.Set("uAmbientGround", light.ambientGround);
    p.Set("uCameraPos", pose.position);
    // Fog fades towards what lies behind the scene: the horizon colour with a sky, the clear
    // colour without. It reads the clear settings and pose stored by BeginFrame.
    p.Set("uFogColor", clear.sky ? sky.horizon : clear.color);
    p.Set("uFogRange", glm::vec2(sky.fogStart, sky.fogEnd));
    p.Set("uLit", lit ? 1.0f : 0.0f);
}

std::unique_ptr<Renderer> Renderer::Create(std::string* error) {
    auto impl = std::make_unique<Impl>();
    std::string err;
    // On failure the impl is destroyed on return, which releases the programs already linked.
    if (!impl->Build(err)) {
        if (error) *error = "renderer shaders: " + err;
        return nullptr;
    }
    return std::unique_ptr<Renderer>(new Renderer(std::move(impl)));
}

Renderer::Renderer(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
// Defined here, where Impl is complete, because destroying the unique_ptr needs its full type.
Renderer::~Renderer() = default;

// A built-in shape is generated and uploaded at its first request and found by name afterwards. An
// unknown name is not remembered, so it is tried again on each call.
MeshId Renderer::FindMesh(std::string_view name) {
    auto it = impl_->byName.find(std::string(name));
    if (it != impl_->byName.end()) return it->second;
    MeshData data;
    if (!MakeNamedMesh(name, data)) return 0;
    return AddMesh(std::string(name), data);
}

MeshId Renderer::AddMesh(const std::string& name, const MeshData& mesh) {
    if (!CheckMesh(mesh, false).empty()) return 0;
    GpuMesh g = impl_->Upload(mesh);
    auto it = impl_->byName.find(name);
    if (it != impl_->byName.end()) {
        // Replacing a mesh keeps its id, so ids held elsewhere draw the new shape. The upload
        // comes first, and a mesh that fails the check leaves the old one untouched.
        GpuMesh& old = impl_->meshes[it->second - 1];
        glDeleteVertexArrays(1, &old.vao);
        glDeleteBuffers(1, &old.vbo);
        glDeleteBuffers(1, &old.ebo);
        old = g;
        return it->second;
    }
    impl_->meshes.push_back(g);
    const auto id = static_cast<MeshId>(impl_->meshes.size());
    impl_->byName[name] = id;
    return id;
}

void Renderer::BeginFrame(const CameraPose& pose, const Lens& lens, glm::ivec2 size, const ClearSettings& clear) {
    Impl& m = *impl_;
    m.pose = pose;
    m.lens = lens;
    // At least one pixel each way keeps the aspect ratio below from dividing by zero, as with a
    // minimised window.
    m.size = glm::max(size, glm::ivec2(1));
    m.clear = clear;
    m.view = ViewMatrix(pose);
    m.proj = ProjectionMatrix(lens, static_cast<float>(m.size.x) / static_cast<float>(m.size.y));
    m.viewProj = m.proj * m.view;
    // Clearing keeps the capacity, so a steady scene soon stops allocating here.
    for (Batch& b : m.batches) b.items.clear();
    for (auto& list : m.spheres) list.clear();
    for (auto& list : m.sphereDepths) list.clear();
    m.forward = glm::normalize(pose.rotation) * glm::vec3(0, 0, 1);
    // Clip space spans two units over the viewport height, hence the half. With a height of 1080
    // and proj[1][1] of 1.732, one unit at distance 1 covers about 935 pixels, and half that at
    // distance 2.
    m.pixelsPerUnitAtOne = static_cast<float>(m.size.y) * 0.5f * m.proj[1][1];
    m.shadows.clear();
}

void Renderer::DrawMesh(MeshId mesh, const glm::mat4& model, const glm::vec4& color, DrawStyle style) {
    if (mesh == 0 || mesh > impl_->meshes.size()) return;
    impl_->BatchFor(mesh, style.lit, color.a < 0.999f).items.push_back({model, color});
    if (style.castShadow) {
        // The lengths of the first and third columns are the object's X and Z scales, whatever its
        // rotation. Scales of 2 and 4 give a blob radius of 2, half the larger one.
        const float rx = glm::length(glm::vec3(model[0])), rz = glm::length(glm::vec3(model[2]));
        impl_->AddShadow(glm::vec3(model[3]), 0.5f * std::max(rx, rz), light_);
    }
}

void Renderer::DrawSphere(glm::vec3 centre, float radius, const glm::vec4& color, DrawStyle style) {
    // Written this way, the test rejects a NaN radius along with zero and negative ones.
    if (!(radius > 0)) return;
    if (color.a < 0.999f) {
        // Blended spheres go through the mesh path so they can be sorted with other glass.
        DrawMesh(FindMesh("sphere"), glm::scale(glm::translate(glm::mat4(1), centre), glm::vec3(radius * 2)), color, style);
        return;
    }
    const float depth = glm::dot(centre - impl_->pose.position, impl_->forward);
    // This compares the on-screen radius with the limit, multiplying by the distance instead of
    // dividing. The floor on the distance keeps a sphere whose centre is level with or behind the
    // eye on the exact side unless it is minute.
    const bool exact = radius * impl_->pixelsPerUnitAtOne > kExactSpherePixels * std::max(depth, 1e-3f);
    const int list = (style.lit ? 2 : 0) + (exact ? 1 : 0);
    impl_->spheres[list].push_back({{centre, radius}, color});
    impl_->sphereDepths[list].push_back(depth);
    if (style.castShadow) impl_->AddShadow(centre, radius, light_);
}

namespace {

/// Appends `items` to `out` roughly nearest first (a counting sort into depth buckets), so the
/// depth test can reject hidden marbles of a dense crowd before they are shaded.
void AppendNearToFar(const std::vector<PointInstance>& items, const std::vector<float>& depths,
                     std::vector<std::uint32_t>& counts, std::vector<PointInstance>& out) {
    constexpr std::size_t kBuckets = 512;
    const std::size_t base = out.size();
    // Short lists are copied in their queued order, since sorting them would gain little.
    if (items.size() < 64) {
        out.insert(out.end(), items.begin(), items.end());
        return;
    }
    const auto [lo, hi] = std::minmax_element(depths.begin(), depths.end());
    // The nearest item maps to bucket 0 and the farthest to 511. For depths from 2 to 12 the scale
    // is 51.1, so depth 7 lands in bucket 255. The lower bound on the range avoids dividing by
    // zero when all depths are equal.
    const float scale = static_cast<float>(kBuckets - 1) / std::max(*hi - *lo, 1e-6f);
    auto bucketOf = [&](float d) { return static_cast<std::size_t>((d - *lo) * scale); };
    counts.assign(kBuckets + 1, 0);
    // Counts are stored one place up, so after the running sum counts[b] is where bucket b starts.
    // The last loop advances that start with each item placed, which keeps items of one bucket in
    // queued order.
    for (float d : depths) ++counts[bucketOf(d) + 1];
    for (std::size_t b = 1; b <= kBuckets; ++b) counts[b] += counts[b - 1];
    out.resize(base + items.size());
    for (std::size_t i = 0; i < items.size(); ++i) out[base + counts[bucketOf(depths[i])]++] = items[i];
}

}  // namespace

void Renderer::DrawSpheres() {
    Impl& m = *impl_;
    m.sphereStaging.clear();
    std::size_t first[4];
    for (int k = 0; k < 4; ++k) {
        first[k] = m.sphereStaging.size();
        AppendNearToFar(m.spheres[k], m.sphereDepths[k], m.bucketCounts, m.sphereStaging);
    }
    if (m.sphereStaging.empty()) return;
    // All four lists go up in one upload, which also leaves the sphere VAO bound for the draws
    // below.
    m.UploadQuads(m.sphereInstances, m.sphereVao, m.sphereStaging);
    glDisable(GL_CULL_FACE);  // the quad's winding depends on how it was turned to face the eye
    for (int k = 0; k < 4; ++k) {
        if (m.spheres[k].empty()) continue;
        Program& p = (k & 1) ? m.exactSphereProgram : m.sphereProgram;
        glUseProgram(p.id);
        p.Set("uViewProj", m.viewProj);
        m.SetLighting(p, sky_, light_, (k & 2) != 0);
        const auto n = static_cast<GLsizei>(m.spheres[k].size());
        // The shared indices start at quad 0, so the base vertex moves them to this list: if it
        // begins at sphere 10, vertex 40 is added to each index.
        glDrawElementsBaseVertex(GL_TRIANGLES, 6 * n, GL_UNSIGNED_INT, nullptr, static_cast<GLint>(first[k] * 4));
        ++stats_.drawCalls;
        stats_.instances += n;
        stats_.triangles += 2 * static_cast<std::int64_t>(n);
    }
    glEnable(GL_CULL_FACE);
}

void Renderer::EndFrame() {
    Impl& m = *impl_;
    stats_ = {};
    glViewport(0, 0, m.size.x, m.size.y);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    // Depth writes must be on before the clear, because glClear obeys the depth mask.
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    // Meshes wind front faces counter-clockwise in the left-handed world; the mirror into GL's
    // eye space turns that into clockwise on screen.
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CW);
    const glm::vec3 clearColor = m.clear.sky ? sky_.horizon : m.clear.color;
    glClearColor(clearColor.r, clearColor.g, clearColor.b, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    // Glass is sorted far to near so blending composes correctly.
    const glm::vec3 forward = glm::normalize(m.pose.rotation) * glm::vec3(0, 0, 1);
    m.staging.clear();
    for (Batch& b : m.batches) {
        if (b.transparent && b.items.size() > 1)
            std::sort(b.items.begin(), b.items.end(), [&](const MeshInstance& x, const MeshInstance& y) {
                return glm::dot(glm::vec3(x.model[3]) - m.pose.position, forward) >
                       glm::dot(glm::vec3(y.model[3]) - m.pose.position, forward);
            });
        // Recorded after the sort and before the append, so it points at the batch's first
        // instance in its final order. One upload then serves both the opaque and the transparent
        // pass.
        b.firstInStaging = m.staging.size();
        m.staging.insert(m.staging.end(), b.items.begin(), b.items.end());
    }
    Stream(m.meshInstances, m.staging);

    auto drawBatches = [&](bool transparent) {
        // The lit flag is a uniform, so batches are grouped by it and the uniforms are set twice
        // per pass, not once per batch.
        for (bool lit : {true, false}) {
            glUseProgram(m.meshProgram.id);
            m.meshProgram.Set("uViewProj", m.viewProj);
            m.SetLighting(m.meshProgram, sky_, light_, lit);
            for (const Batch& b : m.batches) {
                if (b.items.empty() || b.transparent != transparent || b.lit != lit) continue;
                const GpuMesh& g = m.meshes[b.mesh - 1];
                glBindVertexArray(g.vao);
                // The VAO still holds the offsets of its last draw, so they are set again for each
                // batch after the VAO is bound.
                PointMeshInstances(m.meshInstances.id, b.firstInStaging);
                const auto n = static_cast<GLsizei>(b.items.size());
                glDrawElementsInstanced(GL_TRIANGLES, g.indexCount, GL_UNSIGNED_INT, nullptr, n);
                ++stats_.drawCalls;
                stats_.instances += n;
                stats_.triangles += static_cast<std::int64_t>(g.indexCount / 3) * n;
            }
        }
    };
    // Marbles first, nearest first: they hide much of the track, whose pixels then fail the
    // depth test before shading.
    DrawSpheres();
    drawBatches(false);

    // Depth writes stay off until the end of the frame. Shadows thus leave the cleared depth where
    // no ground was drawn, which lets the background cover them, and transparent surfaces do not
    // hide one another.
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    if (!m.shadows.empty()) {
        m.UploadQuads(m.shadowInstances, m.shadowVao, m.shadows);
        glUseProgram(m.shadowProgram.id);
        m.shadowProgram.Set("uViewProj", m.viewProj);
        glDisable(GL_CULL_FACE);
        glEnable(GL_POLYGON_OFFSET_FILL);
        // The negative offset pulls the blobs towards the eye in the depth test, so they win over
        // the ground just beneath them even at flat viewing angles.
        glPolygonOffset(-1.0f, -4.0f);
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(6 * m.shadows.size()), GL_UNSIGNED_INT, nullptr);
        glDisable(GL_POLYGON_OFFSET_FILL);
        glEnable(GL_CULL_FACE);
        ++stats_.drawCalls;
        stats_.instances += static_cast<std::int64_t>(m.shadows.size());
        stats_.triangles += 2 * static_cast<std::int64_t>(m.shadows.size());
    }

    // The background goes after opaque geometry (only uncovered pixels pay for it) and after the
    // shadows, so a blob with no ground under it is painted over.
    glDisable(GL_BLEND);
    // Background fragments at exactly the cleared depth must pass, and GL_LESS would reject them.
    glDepthFunc(GL_LEQUAL);
    glUseProgram(m.skyProgram.id);
    m.skyProgram.Set("uInvViewProj", glm::inverse(m.viewProj));
    m.skyProgram.Set("uSkyCameraPos", m.pose.position);
    m.skyProgram.Set("uTop", m.clear.sky ? sky_.top : m.clear.color);
    m.skyProgram.Set("uHorizon", sky_.horizon);
    m.skyProgram.Set("uBottom", sky_.bottom);
    // Keeps the exponent above zero.
    m.skyProgram.Set("uExponent", std::max(sky_.exponent, 0.01f));
    m.skyProgram.Set("uSolid", m.clear.sky ? 0.0f : 1.0f);
    glBindVertexArray(m.skyVao);
    glDisable(GL_CULL_FACE);
    // One triangle without vertex attributes, so its corners have to come from the vertex shader.
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glEnable(GL_CULL_FACE);
    ++stats_.drawCalls;
    ++stats_.triangles;

    glDepthFunc(GL_LESS);
    glEnable(GL_BLEND);
    // Transparent meshes come last so they blend over the finished scene, background included,
    // while the depth test still hides them behind opaque objects.
    drawBatches(true);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    glBindVertexArray(0);
    glUseProgram(0);
}

// Returns four bytes per pixel, bottom row first as GL delivers them; 4 by 2 pixels give 32 bytes.
// A zero or negative side gives an empty result without a GL call.
std::vector<std::uint8_t> Renderer::ReadPixels(glm::ivec2 size) const {
    size = glm::max(size, glm::ivec2(0));
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(size.x) * static_cast<std::size_t>(size.y) * 4);
    if (pixels.empty()) return pixels;
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, size.x, size.y, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

}  // namespace magnetar

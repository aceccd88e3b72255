// Instanced camera-facing particle sprites; the shape of each look is computed in the fragment shader.
#include <memory>

#include <glm/gtc/type_ptr.hpp>

#include "platform/render/gl_program.hpp"
#include "platform/anim/overlay_order.hpp"
#include "platform/anim/particles.hpp"
#include "platform/core/time.hpp"
#include "platform/render/render_components.hpp"
#include "platform/render/render_system.hpp"
#include "platform/render/window.hpp"
#include "platform/services/log.hpp"

namespace magnetar {
namespace {

const char* const kVertex = R"(#version 330 core
layout(location = 0) in vec2 aCorner;
layout(location = 1) in vec4 aPosSize;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec2 aAngleLook;
uniform mat4 uViewProj;
uniform vec3 uRight;
uniform vec3 uUp;
out vec2 vLocal;
out vec4 vColor;
flat out int vLook;
void main() {
    float a = radians(aAngleLook.x);
    vec2 c = vec2(cos(a) * aCorner.x - sin(a) * aCorner.y, sin(a) * aCorner.x + cos(a) * aCorner.y);
    vec3 world = aPosSize.xyz + (uRight * c.x + uUp * c.y) * (0.5 * aPosSize.w);
    gl_Position = uViewProj * vec4(world, 1.0);
    vLocal = aCorner;
    vColor = aColor;
    vLook = int(aAngleLook.y + 0.5);
}
)";

// Look 0 is a soft glow that falls off with the square of the distance to the rim. The others
// compute a signed distance d, negative inside, and fwidth turns it into an edge about one pixel
// wide. Look 4, for example, is a ring from radius 0.54 to 0.90, since abs(r - 0.72) must stay
// below 0.18. The numbers follow the order of ParticleLook, so reordering that enum changes the
// shapes. Colour leaves premultiplied by alpha, which both blend modes rely on.
const char* const kFragment = R"(#version 330 core
in vec2 vLocal;
in vec4 vColor;
flat in int vLook;
out vec4 fragColor;
float Star(vec2 p, float r, float rf) {
    const vec2 k1 = vec2(0.809016994, -0.587785252);
    const vec2 k2 = vec2(-k1.x, k1.y);
    p.x = abs(p.x);
    p -= 2.0 * max(dot(k1, p), 0.0) * k1;
    p -= 2.0 * max(dot(k2, p), 0.0) * k2;
    p.x = abs(p.x);
    p.y -= r;
    vec2 ba = rf * vec2(-k1.y, k1.x) - vec2(0, 1);
    float h = clamp(dot(p, ba) / dot(ba, ba), 0.0, r);
    return length(p - ba * h) * sign(p.y * ba.x - p.x * ba.y);
}
void main() {
    float r = length(vLocal);
    float d;
    if (vLook == 0) {
        float g = clamp(1.0 - r, 0.0, 1.0);
        fragColor = vec4(vColor.rgb * vColor.a, vColor.a) * (g * g);
        return;
    }
    if (vLook == 1) d = r - 0.9;
    else if (vLook == 2) { vec2 q = abs(vLocal) - vec2(0.55, 0.8); d = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - 0.1; }
    else if (vLook == 3) d = Star(vLocal, 0.95, 0.5) - 0.04;
    else d = abs(r - 0.72) - 0.18;
    float w = max(fwidth(d), 1e-4);
    float cov = clamp(0.5 - d / w, 0.0, 1.0);
    fragColor = vec4(vColor.rgb * vColor.a, vColor.a) * cov;
}
)";

// Uploaded as raw bytes: ten floats, 40 bytes, with the members at offsets 0, 16 and 32. Point
// repeats these offsets, so change both together.
struct Instance {
    glm::vec4 posSize;
    glm::vec4 color;
    glm::vec2 angleLook;
};

// The two vectors are kept between frames so that their capacity is reused.
struct Gpu {
    GLuint program = 0, vao = 0, corners = 0, instances = 0;
    GLint viewProj = -1, right = -1, up = -1;
    bool failed = false;
    std::vector<Instance> blended, added;

    bool Build() {
        std::string error;
        program = gl::LinkProgram(kVertex, kFragment, error);
        if (!program) {
            Log::Error("particles: shaders did not build: " + error);
            // Keeps later frames from compiling again and repeating the error.
            failed = true;
            return false;
        }
        viewProj = glGetUniformLocation(program, "uViewProj");
        right = glGetUniformLocation(program, "uRight");
        up = glGetUniformLocation(program, "uUp");
        glGenVertexArrays(1, &vao);
        glBindVertexArray(vao);
        const float quad[] = {-1, -1, 1, -1, -1, 1, 1, 1};
        glGenBuffers(1, &corners);
        glBindBuffer(GL_ARRAY_BUFFER, corners);
        glBufferData(GL_ARRAY_BUFFER, sizeof quad, quad, GL_STATIC_DRAW);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
        glGenBuffers(1, &instances);
        glBindBuffer(GL_ARRAY_BUFFER, instances);
        // A divisor of 1 advances these attributes once per sprite instead of once per corner.
        // Their pointers are left to Point, because they depend on where a batch starts.
        for (GLuint a = 1; a <= 3; ++a) {
            glEnableVertexAttribArray(a);
            glVertexAttribDivisor(a, 1);
        }
        glBindVertexArray(0);
        return true;
    }
    // Aims the instance attributes at the batch starting at element `first`; with 50 blended
    // sprites in front, the additive batch starts at byte 2000. Shifting the pointers stands in
    // for a base-instance draw, which GL 3.3 does not have. The pointers are stored in the bound
    // vertex array, so g.vao must be bound first.
    void Point(std::size_t first) const {
        glBindBuffer(GL_ARRAY_BUFFER, instances);
        const auto base = first * sizeof(Instance);
        glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(Instance), reinterpret_cast<void*>(base));
        glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(Instance), reinterpret_cast<void*>(base + 16));
        glVertexAttribPointer(3, 2, GL_FLOAT, GL_FALSE, sizeof(Instance), reinterpret_cast<void*>(base + 32));
    }
    // Deletes no GL objects, since the context may be gone by then; ShutdownParticleGraphics does
    // that beforehand.
    ~Gpu() = default;
};

// Shared by all scenes and created at the first draw that has particles, when a context is
// current.
Gpu* g_gpu = nullptr;

void Collect(ParticleSystem& ps, std::vector<Instance>& out) {
    const bool local = ps.space == SimulationSpace::Local;
    const Mat4 m = ps.transform().LocalToWorld();
    const float look = static_cast<float>(ps.look);
    for (const Particle& p : ps.particles()) {
        const Color c = ps.ColorAt(p);
        // Nearly transparent particles are dropped here and cost no upload or fill.
        if (c.a <= 0.002f) continue;
        const Vec3 pos = local ? Vec3(m * Vec4(p.position, 1)) : p.position;
        out.push_back({{pos, ps.SizeAt(p)}, {c.r, c.g, c.b, c.a}, {p.angle, look}});
    }
}

}  // namespace

void DrawParticles(Scene& scene, const CameraPose& camera, const Lens& lens, glm::ivec2 size) {
    auto* world = scene.GetSystem<ParticleWorld>();
    if (!world) return;
    const auto systems = world->Live();
    if (systems.empty()) return;
    // The object is kept even when Build fails, so its failed flag can stop later attempts.
    if (!g_gpu) {
        g_gpu = new Gpu;
        g_gpu->Build();
    }
    Gpu& g = *g_gpu;
    if (g.failed) return;
    g.blended.clear();
    g.added.clear();
    for (ParticleSystem* ps : systems) Collect(*ps, ps->additive ? g.added : g.blended);
    if (g.blended.empty() && g.added.empty()) return;

    // A window with zero height would otherwise divide by zero in the aspect ratio.
    size = glm::max(size, glm::ivec2(1));
    const Mat4 view = ViewMatrix(camera);
    const Mat4 vp = ProjectionMatrix(lens, static_cast<float>(size.x) / static_cast<float>(size.y)) * view;
    // Camera axes in world space, from the rows of the view rotation.
    const Vec3 right(view[0][0], view[1][0], view[2][0]);
    // glm indexes as [column][row], so a fixed second index reads a row. The rows of a rotation
    // are the columns of its inverse, which here are the camera's axes in world space.
    const Vec3 up(view[0][1], view[1][1], view[2][1]);

    // Everything up to Restore changes global GL state, so do not return early in between.
    gl::SavedState saved;
    saved.Save();
    glViewport(0, 0, size.x, size.y);
    glEnable(GL_DEPTH_TEST);
    // Scene geometry still hides particles, but overlapping sprites do not cut holes in one
    // another.
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glUseProgram(g.program);
    glUniformMatrix4fv(g.viewProj, 1, GL_FALSE, glm::value_ptr(vp));
    glUniform3fv(g.right, 1, glm::value_ptr(right));
    glUniform3fv(g.up, 1, glm::value_ptr(up));
    glBindVertexArray(g.vao);
    // Both batches share one buffer, blended first; the second Point call below depends on that
    // order.
    std::vector<Instance> all = g.blended;
    all.insert(all.end(), g.added.begin(), g.added.end());
    glBindBuffer(GL_ARRAY_BUFFER, g.instances);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(all.size() * sizeof(Instance)), all.data(), GL_STREAM_DRAW);
    if (!g.blended.empty()) {
        glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);  // premultiplied
        g.Point(0);
        glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, static_cast<GLsizei>(g.blended.size()));
    }
    if (!g.added.empty()) {
        // Adds the colour to what is already there without darkening it, so overlapping sprites
        // grow brighter.
        glBlendFunc(GL_ONE, GL_ONE);
        g.Point(g.blended.size());
        glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, static_cast<GLsizei>(g.added.size()));
    }
    saved.Restore();
}

// Draws only with a render context, a running engine that is not headless and an active camera.
void ParticleWorld::EndOfFrame() {
    RenderContext* context = RenderContext::Current();
    Engine* engine = Engine::Current();
    if (!context || !engine || engine->headless()) return;
    const auto* render = scene_->GetSystem<RenderSystem>();
    const Camera* cam = render ? render->ActiveCamera() : nullptr;
    if (!cam) return;
    // An equal frame number means the UI has already drawn in this frame. The particles are still
    // drawn, and the warning appears once per run.
    if (UiDrawnFrame() == Time::frameCount) {
        static bool warned = false;
        if (!warned) Log::Warn("particles drawn after the UI this frame: call InstallAnim before InstallUi");
        warned = true;
    }
    const CameraPose pose{cam->transform().position(), cam->transform().rotation()};
    const Lens lens{cam->fieldOfView, cam->nearClipPlane, cam->farClipPlane};
    DrawParticles(*scene_, pose, lens, context->window.drawableSize());
}

// A failed build stops before any vertex array or buffer is made, so there is nothing to delete.
// Clearing the pointer lets a later draw build everything again.
void ShutdownParticleGraphics(bool contextAlive) {
    if (!g_gpu) return;
    if (contextAlive && !g_gpu->failed) {
        glDeleteProgram(g_gpu->program);
        glDeleteVertexArrays(1, &g_gpu->vao);
        glDeleteBuffers(1, &g_gpu->corners);
        glDeleteBuffers(1, &g_gpu->instances);
    }
    delete g_gpu;
    g_gpu = nullptr;
}

}  // namespace magnetar

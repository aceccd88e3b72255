// The UI's GL side: one program, the sprite and font textures, one vertex buffer per frame.
#include <epoxy/gl.h>

#include "platform/render/gl_program.hpp"
#include "platform/services/log.hpp"
#include "platform/ui/sprites.hpp"
#include "platform/ui/ui_mesh.hpp"
#include "platform/ui/ui_system.hpp"

namespace magnetar {
namespace {

// Positions arrive in clip space, so no matrix uniform is needed and the same program serves
// screen and world. The params travel with the vertex: x picks sprite or text, y is the outline
// width and z the least edge softness, so images and texts can mix in one draw call.
const char* const kVertex = R"(#version 330 core
layout(location = 0) in vec4 aClip;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec4 aOutline;
layout(location = 4) in vec4 aParams;
out vec2 vUv;
out vec4 vColor;
out vec4 vOutline;
out vec4 vParams;
void main() {
    gl_Position = aClip;
    vUv = aUv;
    vColor = aColor;
    vOutline = aOutline;
    vParams = aParams;
}
)";

// Sprites are premultiplied in the atlas; texts come from a distance field with edge at 0.5.
const char* const kFragment = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
in vec4 vOutline;
in vec4 vParams;
uniform sampler2D uSprites;
uniform sampler2D uFont;
out vec4 fragColor;
void main() {
    vec4 tint = vec4(vColor.rgb * vColor.a, vColor.a);
    if (vParams.x < 0.5) {
        fragColor = texture(uSprites, vUv) * tint;
        return;
    }
    float d = texture(uFont, vUv).r;
    float w = max(fwidth(d) * 0.75, vParams.z);
    float fill = smoothstep(0.5 - w, 0.5 + w, d);
    vec4 c = tint * fill;
    if (vParams.y > 0.0) {
        float o = smoothstep(0.5 - vParams.y - w, 0.5 - vParams.y + w, d);
        c += vec4(vOutline.rgb * vOutline.a, vOutline.a) * o * (1.0 - c.a);
    }
    fragColor = c;
}
)";

// GL objects and the mesh are kept between frames, so the mesh's vectors can reuse their memory.
// `failed` stays set after a shader error and stops DrawUi from trying again.
struct UiGpu {
    GLuint program = 0, vao = 0, vbo = 0, sprites = 0, font = 0;
    bool failed = false, fontLoaded = false;
    UiMesh mesh;

    bool Build() {
        std::string error;
        program = gl::LinkProgram(kVertex, kFragment, error);
        if (!program) {
            Log::Error("ui: shaders did not build: " + error);
            failed = true;
            return false;
        }
        glUseProgram(program);
        // Sampler units are stored in the program, so setting them once is enough; they must match
        // the units DrawUi binds.
        glUniform1i(glGetUniformLocation(program, "uSprites"), 0);
        glUniform1i(glGetUniformLocation(program, "uFont"), 1);
        glGenVertexArrays(1, &vao);
        glBindVertexArray(vao);
        glGenBuffers(1, &vbo);
        // glVertexAttribPointer records the buffer bound at that moment, so the buffer has to be
        // bound before the attributes are described.
        glBindBuffer(GL_ARRAY_BUFFER, vbo);
        const GLsizei stride = sizeof(UiVertex);
        const auto at = [](std::size_t off) { return reinterpret_cast<void*>(off); };
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, stride, at(offsetof(UiVertex, clip)));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, at(offsetof(UiVertex, uv)));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, at(offsetof(UiVertex, color)));
        glEnableVertexAttribArray(3);
        glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, stride, at(offsetof(UiVertex, outline)));
        glEnableVertexAttribArray(4);
        glVertexAttribPointer(4, 4, GL_FLOAT, GL_FALSE, stride, at(offsetof(UiVertex, params)));
        glBindVertexArray(0);
        const SpriteAtlas& atlas = GetSpriteAtlas();
        sprites = Texture(GL_RGBA8, GL_RGBA, atlas.width, atlas.height, atlas.rgba.data());
        // A single texel of distance 0, well outside the 0.5 edge, fills the font slot until
        // EnsureFont loads the font.
        const std::uint8_t none = 0;
        font = Texture(GL_R8, GL_RED, 1, 1, &none);
        return true;
    }

    static GLuint Texture(GLint internal, GLenum format, int w, int h, const void* pixels) {
        GLuint t = 0;
        glGenTextures(1, &t);
        glBindTexture(GL_TEXTURE_2D, t);
        // Rows are tightly packed: a one-channel row may not be a multiple of 4 bytes, which the
        // default alignment assumes.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, internal, w, h, 0, format, GL_UNSIGNED_BYTE, pixels);
        glGenerateMipmap(GL_TEXTURE_2D);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        return t;
    }

    void EnsureFont() {
        if (fontLoaded) return;
        // Set before the check, so a font that failed to load is not asked for again on later
        // frames.
        fontLoaded = true;
        const FontAtlas& f = FontAtlas::Get();
        if (!f.ok()) return;
        glDeleteTextures(1, &font);
        font = Texture(GL_R8, GL_RED, f.width(), f.height(), f.pixels().data());
    }

    void Draw(const std::vector<UiVertex>& v) const {
        if (v.empty()) return;
        // Needs the vertex array and buffer bound by DrawUi. A second call replaces the buffer's
        // contents, but GL still completes the earlier draw with the old data.
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(v.size() * sizeof(UiVertex)), v.data(), GL_STREAM_DRAW);
        glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(v.size()));
    }
};

UiGpu* g_gpu = nullptr;

}  // namespace

void DrawUi(Scene& scene, glm::ivec2 size, const CameraPose* camera, const Lens* lens) {
    auto* ui = scene.GetSystem<UiSystem>();
    if (!ui) return;
    if (!g_gpu) {
        g_gpu = new UiGpu;
        g_gpu->Build();
    }
    UiGpu& g = *g_gpu;
    if (g.failed) return;
    BuildUiMesh(*ui, size, camera, lens, g.mesh);
    if (g.mesh.world.empty() && g.mesh.screen.empty()) return;
    if (g.mesh.usesFont) g.EnsureFont();

    gl::SavedState saved;
    saved.Save();
    glViewport(0, 0, std::max(size.x, 1), std::max(size.y, 1));
    // Labels can be seen from behind or mirrored by a negative scale, which flips their winding.
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    // Colours are already multiplied by alpha, so the source goes in at full weight.
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // No depth writes: see-through corners of a quad would otherwise hide what is drawn behind it
    // later.
    glDepthMask(GL_FALSE);
    glUseProgram(g.program);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, g.font);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, g.sprites);
    glBindVertexArray(g.vao);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    // World UI is tested against the depth already in the buffer, so nearer geometry hides it;
    // screen UI follows without the test and lies on top.
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    g.Draw(g.mesh.world);
    glDisable(GL_DEPTH_TEST);
    g.Draw(g.mesh.screen);
    saved.Restore();
}

void ShutdownUiGraphics(bool contextAlive) {
    if (!g_gpu) return;
    // Without a context the GL names are already gone and must not be passed to GL; after a failed
    // build there are none to free.
    if (contextAlive && !g_gpu->failed) {
        glDeleteProgram(g_gpu->program);
        glDeleteVertexArrays(1, &g_gpu->vao);
        glDeleteBuffers(1, &g_gpu->vbo);
        glDeleteTextures(1, &g_gpu->sprites);
        glDeleteTextures(1, &g_gpu->font);
    }
    delete g_gpu;
    // Lets a later DrawUi build everything afresh.
    g_gpu = nullptr;
}

}  // namespace magnetar

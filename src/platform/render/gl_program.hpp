// Compiling a small GLSL program (header-only; shared by the 3D, particle and UI drawing code).
#pragma once

#include <string>

#include <epoxy/gl.h>

namespace magnetar::gl {

// Returns 0 on failure with nothing left to delete, and touches `error` only then. A GL context
// must be current.
inline GLuint CompileStage(GLenum type, const char* source, std::string& error) {
    const GLuint s = glCreateShader(type);
    // A null length array tells GL that the source ends at its terminating zero.
    glShaderSource(s, 1, &source, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        // GL cuts a longer log to the buffer size and still terminates it, so the copy below is
        // bounded.
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        error = log;
        glDeleteShader(s);
        return 0;
    }
    return s;
}

/// A linked program, or 0 with the compiler's message in `error`.
inline GLuint LinkProgram(const char* vertex, const char* fragment, std::string& error) {
    const GLuint v = CompileStage(GL_VERTEX_SHADER, vertex, error);
    if (!v) return 0;
    const GLuint f = CompileStage(GL_FRAGMENT_SHADER, fragment, error);
    if (!f) {
        // The vertex stage already exists here and no program owns it yet, so it has to be deleted
        // by hand.
        glDeleteShader(v);
        return 0;
    }
    const GLuint p = glCreateProgram();
    glAttachShader(p, v);
    glAttachShader(p, f);
    glLinkProgram(p);
    // Deleting an attached shader only marks it; GL frees it together with the program. From here
    // on the program is the single handle to clean up, also when linking fails.
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetProgramInfoLog(p, sizeof log, nullptr, log);
        error = log;
        glDeleteProgram(p);
        return 0;
    }
    return p;
}

/// Blend, depth and cull state as found, put back after an overlay pass.
struct SavedState {
    GLboolean blend = GL_FALSE, depthTest = GL_FALSE, cull = GL_FALSE, depthMask = GL_TRUE;
    GLint src = GL_ONE, dst = GL_ZERO, srcA = GL_ONE, dstA = GL_ZERO, program = 0, vao = 0, depthFunc = GL_LESS;
    // Starts out empty, so Restore without an earlier Save would leave a viewport of zero size.
    GLint viewport[4] = {0, 0, 0, 0};
    // Covers just the state read here. A pass that also changes texture bindings, the blend
    // equation or the scissor test has to put those back itself.
    void Save() {
        blend = glIsEnabled(GL_BLEND);
        depthTest = glIsEnabled(GL_DEPTH_TEST);
        cull = glIsEnabled(GL_CULL_FACE);
        glGetBooleanv(GL_DEPTH_WRITEMASK, &depthMask);
        // Colour and alpha factors are read separately because they can differ; Restore sets both
        // pairs in one call.
        glGetIntegerv(GL_BLEND_SRC_RGB, &src);
        glGetIntegerv(GL_BLEND_DST_RGB, &dst);
        glGetIntegerv(GL_BLEND_SRC_ALPHA, &srcA);
        glGetIntegerv(GL_BLEND_DST_ALPHA, &dstA);
        glGetIntegerv(GL_CURRENT_PROGRAM, &program);
        glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &vao);
        glGetIntegerv(GL_DEPTH_FUNC, &depthFunc);
        glGetIntegerv(GL_VIEWPORT, viewport);
    }
    void Restore() const {
        (blend ? glEnable : glDisable)(GL_BLEND);
        (depthTest ? glEnable : glDisable)(GL_DEPTH_TEST);
        (cull ? glEnable : glDisable)(GL_CULL_FACE);
        glDepthMask(depthMask);
        glBlendFuncSeparate(static_cast<GLenum>(src), static_cast<GLenum>(dst), static_cast<GLenum>(srcA), static_cast<GLenum>(dstA));
        // The saved program and vertex array are only names, so they must not be deleted between
        // Save and Restore.
        glUseProgram(static_cast<GLuint>(program));
        glBindVertexArray(static_cast<GLuint>(vao));
        glDepthFunc(static_cast<GLenum>(depthFunc));
        glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    }
};

}  // namespace magnetar::gl

// GLSL sources of the renderer's programs (internal to the render module).
#pragma once

namespace magnetar::gl_shaders {

/// Shared lighting: hemisphere ambient, one directional light, a soft highlight, distance fog.
extern const char* const kLighting;
extern const char* const kMeshVertex;
extern const char* const kMeshFragment;
extern const char* const kSphereVertex;
/// Define EXACT_DEPTH to write the sphere's true depth; without it the quad's flat depth is kept,
/// which lets the rasteriser reject hidden pixels before shading.
extern const char* const kSphereFragment;
extern const char* const kShadowVertex;
extern const char* const kShadowFragment;
extern const char* const kSkyVertex;
extern const char* const kSkyFragment;

}  // namespace magnetar::gl_shaders

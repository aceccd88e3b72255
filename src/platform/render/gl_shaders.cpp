/*
 * Holds the GLSL for lit meshes, spheres ray-cast on flat quads, soft ground shadows and the sky.
 * The strings have no #version line, so whoever compiles them must supply one first. The mesh and
 * sphere fragment sources also need kLighting placed ahead of them, since they call Shade and read
 * the uCameraPos it declares. Each vertex source pairs with its fragment source through matching
 * in and out names.
 */
#include "platform/render/gl_shaders.hpp"

namespace magnetar::gl_shaders {

// Shade expects unit n and v. The wrap leaves a surface side-on to the light 0.25 / 1.25 = 0.2 of
// it, and diffuse reaches zero only at a dot product of -0.25. Fog grows with the square of the
// distance share: with a range of 10 to 110, a point 60 away gets 0.5 squared, a quarter fog.
// Unlit surfaces skip the lighting but still get fog.
const char* const kLighting = R"(
uniform vec3 uLightDir;      // direction the light travels, world space, unit
uniform vec3 uLightColor;    // colour times intensity
uniform vec3 uAmbientSky;
uniform vec3 uAmbientGround;
uniform vec3 uCameraPos;
uniform vec3 uFogColor;
uniform vec2 uFogRange;      // start, end; end <= start turns fog off
uniform float uLit;

vec3 Fog(vec3 c, vec3 worldPos) {
    if (uFogRange.y <= uFogRange.x) return c;
    float f = clamp((distance(worldPos, uCameraPos) - uFogRange.x) / (uFogRange.y - uFogRange.x), 0.0, 1.0);
    return mix(c, uFogColor, f * f);
}

// `v` is the unit direction from the surface to the eye. Powers are taken by squaring: llvmpipe
// spends far longer on pow() than on a few multiplies, and marbles cover many pixels.
vec3 Shade(vec3 base, vec3 n, vec3 v, vec3 worldPos, bool glossy) {
    if (uLit < 0.5) return Fog(base, worldPos);
    vec3 toLight = -uLightDir;
    // Wrapped diffuse keeps the shadowed side soft, as a toy-like look wants.
    float diffuse = clamp((dot(n, toLight) + 0.25) / 1.25, 0.0, 1.0);
    vec3 ambient = mix(uAmbientGround, uAmbientSky, n.y * 0.5 + 0.5);
    float s = max(dot(n, normalize(v + toLight)), 0.0);
    s *= s; s *= s; s *= s; s *= s;          // ^16
    float specular = s * 0.12;
    if (glossy) { s *= s; s *= s; specular = s * 0.6; }  // ^64
    float edge = 1.0 - clamp(dot(n, v), 0.0, 1.0);
    float rim = edge * edge * edge * 0.15;
    vec3 c = base * (ambient + uLightColor * diffuse) + (specular + rim) * uLightColor;
    return Fog(c, worldPos);
}
)";

// The model matrix arrives as four columns in locations 2 to 5. For a scale of (2, 1, 1) the
// cofactor turns normal (1, 1, 0) into (1, 2, 0), which stays perpendicular to the stretched
// surface. Its length is not 1, so the fragment stage must normalise it.
const char* const kMeshVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 iModel0;
layout(location = 3) in vec4 iModel1;
layout(location = 4) in vec4 iModel2;
layout(location = 5) in vec4 iModel3;
layout(location = 6) in vec4 iColor;
uniform mat4 uViewProj;
out vec3 vWorldPos;
out vec3 vNormal;
out vec4 vColor;
void main() {
    mat4 model = mat4(iModel0, iModel1, iModel2, iModel3);
    vec4 world = model * vec4(aPosition, 1.0);
    mat3 m = mat3(model);
    // The cofactor matrix is the inverse transpose up to scale: right for non-uniform scales.
    mat3 cof = mat3(cross(m[1], m[2]), cross(m[2], m[0]), cross(m[0], m[1]));
    vNormal = cof * aNormal;
    vWorldPos = world.xyz;
    vColor = iColor;
    gl_Position = uViewProj * world;
}
)";

// Normalises again because both the cofactor matrix and interpolation change the normal's length.
// Alpha passes through untouched by light or fog.
const char* const kMeshFragment = R"(
in vec3 vWorldPos;
in vec3 vNormal;
in vec4 vColor;
out vec4 fragColor;
void main() {
    vec3 n = normalize(vNormal);
    fragColor = vec4(Shade(vColor.rgb, n, normalize(uCameraPos - vWorldPos), vWorldPos, false), vColor.a);
}
)";

// Expects corners from -1 to 1. The helper axis switches to X when the view runs nearly along Y,
// where the cross product would vanish. With the eye inside the sphere, say r = 2 and d = 1, the
// offset is held to 0.999 so the quad stays just in front of the eye.
const char* const kSphereVertex = R"(
layout(location = 0) in vec2 aCorner;
layout(location = 1) in vec4 iSphere;   // world centre, radius
layout(location = 2) in vec4 iColor;
uniform mat4 uViewProj;
uniform vec3 uCameraPos;
out vec3 vWorldPos;
flat out vec3 vCentre;
flat out float vRadius;
flat out vec4 vColor;
void main() {
    vec3 c = iSphere.xyz;
    float r = iSphere.w;
    vec3 toCentre = c - uCameraPos;
    float d = max(length(toCentre), 1e-4);
    vec3 dir = toCentre / d;
    vec3 helper = abs(dir.y) < 0.99 ? vec3(0.0, 1.0, 0.0) : vec3(1.0, 0.0, 0.0);
    vec3 right = normalize(cross(dir, helper));
    vec3 up = cross(right, dir);
    // A quad facing the eye at the sphere's front: half-size r covers the whole silhouette there.
    vec3 p = c - dir * min(r, d * 0.999) + (right * aCorner.x + up * aCorner.y) * r;
    vWorldPos = p;
    vCentre = c;
    vRadius = r;
    vColor = iColor;
    gl_Position = uViewProj * vec4(p, 1.0);
}
)";

// b is the distance along the ray to the point nearest the centre and h the squared half chord. A
// ray through the centre of a unit sphere 5 away has b = 5 and h = 1, so the hit lies at 4.
// Negative h is a miss and trims the quad to a disc. Output alpha is fixed at 1, whatever the
// colour's alpha.
const char* const kSphereFragment = R"(
in vec3 vWorldPos;
flat in vec3 vCentre;
flat in float vRadius;
flat in vec4 vColor;
uniform mat4 uViewProj;
out vec4 fragColor;
void main() {
    // Ray from the eye through this pixel against the sphere, all in world space.
    vec3 rd = normalize(vWorldPos - uCameraPos);
    vec3 oc = vCentre - uCameraPos;
    float b = dot(rd, oc);
    float h = b * b - dot(oc, oc) + vRadius * vRadius;
    if (h < 0.0) discard;
    vec3 hit = uCameraPos + rd * (b - sqrt(h));
#ifdef EXACT_DEPTH
    vec4 clip = uViewProj * vec4(hit, 1.0);
    gl_FragDepth = clip.z / clip.w * 0.5 + 0.5;
#endif
    vec3 n = normalize(hit - vCentre);
    fragColor = vec4(Shade(vColor.rgb, n, -rd, hit, true), 1.0);
}
)";

// Lays the quad flat at exactly the disc centre's height, so any lift that avoids depth fighting
// with the ground must already be in that centre. Corners from -1 to 1 make the length of vLocal
// reach 1 at the radius.
const char* const kShadowVertex = R"(
layout(location = 0) in vec2 aCorner;
layout(location = 1) in vec4 iDisc;     // ground centre, radius
layout(location = 2) in vec4 iColor;    // alpha = darkness
uniform mat4 uViewProj;
out vec2 vLocal;
out float vAlpha;
void main() {
    vLocal = aCorner;
    vAlpha = iColor.a;
    vec3 p = iDisc.xyz + vec3(aCorner.x, 0.0, aCorner.y) * iDisc.w;
    gl_Position = uViewProj * vec4(p, 1.0);
}
)";

// Full darkness holds out to 0.35 of the radius, falls to half at 0.675 and ends at the rim; the
// quad's corners are discarded. The fade is in alpha, so it shows only with blending on.
const char* const kShadowFragment = R"(
in vec2 vLocal;
in float vAlpha;
out vec4 fragColor;
void main() {
    float r = length(vLocal);
    if (r >= 1.0) discard;
    float a = vAlpha * (1.0 - smoothstep(0.35, 1.0, r));
    fragColor = vec4(0.05, 0.07, 0.15, a);
}
)";

// Needs no vertex buffer: three vertices give (-1, -1), (3, -1) and (-1, 3), one triangle covering
// the whole screen. Its depth equals the usual clear value of 1, so the depth test must accept
// equal values.
const char* const kSkyVertex = R"(
out vec2 vNdc;
void main() {
    vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
    vNdc = p;
    gl_Position = vec4(p, 1.0, 1.0);   // on the far plane: drawn only where nothing else is
}
)";

// Carries each pixel back to the far plane to get its view direction, so the inverse matrix and
// camera position must belong to the same camera. dir.y is 0 at the horizon and 1 straight up. The
// split by sign also keeps the base of pow from going negative, where GLSL leaves it undefined.
const char* const kSkyFragment = R"(
in vec2 vNdc;
uniform mat4 uInvViewProj;
uniform vec3 uSkyCameraPos;
uniform vec3 uTop;
uniform vec3 uHorizon;
uniform vec3 uBottom;
uniform float uExponent;
uniform float uSolid;        // 1: plain clear colour in uTop
out vec4 fragColor;
void main() {
    if (uSolid > 0.5) { fragColor = vec4(uTop, 1.0); return; }
    vec4 far = uInvViewProj * vec4(vNdc, 1.0, 1.0);
    vec3 dir = normalize(far.xyz / far.w - uSkyCameraPos);
    float t = dir.y;
    vec3 c = t >= 0.0 ? mix(uHorizon, uTop, pow(t, uExponent)) : mix(uHorizon, uBottom, pow(-t, 0.6));
    fragColor = vec4(c, 1.0);
}
)";

}  // namespace magnetar::gl_shaders

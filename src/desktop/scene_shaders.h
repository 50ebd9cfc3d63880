#pragma once
// The scene drawing's shaders. On a machine without a GPU the rasteriser does every pixel in
// software, so the light, the shadows read at corners, the haze and the snow are worked out per
// vertex, and the pixels only take the colour their corners worked out; the one pixel shader
// that reads a texture is the ground's shadow catcher, which is drawn only where shadows may
// fall.
namespace desktop::shaders {

// Objects, the terrain and the far ridge. uMode: 0 objects (instanced: model columns at 3..6,
// tint at 7, flags at 8: x emissive, y snow settles on it, z it is shadowed), 1 the terrain
// (corner colour: steepness, brightness, patch share), 2 the far ridge (own colours, its
// height share in alpha).
inline constexpr const char* kLitVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec4 iModel0;
layout(location = 4) in vec4 iModel1;
layout(location = 5) in vec4 iModel2;
layout(location = 6) in vec4 iModel3;
layout(location = 7) in vec4 iColor;
layout(location = 8) in vec4 iParams;
uniform mat4 uViewProj;
uniform vec3 uEye;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
uniform vec3 uSkyLight;
uniform vec3 uGroundLight;
uniform vec3 uFogColor;
uniform vec3 uHazeColor;
uniform float uFogDensity;
uniform float uRidgeFog;
uniform float uFlash;
uniform int uMode;
uniform vec3 uGroundLow;
uniform vec3 uGroundSteep;
uniform vec3 uGroundPatch;
uniform float uSnow;
uniform int uShadowOn;
uniform sampler2DShadow uShadow;
uniform mat4 uShadowMatrix;
uniform float uShadowOffset;  // metres along the normal
uniform float uShadowBias;    // in the map's depth
out vec3 vColor;
void main() {
    mat4 model = mat4(iModel0, iModel1, iModel2, iModel3);
    vec4 world = model * vec4(aPos, 1.0);
    gl_Position = uViewProj * world;
    mat3 m = mat3(model);
    // The inverse transpose of rotation x scale: divide by the squared axis lengths.
    vec3 s2 = vec3(dot(m[0], m[0]), dot(m[1], m[1]), dot(m[2], m[2]));
    vec3 n = normalize(m * (aNormal / max(s2, vec3(1e-12))));
    vec3 base;
    float fogDensity = uFogDensity;
    if (uMode == 1) {
        // Snow lies evenly: its light and shade vary less than grass or leaves.
        float shade = mix(aColor.g, 1.0, uSnow * 0.6);
        base = mix(mix(uGroundLow, uGroundPatch, aColor.b), uGroundSteep, aColor.r) * shade;
    } else if (uMode == 2) {
        base = aColor.rgb;
        fogDensity = mix(uFogDensity, uRidgeFog, clamp(aColor.a * 3.0, 0.0, 1.0));
    } else {
        base = aColor.rgb * mix(vec3(1.0), iColor.rgb, aColor.a);
        if (iParams.x > 0.5) {
            vColor = base;
            return;
        }
        if (iParams.y > 0.0)
            base = mix(base, vec3(0.9, 0.92, 0.97), uSnow * iParams.y * smoothstep(0.2, 0.65, n.y));
    }
    float sun = max(dot(n, -uSunDir), 0.0);
    if (uShadowOn == 1 && iParams.z > 0.5 && sun > 0.0) {
        vec4 at = uShadowMatrix * vec4(world.xyz + n * uShadowOffset, 1.0);
        sun *= textureLod(uShadow, vec3(at.xy, at.z - uShadowBias), 0.0);
    }
    vec3 ambient = mix(uGroundLight, uSkyLight, n.y * 0.5 + 0.5);
    vec3 lit = base * (ambient + uSunColor * sun + vec3(uFlash * 0.9));
    float d = length(world.xyz - uEye);
    float f = 1.0 - exp(-(d * fogDensity) * (d * fogDensity));
    // Near fog, bluing and lightening into haze with distance.
    vec3 fog = mix(uFogColor, uHazeColor, smoothstep(120.0, 900.0, d));
    vColor = mix(lit, fog, f);
}
)";

// Depth only, from the sun.
inline constexpr const char* kShadowVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 3) in vec4 iModel0;
layout(location = 4) in vec4 iModel1;
layout(location = 5) in vec4 iModel2;
layout(location = 6) in vec4 iModel3;
uniform mat4 uLightViewProj;
void main() {
    mat4 model = mat4(iModel0, iModel1, iModel2, iModel3);
    gl_Position = uLightViewProj * (model * vec4(aPos, 1.0));
}
)";

inline constexpr const char* kShadowFragment = R"(#version 330 core
void main() {}
)";

// The ground's shadow catcher: patches lying on the terrain where shadows may fall, which
// darken what is drawn there by the share of the sunlight the shadow map says is blocked.
inline constexpr const char* kCatcherVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
uniform mat4 uViewProj;
uniform mat4 uShadowMatrix;
uniform float uShadowBias;
uniform vec3 uEye;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
uniform vec3 uSkyLight;
uniform vec3 uGroundLight;
uniform float uFogDensity;
uniform float uFlash;
out vec3 vAt;
out vec3 vShade;
void main() {
    gl_Position = uViewProj * vec4(aPos, 1.0);
    vec4 at = uShadowMatrix * vec4(aPos, 1.0);
    vAt = vec3(at.xy, at.z - uShadowBias);
    vec3 n = normalize(aNormal);
    vec3 ambient = mix(uGroundLight, uSkyLight, n.y * 0.5 + 0.5) + vec3(uFlash * 0.9);
    vec3 sun = uSunColor * max(dot(n, -uSunDir), 0.0);
    // Shadowed ground keeps only the ambient light; the haze in front of it is not darkened.
    vec3 share = ambient / max(ambient + sun, vec3(1e-4));
    float d = length(aPos - uEye) * uFogDensity;
    vShade = mix(share, vec3(1.0), 1.0 - exp(-d * d));
}
)";

inline constexpr const char* kCatcherFragment = R"(#version 330 core
in vec3 vAt;
in vec3 vShade;
uniform sampler2DShadow uShadow;
out vec4 fragColor;
void main() { fragColor = vec4(mix(vShade, vec3(1.0), texture(uShadow, vAt)), 1.0); }
)";

// Ground cover: tufts laid out in the world each frame (the corner's colour is its own; alpha,
// how far up its blade it is; the normal holds the tuft's root, where its shadow is read), lit
// mostly from above and through the blades, the roots in their own shade.
inline constexpr const char* kCoverVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aRoot;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProj;
uniform vec3 uEye;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
uniform vec3 uSkyLight;
uniform vec3 uFogColor;
uniform float uFogDensity;
uniform float uFlash;
uniform int uShadowOn;
uniform sampler2DShadow uShadow;
uniform mat4 uShadowMatrix;
uniform float uShadowBias;
out vec3 vColor;
void main() {
    gl_Position = uViewProj * vec4(aPos, 1.0);
    float up = aColor.a;
    float shade = 1.0;
    if (uShadowOn == 1) {
        vec4 at = uShadowMatrix * vec4(aRoot, 1.0);
        shade = textureLod(uShadow, vec3(at.xy, at.z - uShadowBias), 0.0);
    }
    float sun = max(-uSunDir.y, 0.0) * 0.55 + 0.35;
    vec3 lit = aColor.rgb * (uSkyLight * (0.65 + 0.5 * up) + uSunColor * sun * shade + vec3(uFlash * 0.9));
    float d = length(aPos - uEye) * uFogDensity;
    vColor = mix(uFogColor, lit, exp(-d * d));
}
)";

}  // namespace desktop::shaders

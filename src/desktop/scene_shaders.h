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

// A triangle covering the screen, made from the vertex number alone.
inline constexpr const char* kScreenVertex = R"(#version 330 core
out vec2 vNdc;
void main() {
    vec2 p = vec2((gl_VertexID == 1) ? 3.0 : -1.0, (gl_VertexID == 2) ? 3.0 : -1.0);
    vNdc = p;
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

// Full-screen overlays: 0 a flat colour (the lightning's flash), 1 the scope's round view.
inline constexpr const char* kOverlayFragment = R"(#version 330 core
uniform int uMode;
uniform vec4 uColor;
uniform vec2 uSize;
out vec4 fragColor;
void main() {
    if (uMode == 0) {
        fragColor = uColor;
        return;
    }
    vec2 p = gl_FragCoord.xy - 0.5 * uSize;
    float radius = 0.46 * min(uSize.x, uSize.y);
    float d = length(p);
    if (d > radius) {
        fragColor = vec4(0.0, 0.0, 0.0, 1.0);
        return;
    }
    float line = max(1.0, radius * 0.004);
    float post = max(3.0, radius * 0.018);
    bool hair = abs(p.x) < line || abs(p.y) < line;
    bool posts = d > radius * 0.55 && (abs(p.x) < post || abs(p.y) < post);
    if (hair || posts) {
        fragColor = vec4(0.0, 0.0, 0.0, 1.0);
        return;
    }
    // The lens darkens towards its rim.
    float rim = smoothstep(radius * 0.8, radius, d);
    fragColor = vec4(0.0, 0.0, 0.0, 0.85 * rim * rim);
}
)";

// Rain: slanted streaks falling over the view, placed from the streak's number and the clock;
// in the snowy upland, slower and shorter, as sleet.
inline constexpr const char* kRainVertex = R"(#version 330 core
uniform float uTime;
uniform float uAspect;
uniform float uSleet;
float hash(float n) { return fract(sin(n * 12.9898) * 43758.5453); }
void main() {
    float id = float(gl_VertexID / 2);
    float top = float(gl_VertexID % 2);
    float x = hash(id) * 2.4 - 1.2;
    float speed = (1.6 + hash(id + 17.0) * 1.2) * mix(1.0, 0.35, uSleet);
    float y = 1.2 - fract(hash(id + 41.0) + uTime * speed * 0.5) * 2.6;
    float len = (0.06 + hash(id + 71.0) * 0.07) * mix(1.0, 0.35, uSleet);
    vec2 p = vec2(x + top * len * 0.25 / uAspect, y + top * len);
    gl_Position = vec4(p, 0.0, 1.0);
}
)";

inline constexpr const char* kRainFragment = R"(#version 330 core
uniform vec4 uColor;
out vec4 fragColor;
void main() { fragColor = uColor; }
)";

}  // namespace desktop::shaders

/*
 * Builds a fixed mesh of unit directions once, then colours and draws it each frame from the
 * values in SkyLook. Build compiles both programs, lays the corners out ring by ring and cuts the
 * triangles into slices, each with a bounding sphere. Draw tests those spheres against the view's
 * frustum, sends the slices that pass in one multi-draw, then adds the sun on top. Build has to
 * succeed before Draw, with the GL context current for both, and is meant to run once per object,
 * as it appends to the slice list and makes new GL names.
 */
#include "desktop/sky_dome.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "desktop/gl_util.h"

namespace desktop {
namespace {

constexpr float kPi = 3.14159265358979f;

// Around the dome, and its rings from below the horizon to the zenith: close together near the
// horizon, where the gradient, the haze and the clouds change fastest.
constexpr int kAround = 96;
// Elevations in degrees, in rising order. Build's band table refers to entries 0, 9 and 15 by
// number, so adding or removing a ring shifts where its bands begin.
constexpr float kRings[] = {-2, 0,  1,  2,  3,  4,  5,  6.5f, 8,  10, 12.5f,
                            15, 18, 22, 27, 33, 40, 48, 57,   67, 78, 90};
// 22 rings of 96 corners make 2112, well inside the 65,536 that the 16-bit indices can address.
constexpr int kRingCount = sizeof(kRings) / sizeof(kRings[0]);

// The eye sits at the origin, so a corner's direction doubles as its position at distance one. The
// cloud threshold t falls from 0.68 at no cover to 0.32 at full cover, so more of the noise passes
// it as cover grows. Haze is mixed in after the clouds, which hides them at the horizon, and
// lightning comes last so that it brightens the haze as well.
const char* kDomeVertex = R"(#version 330 core
layout(location = 0) in vec3 aDir;
uniform mat4 uViewProj;  // the view's rotation and projection: no translation
uniform vec3 uTop;
uniform vec3 uHorizon;
uniform vec3 uHaze;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
uniform float uFlash;
uniform float uCover;
uniform vec3 uCloudLit;
uniform vec3 uCloudShade;
uniform vec2 uDrift;
uniform float uStorm;
out vec3 vColor;

float hash(vec2 p) { return fract(sin(dot(p, vec2(127.1, 311.7))) * 43758.5453); }
float noise(vec2 p) {
    vec2 i = floor(p);
    vec2 f = fract(p);
    f = f * f * (3.0 - 2.0 * f);
    return mix(mix(hash(i), hash(i + vec2(1, 0)), f.x), mix(hash(i + vec2(0, 1)), hash(i + vec2(1, 1)), f.x),
               f.y);
}

void main() {
    vec4 clip = uViewProj * vec4(aDir, 1.0);
    gl_Position = clip.xyww;  // on the far plane: only where nothing else was drawn
    float e = aDir.y;
    vec3 sky = mix(uHorizon, uTop, pow(clamp(e, 0.0, 1.0), 0.55));
    float s = max(dot(aDir, -uSunDir), 0.0);
    sky += uSunColor * (pow(s, 16.0) * 0.14 + pow(s, 4.0) * 0.05);

    if (uCover > 0.001 && e > -0.02) {
        // A layer of clouds above the land, seen through the dome: its place on the layer,
        // blown along by the wind, and its thickness from a few octaves of noise (the fine ones
        // fade towards the horizon, where the dome's corners lie too far apart for them). The
        // threshold leaves about `uCover` of the sky under cloud.
        vec2 p = aDir.xz / (max(e, 0.0) + 0.12) * 0.8 + uDrift;
        float far = smoothstep(0.3, 0.02, e);
        float d = noise(p) * 0.5 + noise(p * 2.1 + 7.1) * 0.3 +
                  mix(noise(p * 4.3 + 3.3) * 0.2, 0.1, far);
        float t = 0.5 + 0.36 * (0.5 - uCover);
        float c = smoothstep(t - 0.05, t + 0.16, d) * smoothstep(-0.02, 0.08, e);
        // Bright where thin and towards the sun, grey and heavy where deep; the storm darkens
        // them all, deepest first, and the lightning lights them from within.
        float thick = smoothstep(t, t + 0.32, d);
        vec3 cloud = mix(uCloudLit, uCloudShade, thick * 0.85);
        cloud += uSunColor * pow(s, 6.0) * 0.35 * (1.0 - thick);
        cloud *= 1.0 - uStorm * (0.3 + 0.35 * thick);
        cloud += vec3(0.8, 0.84, 1.0) * uFlash * (0.45 + 0.7 * thick);
        sky = mix(sky, cloud, c);
        // Under a storm the sky between the clouds greys too.
        sky = mix(sky, uCloudShade * (1.0 - 0.35 * uStorm), uStorm * 0.55 * (1.0 - c));
    }
    // The haze where the sky meets the land.
    sky = mix(uHaze, sky, smoothstep(-0.03, 0.16, e));
    sky = mix(sky, vec3(0.86, 0.88, 1.0), uFlash * 0.45);
    vColor = sky;
}
)";

// The sun: a square around its direction, a bright disc half a degree across with a glow.
const char* kSunVertex = R"(#version 330 core
uniform mat4 uViewProj;
uniform vec3 uAt;  // towards the sun
out vec2 vLocal;
void main() {
    vec2 corner = vec2((gl_VertexID & 1) == 0 ? -1.0 : 1.0, (gl_VertexID & 2) == 0 ? -1.0 : 1.0);
    vec3 side = normalize(abs(uAt.y) > 0.99 ? cross(uAt, vec3(1, 0, 0)) : cross(uAt, vec3(0, 1, 0)));
    vec3 up = cross(side, uAt);
    vec3 dir = uAt + (side * corner.x + up * corner.y) * 0.06;
    vLocal = corner;
    vec4 clip = uViewProj * vec4(dir, 1.0);
    gl_Position = clip.xyww;
}
)";

// Draw adds this colour to the sky, so black leaves it unchanged: the glow falls to zero at r = 1,
// which keeps the square's edges from showing.
const char* kSunFragment = R"(#version 330 core
in vec2 vLocal;
uniform vec3 uTint;
out vec4 fragColor;
void main() {
    float r = length(vLocal);
    float disc = smoothstep(0.16, 0.12, r);
    float glow = max(1.0 - r, 0.0);
    fragColor = vec4(uTint * (disc * 1.6 + glow * glow * 0.35), 1.0);
}
)";

// Drops alpha. glUniform3f acts on the program in use, so glUseProgram must come first.
void SetColor(GLint at, engine::Color c) { glUniform3f(at, c.r, c.g, c.b); }

}  // namespace

SkyDome::~SkyDome() {
    if (dome_) glDeleteProgram(dome_);
    if (sun_) glDeleteProgram(sun_);
    if (vbo_) glDeleteBuffers(1, &vbo_);
    if (ibo_) glDeleteBuffers(1, &ibo_);
    if (vao_) glDeleteVertexArrays(1, &vao_);
    if (sunVao_) glDeleteVertexArrays(1, &sunVao_);
}

bool SkyDome::Build(std::string& error) {
    dome_ = gl::CompileProgram(kDomeVertex, gl::kVertexColourFragment, error);
    if (!dome_) return false;
    sun_ = gl::CompileProgram(kSunVertex, kSunFragment, error);
    if (!sun_) return false;
    uViewProj_ = gl::Uniform(dome_, "uViewProj");
    uTop_ = gl::Uniform(dome_, "uTop");
    uHorizon_ = gl::Uniform(dome_, "uHorizon");
    uHaze_ = gl::Uniform(dome_, "uHaze");
    uSunDir_ = gl::Uniform(dome_, "uSunDir");
    uSunColor_ = gl::Uniform(dome_, "uSunColor");
    uFlash_ = gl::Uniform(dome_, "uFlash");
    uCover_ = gl::Uniform(dome_, "uCover");
    uCloudLit_ = gl::Uniform(dome_, "uCloudLit");
    uCloudShade_ = gl::Uniform(dome_, "uCloudShade");
    uDrift_ = gl::Uniform(dome_, "uDrift");
    uStorm_ = gl::Uniform(dome_, "uStorm");
    uSunViewProj_ = gl::Uniform(sun_, "uViewProj");
    uSunAt_ = gl::Uniform(sun_, "uAt");
    uSunTint_ = gl::Uniform(sun_, "uTint");

    // Corner i of ring r gets the number r * kAround + i, a layout the index code below counts on.
    std::vector<float> dirs;
    dirs.reserve(static_cast<std::size_t>(kAround * kRingCount * 3));
    for (float ring : kRings) {
        const float e = ring * kPi / 180;
        for (int i = 0; i < kAround; ++i) {
            const float a = 2 * kPi * static_cast<float>(i) / kAround;
            // The height is the sine of the elevation, which the vertex shader reads as aDir.y.
            // The circle's first corner is not repeated at its end: colours depend on direction
            // alone, so the seam can share it.
            dirs.insert(dirs.end(),
                        {std::cos(e) * std::cos(a), std::sin(e), std::cos(e) * std::sin(a)});
        }
    }
    std::vector<std::uint16_t> indices;
    // Slices: sixteen round the dome in three bands up it.
    constexpr int kSlices = 16, kPerSlice = kAround / kSlices;
    // In degrees the bands run from -2 to 10, from 10 to 33 and from 33 to 90. Each row of a slice
    // has six quads, so the first band's nine rows give 324 indices per slice, and the six rows of
    // each other band give 216.
    const int bands[4] = {0, 9, 15, kRingCount - 1};  // ring numbers where the bands start
    for (int band = 0; band < 3; ++band)
        for (int slice = 0; slice < kSlices; ++slice) {
            Slice s;
            s.first = static_cast<GLsizei>(indices.size());
            engine::Vec3 sum;
            for (int r = bands[band]; r < bands[band + 1]; ++r)
                for (int i = slice * kPerSlice; i < (slice + 1) * kPerSlice; ++i) {
                    const auto a = static_cast<std::uint16_t>(r * kAround + i);
                    const auto b = static_cast<std::uint16_t>(r * kAround + (i + 1) % kAround);
                    const auto c = static_cast<std::uint16_t>(a + kAround);
                    const auto d = static_cast<std::uint16_t>(b + kAround);
                    indices.insert(indices.end(), {a, b, d, a, d, c});
                    // One corner per quad gives only a rough middle, which is enough because the
                    // radius is measured from it afterwards.
                    sum = sum + engine::Vec3{dirs[a * 3u], dirs[a * 3u + 1], dirs[a * 3u + 2]};
                }
            s.count = static_cast<GLsizei>(indices.size()) - s.first;
            s.middle = sum.normalized();
            // Both loops include the far edges here, unlike the loops above, so the sphere holds
            // each corner of the slice and with them its flat triangles.
            for (int r = bands[band]; r <= bands[band + 1]; ++r)
                for (int i = slice * kPerSlice; i <= (slice + 1) * kPerSlice; ++i) {
                    const std::size_t k = static_cast<std::size_t>(r * kAround + i % kAround) * 3;
                    s.radius = std::max(
                        s.radius,
                        (engine::Vec3{dirs[k], dirs[k + 1], dirs[k + 2]} - s.middle).magnitude());
                }
            slices_.push_back(s);
        }
    glGenVertexArrays(1, &vao_);
    // The sun has no vertex buffer, as its shader makes the corners from gl_VertexID, but a core
    // profile still needs a vertex array bound to draw.
    glGenVertexArrays(1, &sunVao_);
    glGenBuffers(1, &vbo_);
    glGenBuffers(1, &ibo_);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(dirs.size() * sizeof(float)), dirs.data(),
                 GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 3 * sizeof(float), nullptr);
    // The element buffer binding is stored in the bound vertex array, so this has to happen while
    // vao_ is bound; Draw then binds only vao_.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(indices.size() * sizeof(std::uint16_t)), indices.data(),
                 GL_STATIC_DRAW);
    glBindVertexArray(0);
    return true;
}

int SkyDome::Draw(const Mat4& projection, const Mat4& rotation, const SkyLook& look,
                  int& triangles) {
    const Mat4 viewProj = projection * rotation;
    const Frustum frustum(viewProj);
    counts_.clear();
    starts_.clear();
    for (const Slice& s : slices_) {
        if (!frustum.Sees(s.middle, s.radius)) continue;
        counts_.push_back(s.count);
        // With an element buffer bound, GL takes this pointer as an offset in bytes: a slice
        // starting at index 324 begins at byte 648.
        starts_.push_back(reinterpret_cast<const void*>(static_cast<std::size_t>(s.first) *
                                                        sizeof(std::uint16_t)));
        triangles += s.count / 3;
    }
    glDepthMask(GL_FALSE);
    // The shaders put the sky at depth 1 exactly, which GL_LESS would reject against a buffer
    // cleared to 1.
    glDepthFunc(GL_LEQUAL);
    // The dome is seen from inside; with culling off, the winding of its triangles does not
    // matter. Culling is still off on return.
    glDisable(GL_CULL_FACE);
    glUseProgram(dome_);
    glUniformMatrix4fv(uViewProj_, 1, GL_FALSE, viewProj.m());
    SetColor(uTop_, look.top);
    SetColor(uHorizon_, look.horizon);
    SetColor(uHaze_, look.haze);
    glUniform3f(uSunDir_, look.sunDirection.x, look.sunDirection.y, look.sunDirection.z);
    SetColor(uSunColor_, look.sunColor);
    glUniform1f(uFlash_, look.flash);
    glUniform1f(uCover_, look.cloudCover);
    SetColor(uCloudLit_, look.cloudLit);
    SetColor(uCloudShade_, look.cloudShade);
    // The drift in cloud-layer units (a kilometre each), wrapped to keep the noise precise.
    glUniform2f(uDrift_, std::fmod(look.cloudDrift.x / 1000, 512.0f),
                std::fmod(look.cloudDrift.z / 1000, 512.0f));
    glUniform1f(uStorm_, look.storm);
    glBindVertexArray(vao_);
    int calls = 0;
    if (!counts_.empty()) {
        glMultiDrawElements(GL_TRIANGLES, counts_.data(), GL_UNSIGNED_SHORT, starts_.data(),
                            static_cast<GLsizei>(counts_.size()));
        ++calls;
    }

    // The sun's disc, fading behind the clouds, added to the sky where it shows.
    const float through = std::max(0.0f, 1 - look.cloudCover * 1.3f) * (1 - look.storm);
    // Half cover without a storm gives through = 1 - 0.65 = 0.35, and from a cover of about 0.77
    // nothing is left. Sunlight travels downwards when y is negative, so the limit of 0.05 keeps
    // the sun drawn until it is about three degrees below the horizon.
    if (through > 0.01f && look.sunDirection.y < 0.05f) {
        glEnable(GL_BLEND);
        glBlendFunc(GL_ONE, GL_ONE);
        glUseProgram(sun_);
        glUniformMatrix4fv(uSunViewProj_, 1, GL_FALSE, viewProj.m());
        glUniform3f(uSunAt_, -look.sunDirection.x, -look.sunDirection.y, -look.sunDirection.z);
        glUniform3f(uSunTint_, look.sunColor.r * through, look.sunColor.g * through,
                    look.sunColor.b * through);
        glBindVertexArray(sunVao_);
        // The low two bits of gl_VertexID pick the corner, so vertices 0 to 3 form a strip
        // covering the square.
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        glDisable(GL_BLEND);
        ++calls;
    }
    return calls;
}

}  // namespace desktop

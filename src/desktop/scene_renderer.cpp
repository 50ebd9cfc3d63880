#include "desktop/scene_renderer.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <vector>

#include "desktop/deer_figure.h"
#include "desktop/gl_util.h"
#include "desktop/mesh_library.h"
#include "desktop/render_math.h"
#include "desktop/terrain_mesh.h"
#include "platform/engine/animation.h"
#include "platform/engine/camera.h"
#include "platform/engine/log.h"
#include "platform/engine/renderer.h"
#include "platform/engine/terrain.h"
#include "platform/engine/time.h"
#include "platform/sniper_kit/gun.h"

namespace desktop {
namespace {

using engine::Color;
using engine::Vec3;

// Per-object data of an instanced draw: the model matrix, the tint and flags.
struct Instance {
    float model[16];
    float color[4];
    float params[4];  // x: emissive (no light, no fog)
};
constexpr GLuint kInstanceAttrib = 3;  // model columns at 3..6, tint at 7, flags at 8

// The surroundings to draw with: the scene's SceneLook or the default daylight.
struct Look {
    Color skyTop{0.33f, 0.55f, 0.85f, 1};
    Color skyHorizon{0.75f, 0.84f, 0.92f, 1};
    Color fogColor{0.72f, 0.80f, 0.86f, 1};
    float fogDensity = 0.0025f;
    Vec3 sunDirection{-0.4f, -1.0f, -0.3f};
    Color groundLow{0.30f, 0.48f, 0.20f, 1};
    Color groundSteep{0.45f, 0.42f, 0.38f, 1};
    float rain = 0;
    float flash = 0;
    Color background{0.05f, 0.07f, 0.06f, 1};
};

Look CurrentLook() {
    Look look;
    if (const engine::SceneLook* s = engine::SceneLook::active()) {
        look.skyTop = s->skyTop;
        look.skyHorizon = s->skyHorizon;
        look.fogColor = s->fogColor;
        look.fogDensity = std::isfinite(s->fogDensity) ? std::max(s->fogDensity, 0.0f) : 0;
        if (s->sunDirection.sqrMagnitude() > 1e-8f) look.sunDirection = s->sunDirection;
        look.groundLow = s->groundLow;
        look.groundSteep = s->groundSteep;
        look.rain = std::isfinite(s->rain) ? std::clamp(s->rain, 0.0f, 1.0f) : 0;
        look.flash = std::isfinite(s->flash) ? std::clamp(s->flash, 0.0f, 1.0f) : 0;
        look.background = s->background;
    }
    look.sunDirection = look.sunDirection.normalized();
    return look;
}

// What the main camera sees: its matrices and its place, for one view size.
struct View {
    engine::Camera* camera = nullptr;
    Mat4 view, projection, viewProjection, cameraWorld;
    Vec3 eye, forward, right, up;
    float tanHalfY = 0, aspect = 1;
};

bool MainView(int width, int height, View& out) {
    engine::Camera* cam = engine::Camera::main();
    if (!cam || width <= 0 || height <= 0) return false;
    const engine::Transform& t = cam->transform();
    const engine::Quat q = t.rotation();
    out.camera = cam;
    out.eye = t.position();
    out.forward = q * Vec3::forward();
    out.right = q * Vec3::right();
    out.up = q * Vec3::up();
    out.aspect = static_cast<float>(width) / static_cast<float>(height);
    const float fov =
        std::clamp(std::isfinite(cam->fieldOfView) ? cam->fieldOfView : 60, 0.5f, 170.0f);
    const float nearClip = std::isfinite(cam->nearClip) && cam->nearClip > 0 ? cam->nearClip : 0.3f;
    const float farClip = std::isfinite(cam->farClip) && cam->farClip > nearClip * 1.01f
                              ? cam->farClip
                              : nearClip * 1000;
    out.tanHalfY = std::tan(fov * 3.14159265f / 360.0f);
    out.view = Mat4::View(out.eye, q);
    out.projection = Mat4::Perspective(fov, out.aspect, nearClip, farClip);
    out.viewProjection = out.projection * out.view;
    out.cameraWorld = Mat4::TRS(out.eye, q, Vec3::one());
    return true;
}

Mat4 RendererMatrix(const engine::MeshRenderer& r) {
    const engine::Transform& t = r.transform();
    return Mat4::TRS(t.position(), t.rotation(), t.lossyScale()) * Mat4::Translate(r.offset) *
           Mat4::Scale(r.size);
}

void Fill(Instance& out, const Mat4& model, Color c, bool emissive) {
    std::copy(std::begin(model.m), std::end(model.m), std::begin(out.model));
    out.color[0] = c.r;
    out.color[1] = c.g;
    out.color[2] = c.b;
    out.color[3] = c.a;
    out.params[0] = emissive ? 1.0f : 0.0f;
    out.params[1] = out.params[2] = out.params[3] = 0;
}

// The six planes of a view's frustum (inside: a x + b y + c z + d >= 0), from its matrix.
struct Frustum {
    float planes[6][4];

    explicit Frustum(const Mat4& m) {
        for (int i = 0; i < 6; ++i) {
            const int row = i / 2;
            const float sign = i % 2 == 0 ? 1.0f : -1.0f;
            float len = 0;
            for (int c = 0; c < 4; ++c) {
                planes[i][c] = m.at(3, c) + sign * m.at(row, c);
                if (c < 3) len += planes[i][c] * planes[i][c];
            }
            len = std::sqrt(len);
            if (len > 0)
                for (float& v : planes[i]) v /= len;
        }
    }
    bool Sees(Vec3 centre, float radius) const {
        for (const auto& p : planes)
            if (p[0] * centre.x + p[1] * centre.y + p[2] * centre.z + p[3] < -radius) return false;
        return true;
    }
};

// A sphere around a shape placed by `model`: its middle, and a radius from the longest axis.
void Bounds(engine::Shape shape, const Mat4& model, Vec3& centre, float& radius) {
    const bool standing = shape == engine::Shape::Tree || shape == engine::Shape::Windmill ||
                          shape == engine::Shape::Deer;
    centre = model.Point({0, standing ? (shape == engine::Shape::Deer ? 0.9f : 0.5f) : 0, 0});
    float longest = 0;
    for (int c = 0; c < 3; ++c) {
        const Vec3 axis{model.m[c * 4], model.m[c * 4 + 1], model.m[c * 4 + 2]};
        longest = std::max(longest, axis.magnitude());
    }
    // Unit shapes fit in a cube of side 1 (a sphere of radius 0.87); the deer reaches about 1.3
    // from its middle with antlers and outstretched legs.
    radius = longest * (shape == engine::Shape::Deer ? 1.4f : 0.87f);
}

// A deer whose bounding sphere spans less than this share of the view's half height is drawn
// with the fewer-sided parts.
constexpr float kFarFigureShare = 0.2f;

constexpr float kEyeFieldOfView = 60;  // degrees, for what is drawn from the eyes (the rifle)

// Where the carried rifle sits in front of the eyes: low on the right, pointing ahead.
Mat4 GunInView(const Mat4& cameraWorld) {
    return cameraWorld * Mat4::Translate({0.2f, -0.19f, 0.62f}) * Mat4::RotateY(-4) *
           Mat4::RotateX(2) * Mat4::Scale({0.6f, 0.6f, 0.6f});
}

// Light and fog are worked out per vertex: the shapes are flat-shaded (one normal a face) and
// the ground's cells are small, so the picture is the same as per pixel, and the rasteriser,
// which on a machine without a GPU does the pixels in software, has almost nothing to do.
const char* kLitVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec3 aColor;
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
uniform vec3 uSkyAmbient;
uniform vec3 uGroundAmbient;
uniform vec3 uFogColor;
uniform float uFogDensity;
uniform float uFlash;
uniform int uTerrain;
uniform vec3 uGroundLow;
uniform vec3 uGroundSteep;
out vec3 vColor;
void main() {
    mat4 model = mat4(iModel0, iModel1, iModel2, iModel3);
    vec4 world = model * vec4(aPos, 1.0);
    gl_Position = uViewProj * world;
    vec3 base = uTerrain == 1 ? mix(uGroundLow, uGroundSteep, aColor.r) * aColor.g
                              : aColor * iColor.rgb;
    if (iParams.x > 0.5) {
        vColor = base;
        return;
    }
    mat3 m = mat3(model);
    // The inverse transpose of rotation x scale: divide by the squared axis lengths.
    vec3 s2 = vec3(dot(m[0], m[0]), dot(m[1], m[1]), dot(m[2], m[2]));
    vec3 n = normalize(m * (aNormal / max(s2, vec3(1e-12))));
    float sun = max(dot(n, -uSunDir), 0.0);
    vec3 ambient = mix(uGroundAmbient, uSkyAmbient, n.y * 0.5 + 0.5);
    vec3 lit = base * (ambient + uSunColor * sun + vec3(uFlash * 0.9));
    float d = length(world.xyz - uEye) * uFogDensity;
    vColor = mix(uFogColor, lit, exp(-d * d));
}
)";

const char* kLitFragment = R"(#version 330 core
in vec3 vColor;
out vec4 fragColor;
void main() { fragColor = vec4(vColor, 1.0); }
)";

// A triangle covering the screen, made from the vertex number alone.
const char* kScreenVertex = R"(#version 330 core
out vec2 vNdc;
void main() {
    vec2 p = vec2((gl_VertexID == 1) ? 3.0 : -1.0, (gl_VertexID == 2) ? 3.0 : -1.0);
    vNdc = p;
    gl_Position = vec4(p, 1.0, 1.0);  // on the far plane: only where nothing else was drawn
}
)";

const char* kSkyFragment = R"(#version 330 core
in vec2 vNdc;
uniform vec3 uForward;
uniform vec3 uRight;  // scaled by the view's half width at distance 1
uniform vec3 uUp;     // scaled by its half height
uniform vec3 uTop;
uniform vec3 uHorizon;
uniform vec3 uFogColor;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
uniform float uFlash;
out vec4 fragColor;
void main() {
    vec3 dir = normalize(uForward + vNdc.x * uRight + vNdc.y * uUp);
    float e = dir.y;
    vec3 sky = mix(uHorizon, uTop, pow(clamp(e, 0.0, 1.0), 0.55));
    // Haze: the sky meets the fogged ground at the horizon.
    sky = mix(uFogColor, sky, smoothstep(-0.02, 0.18, e));
    float s = max(dot(dir, -uSunDir), 0.0);
    sky += uSunColor * (pow(s, 900.0) * 1.2 + pow(s, 16.0) * 0.12);
    sky = mix(sky, vec3(0.86, 0.88, 1.0), uFlash * 0.75);
    fragColor = vec4(sky, 1.0);
}
)";

// Full-screen overlays: 0 a flat colour (the lightning's flash), 1 the scope's round view.
const char* kOverlayFragment = R"(#version 330 core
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

// Rain: slanted streaks falling over the view, placed from the streak's number and the clock.
const char* kRainVertex = R"(#version 330 core
uniform float uTime;
uniform float uAspect;
float hash(float n) { return fract(sin(n * 12.9898) * 43758.5453); }
void main() {
    float id = float(gl_VertexID / 2);
    float top = float(gl_VertexID % 2);
    float x = hash(id) * 2.4 - 1.2;
    float speed = 1.6 + hash(id + 17.0) * 1.2;
    float y = 1.2 - fract(hash(id + 41.0) + uTime * speed * 0.5) * 2.6;
    float len = 0.05 + hash(id + 71.0) * 0.05;
    vec2 p = vec2(x + top * len * 0.25 / uAspect, y + top * len);
    gl_Position = vec4(p, 0.0, 1.0);
}
)";

const char* kRainFragment = R"(#version 330 core
uniform vec4 uColor;
out vec4 fragColor;
void main() { fragColor = uColor; }
)";

constexpr int kMaxRainStreaks = 900;

// The state the UI drawing expects after the view: no depth test or culling, alpha blending.
void LeaveForUi() {
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_TRUE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

void SetColor3(GLint loc, Color c) { glUniform3f(loc, c.r, c.g, c.b); }
void SetVec3(GLint loc, Vec3 v) { glUniform3f(loc, v.x, v.y, v.z); }

}  // namespace

struct SceneRenderer::Impl : PartSink {
    GLuint lit = 0, sky = 0, overlay = 0, rainProgram = 0;
    GLuint meshVao = 0, meshVbo = 0, instanceVbo = 0, screenVao = 0;
    MeshLibrary library;
    std::array<std::vector<Instance>, kMeshCount> buckets;
    std::vector<Instance> viewModels;  // drawn over the scene from the eyes (the gun)
    std::vector<Instance> staging;     // the lists end to end, as uploaded

    // The ground meshes, one per shown terrain: built once and rebuilt only when its heights
    // change; a slot whose terrain is gone is reused for the next one.
    struct Ground {
        engine::Ref<engine::Terrain> source;
        float print = 0;
        GLuint vao = 0, vbo = 0, ibo = 0;
        GLsizei indices = 0;
        std::vector<TerrainMesh::Chunk> chunks;
    };
    // The chunks of the ground a view sees, gathered for one multi-draw.
    std::vector<GLsizei> chunkCounts;
    std::vector<const void*> chunkStarts;
    std::vector<Ground> grounds;
    int groundBuilds = 0;  // ground meshes built so far

    // Lit program uniforms.
    GLint uViewProj = -1, uEye = -1, uSunDir = -1, uSunColor = -1, uSkyAmbient = -1,
          uGroundAmbient = -1, uFogColor = -1, uFogDensity = -1, uFlash = -1, uTerrain = -1,
          uGroundLow = -1, uGroundSteep = -1;

    ~Impl() override {
        GLuint buffers[] = {meshVbo, instanceVbo};
        GLuint arrays[] = {meshVao, screenVao};
        if (meshVbo || instanceVbo) glDeleteBuffers(2, buffers);
        if (meshVao || screenVao) glDeleteVertexArrays(2, arrays);
        for (Ground& g : grounds) {
            GLuint groundBuffers[] = {g.vbo, g.ibo};
            glDeleteBuffers(2, groundBuffers);
            glDeleteVertexArrays(1, &g.vao);
        }
        for (GLuint p : {lit, sky, overlay, rainProgram})
            if (p) glDeleteProgram(p);
    }

    // Set while a deer that looks small is put together: its rounded parts get fewer sides.
    bool farFigure = false;

    void Add(MeshId mesh, const Mat4& model, Color color) override {
        if (farFigure && mesh == MeshId::Sphere) mesh = MeshId::SphereFar;
        if (farFigure && mesh == MeshId::Cylinder) mesh = MeshId::CylinderFar;
        auto& bucket = buckets[static_cast<std::size_t>(mesh)];
        bucket.emplace_back();
        Fill(bucket.back(), model, color, false);
    }

    static void VertexLayout() {
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                              reinterpret_cast<void*>(offsetof(Vertex, position)));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                              reinterpret_cast<void*>(offsetof(Vertex, normal)));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                              reinterpret_cast<void*>(offsetof(Vertex, color)));
    }

    // Points the instance attributes at `first` in the instance buffer (GL 3.3 has no base
    // instance, so each mesh's run of instances is reached through the pointers).
    void InstancePointers(std::size_t first) const {
        glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
        const std::size_t base = first * sizeof(Instance);
        for (GLuint i = 0; i < 6; ++i) {
            const std::size_t at =
                base + (i < 4 ? i * 4 * sizeof(float)
                              : offsetof(Instance, color) + (i - 4) * 4 * sizeof(float));
            glVertexAttribPointer(kInstanceAttrib + i, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                                  reinterpret_cast<void*>(at));
        }
    }

    bool Build() {
        std::string error;
        lit = gl::CompileProgram(kLitVertex, kLitFragment, error);
        if (lit) sky = gl::CompileProgram(kScreenVertex, kSkyFragment, error);
        if (sky) overlay = gl::CompileProgram(kScreenVertex, kOverlayFragment, error);
        if (overlay) rainProgram = gl::CompileProgram(kRainVertex, kRainFragment, error);
        if (!rainProgram) {
            engine::Log::Error("scene drawing: shaders failed: " + error);
            return false;
        }
        uViewProj = gl::Uniform(lit, "uViewProj");
        uEye = gl::Uniform(lit, "uEye");
        uSunDir = gl::Uniform(lit, "uSunDir");
        uSunColor = gl::Uniform(lit, "uSunColor");
        uSkyAmbient = gl::Uniform(lit, "uSkyAmbient");
        uGroundAmbient = gl::Uniform(lit, "uGroundAmbient");
        uFogColor = gl::Uniform(lit, "uFogColor");
        uFogDensity = gl::Uniform(lit, "uFogDensity");
        uFlash = gl::Uniform(lit, "uFlash");
        uTerrain = gl::Uniform(lit, "uTerrain");
        uGroundLow = gl::Uniform(lit, "uGroundLow");
        uGroundSteep = gl::Uniform(lit, "uGroundSteep");

        library = BuildMeshLibrary();
        glGenVertexArrays(1, &meshVao);
        glGenBuffers(1, &meshVbo);
        glGenBuffers(1, &instanceVbo);
        glBindVertexArray(meshVao);
        glBindBuffer(GL_ARRAY_BUFFER, meshVbo);
        glBufferData(GL_ARRAY_BUFFER,
                     static_cast<GLsizeiptr>(library.vertices.size() * sizeof(Vertex)),
                     library.vertices.data(), GL_STATIC_DRAW);
        VertexLayout();
        glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
        for (GLuint i = 0; i < 6; ++i) {
            glEnableVertexAttribArray(kInstanceAttrib + i);
            glVertexAttribDivisor(kInstanceAttrib + i, 1);
        }
        glBufferData(GL_ARRAY_BUFFER, 4096 * static_cast<GLsizeiptr>(sizeof(Instance)), nullptr,
                     GL_STREAM_DRAW);
        InstancePointers(0);

        glGenVertexArrays(1, &screenVao);
        glBindVertexArray(0);
        for (auto& b : buckets) b.reserve(256);
        viewModels.reserve(4);
        staging.reserve(4096);
        const GLenum status = glGetError();
        if (status != GL_NO_ERROR) {
            engine::Log::Error("scene drawing: OpenGL error " + std::to_string(status) +
                               " while building the meshes");
            return false;
        }
        return true;
    }

    // The ground of `terrain`, built when the terrain is new or its heights changed.
    Ground& PrepareTerrain(engine::Terrain& terrain) {
        const float print = TerrainFingerprint(terrain);
        Ground* slot = nullptr;
        for (Ground& g : grounds)
            if (g.source.get() == &terrain) slot = &g;
        if (slot && slot->print == print) return *slot;
        if (!slot)
            for (Ground& g : grounds)
                if (!g.source) slot = &g;
        if (!slot) {
            grounds.emplace_back();
            slot = &grounds.back();
            glGenVertexArrays(1, &slot->vao);
            glGenBuffers(1, &slot->vbo);
            glGenBuffers(1, &slot->ibo);
            glBindVertexArray(slot->vao);
            glBindBuffer(GL_ARRAY_BUFFER, slot->vbo);
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, slot->ibo);
            VertexLayout();
        }
        const TerrainMesh mesh = BuildTerrainMesh(terrain);
        glBindVertexArray(slot->vao);
        glBindBuffer(GL_ARRAY_BUFFER, slot->vbo);
        glBufferData(GL_ARRAY_BUFFER,
                     static_cast<GLsizeiptr>(mesh.vertices.size() * sizeof(Vertex)),
                     mesh.vertices.data(), GL_STATIC_DRAW);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                     static_cast<GLsizeiptr>(mesh.indices.size() * sizeof(std::uint32_t)),
                     mesh.indices.data(), GL_STATIC_DRAW);
        slot->indices = static_cast<GLsizei>(mesh.indices.size());
        slot->chunks = mesh.chunks;
        slot->source = &terrain;
        slot->print = print;
        ++groundBuilds;
        return *slot;
    }

    // Sorts every shown renderer into its mesh's list; deer become their parts. Returns how
    // many renderers were walked and sets `scoped` when the carried gun has its scope raised.
    int Collect(const View& view, const Frustum& frustum, bool& scoped) {
        for (auto& b : buckets) b.clear();
        viewModels.clear();
        scoped = false;
        int walked = 0;
        for (engine::MeshRenderer* r : engine::MeshRenderer::all()) {
            if (!r->shown()) continue;
            ++walked;
            if (r->shape == engine::Shape::Gun) {
                const auto* gun = r->gameObject().GetComponent<sniper::Gun>();
                if (gun && gun->isScoped) {
                    scoped = true;
                } else {
                    viewModels.emplace_back();
                    Fill(viewModels.back(), Mat4{}, r->color, false);
                }
                continue;
            }
            const Mat4 model = RendererMatrix(*r);
            Vec3 centre;
            float radius = 0;
            Bounds(r->shape, model, centre, radius);
            if (!frustum.Sees(centre, radius)) continue;
            if (r->shape == engine::Shape::Deer) {
                engine::GameObject& object = r->gameObject();
                engine::Animation* animation = object.GetComponent<engine::Animation>();
                if (!animation) animation = object.GetComponentInChildren<engine::Animation>();
                // Below about a tenth of the view's height the extra sides do not show.
                const float distance = (centre - view.eye).magnitude();
                farFigure = radius < kFarFigureShare * distance * view.tanHalfY;
                BuildDeerFigure(r->deerKind, model, r->color, PoseOf(animation), *this);
                farFigure = false;
                continue;
            }
            MeshId mesh;
            if (!MeshForShape(r->shape, mesh)) continue;
            auto& bucket = buckets[static_cast<std::size_t>(mesh)];
            bucket.emplace_back();
            Fill(bucket.back(), model, r->color, r->emissive);
        }
        return walked;
    }

    // Uploads every list into the instance buffer and draws each mesh once, instanced.
    int DrawBuckets() {
        std::size_t total = 0;
        for (const auto& b : buckets) total += b.size();
        if (total == 0) return 0;
        glBindVertexArray(meshVao);
        glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
        // Every list in one upload of just the bytes used: fresh storage each frame, so the
        // driver never waits for the frame before, and no more of it than this frame needs.
        staging.clear();
        for (const auto& b : buckets) staging.insert(staging.end(), b.begin(), b.end());
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(total * sizeof(Instance)),
                     staging.data(), GL_STREAM_DRAW);
        std::size_t first = 0;
        int calls = 0;
        for (int m = 0; m < kMeshCount; ++m) {
            const auto& b = buckets[static_cast<std::size_t>(m)];
            if (b.empty()) continue;
            InstancePointers(first);
            const MeshRange& range = library.ranges[static_cast<std::size_t>(m)];
            glDrawArraysInstanced(GL_TRIANGLES, range.first, range.count,
                                  static_cast<GLsizei>(b.size()));
            ++calls;
            first += b.size();
        }
        return calls;
    }

    void LitUniforms(const View& v, const Look& look, float fogDensity) const {
        glUseProgram(lit);
        glUniformMatrix4fv(uViewProj, 1, GL_FALSE, v.viewProjection.m);
        SetVec3(uEye, v.eye);
        SetVec3(uSunDir, look.sunDirection);
        glUniform3f(uSunColor, 0.78f, 0.74f, 0.66f);
        SetColor3(uSkyAmbient, {look.skyTop.r * 0.55f + 0.12f, look.skyTop.g * 0.55f + 0.12f,
                                look.skyTop.b * 0.55f + 0.12f, 1});
        SetColor3(uGroundAmbient, {look.groundLow.r * 0.5f + 0.1f, look.groundLow.g * 0.5f + 0.1f,
                                   look.groundLow.b * 0.5f + 0.1f, 1});
        SetColor3(uFogColor, look.fogColor);
        glUniform1f(uFogDensity, fogDensity);
        glUniform1f(uFlash, look.flash);
        glUniform1i(uTerrain, 0);
        SetColor3(uGroundLow, look.groundLow);
        SetColor3(uGroundSteep, look.groundSteep);
    }

    void DrawSky(const View& v, const Look& look) const {
        glUseProgram(sky);
        SetVec3(gl::Uniform(sky, "uForward"), v.forward);
        SetVec3(gl::Uniform(sky, "uRight"), v.right * (v.tanHalfY * v.aspect));
        SetVec3(gl::Uniform(sky, "uUp"), v.up * v.tanHalfY);
        SetColor3(gl::Uniform(sky, "uTop"), look.skyTop);
        SetColor3(gl::Uniform(sky, "uHorizon"), look.skyHorizon);
        SetColor3(gl::Uniform(sky, "uFogColor"), look.fogColor);
        SetVec3(gl::Uniform(sky, "uSunDir"), look.sunDirection);
        glUniform3f(gl::Uniform(sky, "uSunColor"), 1.0f, 0.95f, 0.8f);
        glUniform1f(gl::Uniform(sky, "uFlash"), look.flash);
        glBindVertexArray(screenVao);
        glDrawArrays(GL_TRIANGLES, 0, 3);
    }

    // Each shown terrain's ground in one call, leaving out the chunks outside the view: on a
    // machine without a GPU the vertex work of every chunk sent is done on this thread.
    int DrawTerrains(const Frustum& frustum) {
        int calls = 0;
        for (engine::Terrain* terrain : engine::Terrain::activeTerrains()) {
            const Ground& ground = PrepareTerrain(*terrain);
            chunkCounts.clear();
            chunkStarts.clear();
            for (const TerrainMesh::Chunk& c : ground.chunks) {
                const Vec3 centre = (c.min + c.max) * 0.5f;
                if (!frustum.Sees(centre, (c.max - c.min).magnitude() * 0.5f)) continue;
                chunkCounts.push_back(static_cast<GLsizei>(c.indexCount));
                chunkStarts.push_back(
                    reinterpret_cast<const void*>(c.firstIndex * sizeof(std::uint32_t)));
            }
            if (chunkCounts.empty()) continue;
            glUniform1i(uTerrain, 1);
            glBindVertexArray(ground.vao);
            // The instance attributes are off in this array: give them constant values.
            for (GLuint i = 0; i < 4; ++i)
                glVertexAttrib4f(kInstanceAttrib + i, i == 0 ? 1.0f : 0.0f, i == 1 ? 1.0f : 0.0f,
                                 i == 2 ? 1.0f : 0.0f, i == 3 ? 1.0f : 0.0f);
            glVertexAttrib4f(kInstanceAttrib + 4, 1, 1, 1, 1);
            glVertexAttrib4f(kInstanceAttrib + 5, 0, 0, 0, 0);
            glMultiDrawElements(GL_TRIANGLES, chunkCounts.data(), GL_UNSIGNED_INT,
                                chunkStarts.data(), static_cast<GLsizei>(chunkCounts.size()));
            glUniform1i(uTerrain, 0);
            ++calls;
        }
        return calls;
    }

    int DrawViewModels(const View& v) {
        if (viewModels.empty()) return 0;
        glClear(GL_DEPTH_BUFFER_BIT);
        const Mat4 model = GunInView(v.cameraWorld);
        for (auto& gun : viewModels)
            std::copy(std::begin(model.m), std::end(model.m), std::begin(gun.model));
        for (auto& b : buckets) b.clear();
        buckets[static_cast<std::size_t>(MeshId::Gun)] = viewModels;
        return DrawBuckets();
    }

    int DrawRain(const View& v, const Look& look) const {
        const int streaks = static_cast<int>(look.rain * kMaxRainStreaks);
        if (streaks <= 0) return 0;
        glUseProgram(rainProgram);
        glUniform1f(gl::Uniform(rainProgram, "uTime"),
                    static_cast<float>(std::fmod(engine::Time::time(), 1000.0)));
        glUniform1f(gl::Uniform(rainProgram, "uAspect"), v.aspect);
        glUniform4f(gl::Uniform(rainProgram, "uColor"), 0.78f, 0.82f, 0.88f,
                    0.35f + 0.2f * look.rain);
        glBindVertexArray(screenVao);
        glDrawArrays(GL_LINES, 0, streaks * 2);
        return 1;
    }

    int DrawOverlay(int mode, Color c, int width, int height) const {
        glUseProgram(overlay);
        glUniform1i(gl::Uniform(overlay, "uMode"), mode);
        glUniform4f(gl::Uniform(overlay, "uColor"), c.r, c.g, c.b, c.a);
        glUniform2f(gl::Uniform(overlay, "uSize"), static_cast<float>(width),
                    static_cast<float>(height));
        glBindVertexArray(screenVao);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        return 1;
    }
};

SceneRenderer::SceneRenderer() = default;
SceneRenderer::~SceneRenderer() = default;

bool SceneRenderer::Init() {
    impl_.reset();
    auto impl = std::make_unique<Impl>();
    if (!impl->Build()) return false;
    impl_ = std::move(impl);
    return true;
}

void SceneRenderer::Draw(int width, int height) {
    stats_ = {};
    if (!impl_ || width <= 0 || height <= 0) return;
    Impl& d = *impl_;
    const Look look = CurrentLook();
    glViewport(0, 0, width, height);
    View v;
    if (!MainView(width, height, v)) {
        glClearColor(look.background.r, look.background.g, look.background.b, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        LeaveForUi();
        return;
    }
    glClearColor(look.fogColor.r, look.fogColor.g, look.fogColor.b, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDisable(GL_BLEND);
    int calls = 0;

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDepthMask(GL_TRUE);
    // The engine's world is left-handed; seen through the flip into eye space, outward faces
    // wind clockwise.
    glEnable(GL_CULL_FACE);
    glFrontFace(GL_CW);
    glCullFace(GL_BACK);
    d.LitUniforms(v, look, look.fogDensity);
    const Frustum frustum(v.viewProjection);
    calls += d.DrawTerrains(frustum);
    bool scoped = false;
    const auto walkStart = std::chrono::steady_clock::now();
    stats_.objects = d.Collect(v, frustum, scoped);
    stats_.walkMicros =
        std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - walkStart)
            .count();
    calls += d.DrawBuckets();
    // The sky last, behind everything: its pixels are only worked out where it shows.
    glDisable(GL_CULL_FACE);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    d.DrawSky(v, look);
    ++calls;
    glDepthMask(GL_TRUE);
    glDepthFunc(GL_LESS);
    if (!scoped) {
        // The rifle is seen at the eye's own field of view, whatever the camera's zoom.
        View eyes = v;
        eyes.projection = Mat4::Perspective(kEyeFieldOfView, v.aspect, 0.05f, 10);
        eyes.viewProjection = eyes.projection * eyes.view;
        d.LitUniforms(eyes, look, 0);
        calls += d.DrawViewModels(eyes);
    }

    LeaveForUi();
    calls += d.DrawRain(v, look);
    if (look.flash > 0)
        calls += d.DrawOverlay(0, {0.9f, 0.92f, 1.0f, 0.45f * look.flash}, width, height);
    if (scoped) calls += d.DrawOverlay(1, Color::black(), width, height);
    glBindVertexArray(0);
    glUseProgram(0);
    stats_.drawCalls = calls;
    stats_.groundBuilds = d.groundBuilds;
}

bool ProjectToScreen(engine::Vec3 world, int width, int height, float& px, float& py) {
    View v;
    if (!MainView(width, height, v)) return false;
    const Clip4 c = Project(v.viewProjection, world);
    if (!(c.w > 1e-6f)) return false;
    px = (c.x / c.w * 0.5f + 0.5f) * static_cast<float>(width);
    py = (0.5f - c.y / c.w * 0.5f) * static_cast<float>(height);
    return std::isfinite(px) && std::isfinite(py);
}

}  // namespace desktop

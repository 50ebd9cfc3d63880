#include "desktop/scene_renderer.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <unordered_set>
#include <vector>

#include "desktop/deer_figure.h"
#include "desktop/far_ridge.h"
#include "desktop/gl_util.h"
#include "desktop/ground_cover.h"
#include "desktop/gun_shapes.h"
#include "desktop/mesh_library.h"
#include "desktop/render_math.h"
#include "desktop/scene_shaders.h"
#include "desktop/shadow_map.h"
#include "desktop/sky_dome.h"
#include "desktop/terrain_mesh.h"
#include "platform/engine/animation.h"
#include "platform/engine/camera.h"
#include "platform/engine/log.h"
#include "platform/engine/renderer.h"
#include "platform/engine/terrain.h"
#include "platform/engine/time.h"
#include "platform/sniper_kit/gun.h"
#include "platform/sniper_kit/gun_handler.h"

namespace desktop {
namespace {

using engine::Color;
using engine::Vec3;

// Per-object data of an instanced draw: the model matrix, the tint and flags.
struct Instance {
    float model[16];
    float color[4];
    float params[4];  // x: emissive (no light, no fog), y: snow settles on it, z: shadowed
};
constexpr GLuint kInstanceAttrib = 3;  // model columns at 3..6, tint at 7, flags at 8

float Finite(float v, float otherwise) { return std::isfinite(v) ? v : otherwise; }
float Clamp01(float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f; }

// The surroundings to draw with: the scene's SceneLook or the default daylight.
struct Look {
    engine::SceneLookValues values;
    Vec3 sunDirection;
    float rain = 0, flash = 0, fogDensity = 0;
};

Look CurrentLook() {
    Look look;
    if (const engine::SceneLook* s = engine::SceneLook::active()) look.values = *s;
    const engine::SceneLookValues& v = look.values;
    look.sunDirection = v.sunDirection.sqrMagnitude() > 1e-8f && std::isfinite(v.sunDirection.x) &&
                                std::isfinite(v.sunDirection.y) && std::isfinite(v.sunDirection.z)
                            ? v.sunDirection.normalized()
                            : Vec3{-0.4f, -1.0f, -0.3f}.normalized();
    look.rain = Clamp01(v.rain);
    look.flash = Clamp01(v.flash);
    look.fogDensity = std::isfinite(v.fogDensity) ? std::max(v.fogDensity, 0.0f) : 0;
    return look;
}

Color Times(Color c, float k) { return {c.r * k, c.g * k, c.b * k, c.a}; }
Color Mix(Color a, Color b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, 1};
}

// The light of a frame: the look's, dimmed as rain sets in.
struct Light {
    Color sun, sky, ground;
};
Light LightOf(const Look& look) {
    const engine::SceneLookValues& v = look.values;
    const float wet = look.rain;
    return {Times(v.sunColor, 1 - 0.45f * wet),
            Times(v.skyLight, 1 - 0.15f * wet),
            {v.groundLow.r * 0.45f + 0.08f, v.groundLow.g * 0.45f + 0.08f,
             v.groundLow.b * 0.45f + 0.08f, 1}};
}

// What the main camera sees: its matrices and its place, for one view size.
struct View {
    engine::Camera* camera = nullptr;
    Mat4 view, projection, viewProjection, cameraWorld;
    Vec3 eye, forward, right, up;
    float tanHalfY = 0, aspect = 1, nearClip = 0.3f, farClip = 1000;
};

// `kickPitch` throws the view up by that many degrees (a scoped shot's kick).
bool MainView(int width, int height, View& out, float kickPitch = 0) {
    engine::Camera* cam = engine::Camera::main();
    if (!cam || width <= 0 || height <= 0) return false;
    const engine::Transform& t = cam->transform();
    const engine::Quat q =
        kickPitch != 0 ? t.rotation() * engine::Quat::Euler({-kickPitch, 0, 0}) : t.rotation();
    out.camera = cam;
    out.eye = t.position();
    out.forward = q * Vec3::forward();
    out.right = q * Vec3::right();
    out.up = q * Vec3::up();
    out.aspect = static_cast<float>(width) / static_cast<float>(height);
    const float fov =
        std::clamp(std::isfinite(cam->fieldOfView) ? cam->fieldOfView : 60, 0.5f, 170.0f);
    out.nearClip = std::isfinite(cam->nearClip) && cam->nearClip > 0 ? cam->nearClip : 0.3f;
    out.farClip = std::isfinite(cam->farClip) && cam->farClip > out.nearClip * 1.01f
                      ? cam->farClip
                      : out.nearClip * 1000;
    out.tanHalfY = std::tan(fov * 3.14159265f / 360.0f);
    out.view = Mat4::View(out.eye, q);
    out.projection = Mat4::Perspective(fov, out.aspect, out.nearClip, out.farClip);
    out.viewProjection = out.projection * out.view;
    out.cameraWorld = Mat4::TRS(out.eye, q, Vec3::one());
    return true;
}

Mat4 RendererMatrix(const engine::MeshRenderer& r) {
    const engine::Transform& t = r.transform();
    return Mat4::TRS(t.position(), t.rotation(), t.lossyScale()) * Mat4::Translate(r.offset) *
           Mat4::Scale(r.size);
}

void Fill(Instance& out, const Mat4& model, Color c, float emissive, float snow, float shadowed) {
    std::copy(std::begin(model.m), std::end(model.m), std::begin(out.model));
    out.color[0] = c.r;
    out.color[1] = c.g;
    out.color[2] = c.b;
    out.color[3] = c.a;
    out.params[0] = emissive;
    out.params[1] = snow;
    out.params[2] = shadowed;
    out.params[3] = 0;
}

bool Standing(engine::Shape shape) {
    using engine::Shape;
    return shape == Shape::Tree || shape == Shape::Broadleaf || shape == Shape::Bush ||
           shape == Shape::Windmill || shape == Shape::Deer;
}

// A sphere around a shape placed by `model`: its middle, and a radius from the longest axis.
void Bounds(engine::Shape shape, const Mat4& model, Vec3& centre, float& radius) {
    const bool deer = shape == engine::Shape::Deer;
    centre = model.Point({0, Standing(shape) ? (deer ? 0.9f : 0.5f) : 0, 0});
    float longest = 0;
    for (int c = 0; c < 3; ++c) {
        const Vec3 axis{model.m[c * 4], model.m[c * 4 + 1], model.m[c * 4 + 2]};
        longest = std::max(longest, axis.magnitude());
    }
    // Unit shapes fit in a cube of side 1 (a sphere of radius 0.87); the deer reaches about 1.3
    // from its middle with antlers and outstretched legs.
    radius = longest * (deer ? 1.4f : 0.87f);
}

// Whether a shape's light should come with snow on its upper faces, and whether it casts a
// shadow.
float SnowOn(engine::Shape shape) {
    using engine::Shape;
    switch (shape) {
        case Shape::Tree:
        case Shape::Broadleaf:
        case Shape::Bush:
            return 1.0f;
        case Shape::Rock:
            return 0.85f;
        case Shape::Box:
        case Shape::Windmill:
            return 0.5f;
        default:
            return 0.0f;
    }
}

// Seen smaller than this share of the view's half height, trees, bushes and rocks are drawn
// in their far forms; deer are built finer above the other two.
constexpr float kFarFormShare = 0.3f;
constexpr float kDeerFarShare = 0.1f;
constexpr float kDeerMiddleShare = 0.16f;
constexpr float kDeerNearShare = 0.45f;

// Where a shape stands, how high it reaches above that and how far it spreads round it, for the
// ground's shadows: from the renderer's matrix.
void Footprint(engine::Shape shape, const Mat4& model, Vec3& foot, float& top, float& radius) {
    const float across = std::max(Vec3{model.m[0], model.m[1], model.m[2]}.magnitude(),
                                  Vec3{model.m[8], model.m[9], model.m[10]}.magnitude());
    const float high = Vec3{model.m[4], model.m[5], model.m[6]}.magnitude();
    if (shape == engine::Shape::Deer) {
        foot = model.Point({0, 0, 0});
        top = 2.1f * high;
        radius = 0.85f * across;
        return;
    }
    const bool standing = Standing(shape);
    foot = model.Point({0, standing ? 0.0f : -0.5f, 0});
    top = high;
    radius = 0.5f * across;
}

constexpr float kEyeFieldOfView = kRifleFieldOfView;  // degrees, for what is drawn from the eyes

// How far a stretch of ground ahead is the view's focus: along its middle to the ground, at
// most `most` metres (the scope's stretch for its shadows, the cover's thickest grass).
float GroundAhead(const View& v, const TerrainMesh* mesh, float most) {
    if (!mesh || v.forward.y > 0.05f) return most;
    for (float d = 2; d < most; d *= 1.06f) {
        const Vec3 p = v.eye + v.forward * d;
        float y = 0;
        if (mesh->HeightAt(p.x, p.z, y) && p.y <= y) return d;
    }
    return most;
}

// The place of the carried rifle in front of the eyes: low on the right, pointing ahead. Every
// way the rifle is drawn passes through here, so a kick or a sway is one offset (position in
// metres and turn in degrees, in the eye's axes) applied to it.
struct RifleOffset {
    Vec3 position;
    Vec3 turn;  // about the eye's x (muzzle up), y and z axes, degrees
};
Mat4 RifleInView(const Mat4& cameraWorld, const RifleOffset& offset) {
    return cameraWorld * Mat4::Translate(Vec3{0.21f, -0.2f, 0.6f} + offset.position) *
           Mat4::RotateY(-4 + offset.turn.y) * Mat4::RotateX(2 - offset.turn.x) *
           Mat4::RotateZ(offset.turn.z) * Mat4::Scale({0.62f, 0.62f, 0.62f});
}

// The rifle's kick: back towards the shoulder and the muzzle up.
RifleOffset KickOffset(const ViewTransients& t) {
    return {{0, 0, -t.gunKickBack}, {t.gunKickPitch, 0, 0}};
}

// The muzzle of a gun's mesh, in the mesh's own space: the far end of its longest-reaching rod
// (the barrel's tip).
Vec3 MuzzleOf(const GunShape& gun) {
    Vec3 muzzle{0, 0, 0.5f};
    float reach = -1e9f;
    for (const GunPart& p : gun.parts)
        if (p.kind == GunPart::Kind::Rod && p.z1 > reach) {
            reach = p.z1;
            muzzle = {p.x, p.y, p.z1};
        }
    return muzzle;
}

// A triangle covering the screen, made from the vertex number alone.
const char* kScreenVertex = R"(#version 330 core
out vec2 vNdc;
void main() {
    vec2 p = vec2((gl_VertexID == 1) ? 3.0 : -1.0, (gl_VertexID == 2) ? 3.0 : -1.0);
    vNdc = p;
    gl_Position = vec4(p, 1.0, 1.0);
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

// Rain: slanted streaks falling over the view, placed from the streak's number and the clock;
// in the snowy upland, slower and shorter, as sleet.
const char* kRainVertex = R"(#version 330 core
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

const char* kRainFragment = R"(#version 330 core
uniform vec4 uColor;
out vec4 fragColor;
void main() { fragColor = uColor; }
)";

constexpr int kMaxRainStreaks = 520;
// How far a point must lie behind the shadow map's depth to be in shadow (in the map's depth,
// which spans the box's length along the sunlight).
constexpr float kShadowBias = 0.0015f;
// The most ground cover tufts a frame draws (each a few triangles), more through a zoomed scope,
// which sees a narrow part of everything else.
constexpr int kCoverLimit = 650, kZoomedCoverLimit = 1100;

// The state the UI drawing expects after the view: no depth test or culling, alpha blending.
void LeaveForUi() {
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_POLYGON_OFFSET_FILL);
    glDepthMask(GL_TRUE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

void SetColor3(GLint loc, Color c) { glUniform3f(loc, c.r, c.g, c.b); }
void SetVec3(GLint loc, Vec3 v) { glUniform3f(loc, v.x, v.y, v.z); }

// The vertex layout of the shape library, the ground and the deer (Vertex).
void VertexLayout() {
    const auto stride = static_cast<GLsizei>(sizeof(Vertex));
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(Vertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(Vertex, normal)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(Vertex, color)));
}

// For arrays without instance data: the identity placement, white, shadowed.
void ConstantInstance(float snow = 0) {
    for (GLuint i = 0; i < 4; ++i)
        glVertexAttrib4f(kInstanceAttrib + i, i == 0 ? 1.0f : 0.0f, i == 1 ? 1.0f : 0.0f,
                         i == 2 ? 1.0f : 0.0f, i == 3 ? 1.0f : 0.0f);
    glVertexAttrib4f(kInstanceAttrib + 4, 1, 1, 1, 1);
    glVertexAttrib4f(kInstanceAttrib + 5, 0, snow, 1, 0);
}

// A growing vertex and index buffer for geometry made each frame (the posed deer, the shadow
// catchers), uploaded whole.
struct Stream {
    GLuint vao = 0, vbo = 0, ibo = 0;
    std::vector<Vertex> vertices;
    std::vector<std::uint32_t> indices;

    void Make() {
        glGenVertexArrays(1, &vao);
        glGenBuffers(1, &vbo);
        glGenBuffers(1, &ibo);
        glBindVertexArray(vao);
        glBindBuffer(GL_ARRAY_BUFFER, vbo);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo);
        VertexLayout();
        glBindVertexArray(0);
        vertices.reserve(16384);
        indices.reserve(32768);
    }
    void Free() {
        if (vbo) glDeleteBuffers(1, &vbo);
        if (ibo) glDeleteBuffers(1, &ibo);
        if (vao) glDeleteVertexArrays(1, &vao);
    }
    void Clear() {
        vertices.clear();
        indices.clear();
    }
    // Uploads and draws all of it; returns the triangles drawn.
    int Draw() {
        if (indices.empty()) return 0;
        glBindVertexArray(vao);
        glBindBuffer(GL_ARRAY_BUFFER, vbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(Vertex)),
                     vertices.data(), GL_STREAM_DRAW);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                     static_cast<GLsizeiptr>(indices.size() * sizeof(std::uint32_t)),
                     indices.data(), GL_STREAM_DRAW);
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(indices.size()), GL_UNSIGNED_INT,
                       nullptr);
        return static_cast<int>(indices.size() / 3);
    }
};

}  // namespace

struct SceneRenderer::Impl {
    GLuint lit = 0, shadowProgram = 0, catcher = 0, coverProgram = 0, overlay = 0, rainProgram = 0;
    SkyDome skyDome;
    ShadowMap shadow;
    GLuint meshVao = 0, meshVbo = 0, meshIbo = 0, instanceVbo = 0, screenVao = 0;
    MeshLibrary library;
    gl::PassMeter meter;
    std::array<std::vector<Instance>, kMeshCount> buckets, casters;
    std::vector<Instance> staging;
    struct ViewModel {
        Instance instance;
        int slot = 0;
    };
    std::vector<ViewModel> viewModels;  // drawn over the scene from the eyes (the gun)
    Stream deer, deerShadows, catchers, cover;
    std::vector<CoverTuft> tufts;
    // Casters of shadows on the ground: where each stands, how high it reaches and how wide
    // it is.
    struct Caster {
        Vec3 foot;
        float top, radius;
    };
    std::vector<Caster> groundCasters;
    // The deer that throw shadows, built for the sun only on the frames the map is drawn.
    struct ShadowDeer {
        engine::DeerKind kind;
        int variant;
        Mat4 model;
        Color coat;
        DeerPose pose;
    };
    std::vector<ShadowDeer> shadowDeer;
    std::unordered_set<std::uint64_t> caught;

    // The ground meshes, one per shown terrain: built once and rebuilt only when its heights
    // change; a slot whose terrain is gone is reused for the next one.
    struct Ground {
        engine::Ref<engine::Terrain> source;
        float print = 0;
        GLuint vao = 0, vbo = 0, ibo = 0;
        TerrainMesh mesh;
    };
    std::vector<GLsizei> chunkCounts;
    std::vector<const void*> chunkStarts;
    std::vector<Ground> grounds;
    int groundBuilds = 0;  // ground meshes built so far

    // The far ridge, rebuilt when its look changes.
    struct Ridge {
        GLuint vao = 0, vbo = 0, ibo = 0;
        RidgeMesh mesh;
        float key = -1;
    } ridge;

    // Uniform locations of the lit program.
    struct LitLocations {
        GLint viewProj, eye, sunDir, sunColor, skyLight, groundLight, fogColor, hazeColor,
            fogDensity, ridgeFog, flash, mode, groundLow, groundSteep, groundPatch, snow, shadowOn,
            shadow, shadowMatrix, shadowOffset, shadowBias;
    } u{};
    bool shadowsThisFrame = false;
    // The shadow map is drawn every other frame, and at once when what throws shadows into it
    // changes (something comes or goes) or the sun moves: a walking deer's shadow lags a frame
    // at most, and the map's cost is halved.
    bool mapValid = false;
    int mapAge = 0;
    std::size_t mapCasters = 0;
    Vec3 mapSun;
    int triangles = 0;

    ~Impl() {
        GLuint buffers[] = {meshVbo, meshIbo, instanceVbo};
        glDeleteBuffers(3, buffers);
        GLuint arrays[] = {meshVao, screenVao};
        glDeleteVertexArrays(2, arrays);
        for (Ground& g : grounds) {
            GLuint groundBuffers[] = {g.vbo, g.ibo};
            glDeleteBuffers(2, groundBuffers);
            glDeleteVertexArrays(1, &g.vao);
        }
        GLuint ridgeBuffers[] = {ridge.vbo, ridge.ibo};
        glDeleteBuffers(2, ridgeBuffers);
        glDeleteVertexArrays(1, &ridge.vao);
        deer.Free();
        deerShadows.Free();
        catchers.Free();
        cover.Free();
        for (GLuint p : {lit, shadowProgram, catcher, coverProgram, overlay, rainProgram})
            if (p) glDeleteProgram(p);
    }

    // Points the instance attributes at `first` in the bound instance buffer (GL 3.3 has no
    // base instance, so each mesh's run of instances is reached through the pointers).
    static void InstancePointers(std::size_t first) {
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
        lit = gl::CompileProgram(shaders::kLitVertex, gl::kVertexColourFragment, error);
        if (lit)
            shadowProgram =
                gl::CompileProgram(shaders::kShadowVertex, shaders::kShadowFragment, error);
        if (shadowProgram)
            catcher = gl::CompileProgram(shaders::kCatcherVertex, shaders::kCatcherFragment, error);
        if (catcher)
            coverProgram =
                gl::CompileProgram(shaders::kCoverVertex, gl::kVertexColourFragment, error);
        if (coverProgram && skyDome.Build(error))
            overlay = gl::CompileProgram(kScreenVertex, kOverlayFragment, error);
        if (overlay) rainProgram = gl::CompileProgram(kRainVertex, kRainFragment, error);
        if (rainProgram && !shadow.Build(error)) rainProgram = 0;
        if (!rainProgram) {
            engine::Log::Error("scene drawing: shaders failed: " + error);
            return false;
        }
        u.viewProj = gl::Uniform(lit, "uViewProj");
        u.eye = gl::Uniform(lit, "uEye");
        u.sunDir = gl::Uniform(lit, "uSunDir");
        u.sunColor = gl::Uniform(lit, "uSunColor");
        u.skyLight = gl::Uniform(lit, "uSkyLight");
        u.groundLight = gl::Uniform(lit, "uGroundLight");
        u.fogColor = gl::Uniform(lit, "uFogColor");
        u.hazeColor = gl::Uniform(lit, "uHazeColor");
        u.fogDensity = gl::Uniform(lit, "uFogDensity");
        u.ridgeFog = gl::Uniform(lit, "uRidgeFog");
        u.flash = gl::Uniform(lit, "uFlash");
        u.mode = gl::Uniform(lit, "uMode");
        u.groundLow = gl::Uniform(lit, "uGroundLow");
        u.groundSteep = gl::Uniform(lit, "uGroundSteep");
        u.groundPatch = gl::Uniform(lit, "uGroundPatch");
        u.snow = gl::Uniform(lit, "uSnow");
        u.shadowOn = gl::Uniform(lit, "uShadowOn");
        u.shadow = gl::Uniform(lit, "uShadow");
        u.shadowMatrix = gl::Uniform(lit, "uShadowMatrix");
        u.shadowOffset = gl::Uniform(lit, "uShadowOffset");
        u.shadowBias = gl::Uniform(lit, "uShadowBias");

        library = BuildMeshLibrary();
        glGenVertexArrays(1, &meshVao);
        glGenBuffers(1, &meshVbo);
        glGenBuffers(1, &meshIbo);
        glGenBuffers(1, &instanceVbo);
        glBindVertexArray(meshVao);
        glBindBuffer(GL_ARRAY_BUFFER, meshVbo);
        glBufferData(GL_ARRAY_BUFFER,
                     static_cast<GLsizeiptr>(library.vertices.size() * sizeof(Vertex)),
                     library.vertices.data(), GL_STATIC_DRAW);
        VertexLayout();
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, meshIbo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                     static_cast<GLsizeiptr>(library.indices.size() * sizeof(std::uint32_t)),
                     library.indices.data(), GL_STATIC_DRAW);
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
        deer.Make();
        deerShadows.Make();
        catchers.Make();
        cover.Make();
        for (auto& b : buckets) b.reserve(256);
        for (auto& b : casters) b.reserve(256);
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
        slot->mesh = BuildTerrainMesh(terrain);
        const TerrainMesh& mesh = slot->mesh;
        glBindVertexArray(slot->vao);
        glBindBuffer(GL_ARRAY_BUFFER, slot->vbo);
        glBufferData(GL_ARRAY_BUFFER,
                     static_cast<GLsizeiptr>(mesh.vertices.size() * sizeof(Vertex)),
                     mesh.vertices.data(), GL_STATIC_DRAW);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                     static_cast<GLsizeiptr>(mesh.indices.size() * sizeof(std::uint32_t)),
                     mesh.indices.data(), GL_STATIC_DRAW);
        slot->source = &terrain;
        slot->print = print;
        ++groundBuilds;
        return *slot;
    }

    // The first shown terrain's ground mesh, for heights (the cover, the shadow catchers).
    const TerrainMesh* MainGround() {
        engine::Terrain* terrain = engine::Terrain::activeTerrain();
        if (!terrain) return nullptr;
        return &PrepareTerrain(*terrain).mesh;
    }

    // Sorts every shown renderer into its mesh's list and the shadow casters' lists; deer are
    // built in their poses. Returns how many renderers were walked and sets `scoped` when the
    // carried gun has its scope raised.
    int Collect(const View& view, const Frustum& frustum, Vec3 sunDirection, bool& scoped) {
        for (auto& b : buckets) b.clear();
        for (auto& b : casters) b.clear();
        viewModels.clear();
        deer.Clear();
        shadowDeer.clear();
        groundCasters.clear();
        scoped = false;
        MeshBuilder deerOut(deer.vertices, deer.indices);
        // Ground metres a shadow reaches per metre of height.
        const float down = std::max(-sunDirection.y, 0.05f);
        const Vec3 shadowReach{sunDirection.x / down, 0, sunDirection.z / down};
        int walked = 0;
        for (engine::MeshRenderer* r : engine::MeshRenderer::all()) {
            if (!r->shown()) continue;
            ++walked;
            if (r->shape == engine::Shape::Gun) {
                // The rifle is in the shooter's hands: not seen from another camera (the shot's
                // bullet-time view).
                const auto* guns = r->gameObject().GetComponentInParent<sniper::GunHandler>();
                if (guns && guns->camera && guns->camera.get() != view.camera) continue;
                const auto* gun = r->gameObject().GetComponent<sniper::Gun>();
                if (gun && gun->isScoped) {
                    scoped = true;
                } else {
                    viewModels.emplace_back();
                    Fill(viewModels.back().instance, Mat4{}, r->color, 0, 0, 0);
                    viewModels.back().slot = gun ? gun->slot : r->variant;
                }
                continue;
            }
            const Mat4 model = RendererMatrix(*r);
            Vec3 centre;
            float radius = 0;
            Bounds(r->shape, model, centre, radius);
            const bool seen = frustum.Sees(centre, radius);
            Caster footprint{};
            bool casts = shadowsThisFrame && !r->emissive && shadow.Holds(centre, radius);
            if (casts) {
                // Only what throws its shadow into the view: the stretch of ground from its foot
                // to where the shadow of its top falls.
                Footprint(r->shape, model, footprint.foot, footprint.top, footprint.radius);
                const Vec3 tip = footprint.foot + shadowReach * footprint.top;
                casts =
                    frustum.Sees((footprint.foot + tip) * 0.5f + Vec3{0, footprint.top * 0.5f, 0},
                                 footprint.radius + 0.5f * (tip - footprint.foot).magnitude() +
                                     footprint.top * 0.5f);
            }
            if (!seen && !casts) continue;
            const float distance = std::max((centre - view.eye).magnitude(), 0.01f);
            const float share = radius / (distance * view.tanHalfY);
            if (r->shape == engine::Shape::Deer) {
                engine::GameObject& object = r->gameObject();
                engine::Animation* animation = object.GetComponent<engine::Animation>();
                if (!animation) animation = object.GetComponentInChildren<engine::Animation>();
                const DeerPose pose = PoseOf(animation);
                if (seen) {
                    const DeerDetail detail = share > kDeerNearShare     ? DeerDetail::Near
                                              : share > kDeerMiddleShare ? DeerDetail::Middle
                                              : share > kDeerFarShare    ? DeerDetail::Far
                                                                         : DeerDetail::Tiny;
                    BuildDeerMesh(r->deerKind, r->variant, model, r->color, pose, detail, deerOut);
                }
                if (casts) {
                    shadowDeer.push_back({r->deerKind, r->variant, model, r->color, pose});
                    groundCasters.push_back(footprint);
                }
                continue;
            }
            MeshId mesh, farMesh;
            if (!MeshForShape(r->shape, r->variant, share < kFarFormShare, mesh)) continue;
            MeshForShape(r->shape, r->variant, true, farMesh);
            if (seen) {
                auto& bucket = buckets[static_cast<std::size_t>(mesh)];
                bucket.emplace_back();
                Fill(bucket.back(), model, r->color, r->emissive ? 1.0f : 0.0f, SnowOn(r->shape),
                     1);
            }
            if (casts) {
                auto& bucket = casters[static_cast<std::size_t>(farMesh)];
                bucket.emplace_back();
                Fill(bucket.back(), model, r->color, 0, 0, 1);
                groundCasters.push_back(footprint);
            }
        }
        return walked;
    }

    // Uploads the lists into the instance buffer and draws each mesh once, instanced.
    int DrawBuckets(const std::array<std::vector<Instance>, kMeshCount>& lists) {
        std::size_t total = 0;
        for (const auto& b : lists) total += b.size();
        if (total == 0) return 0;
        glBindVertexArray(meshVao);
        glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
        // Every list in one upload of just the bytes used: fresh storage each frame, so the
        // driver never waits for the frame before, and no more of it than this frame needs.
        staging.clear();
        for (const auto& b : lists) staging.insert(staging.end(), b.begin(), b.end());
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(total * sizeof(Instance)),
                     staging.data(), GL_STREAM_DRAW);
        std::size_t first = 0;
        int calls = 0;
        for (int m = 0; m < kMeshCount; ++m) {
            const auto& b = lists[static_cast<std::size_t>(m)];
            if (b.empty()) continue;
            InstancePointers(first);
            const MeshRange& range = library.ranges[static_cast<std::size_t>(m)];
            glDrawElementsInstanced(
                GL_TRIANGLES, static_cast<GLsizei>(range.indexCount), GL_UNSIGNED_INT,
                reinterpret_cast<const void*>(range.firstIndex * sizeof(std::uint32_t)),
                static_cast<GLsizei>(b.size()));
            triangles += static_cast<int>(range.indexCount / 3 * b.size());
            ++calls;
            first += b.size();
        }
        return calls;
    }

    void LitUniforms(const View& v, const Look& look, const Light& light, float fogDensity) const {
        const engine::SceneLookValues& s = look.values;
        glUseProgram(lit);
        glUniformMatrix4fv(u.viewProj, 1, GL_FALSE, v.viewProjection.m);
        SetVec3(u.eye, v.eye);
        SetVec3(u.sunDir, look.sunDirection);
        SetColor3(u.sunColor, light.sun);
        SetColor3(u.skyLight, light.sky);
        SetColor3(u.groundLight, light.ground);
        SetColor3(u.fogColor, s.fogColor);
        SetColor3(u.hazeColor, s.hazeColor);
        glUniform1f(u.fogDensity, fogDensity);
        // The ridge's crests stand above the thickest haze: about three quarters hazed at
        // their distance.
        glUniform1f(u.ridgeFog, fogDensity > 0 ? std::min(fogDensity, 1.15f / kRidgeCrest) : 0);
        glUniform1f(u.flash, look.flash);
        glUniform1i(u.mode, 0);
        SetColor3(u.groundLow, s.groundLow);
        SetColor3(u.groundSteep, s.groundSteep);
        SetColor3(u.groundPatch, s.groundPatch);
        glUniform1f(u.snow, Clamp01(s.snow));
        glUniform1i(u.shadowOn, shadowsThisFrame ? 1 : 0);
        glUniform1i(u.shadow, 0);
        glUniformMatrix4fv(u.shadowMatrix, 1, GL_FALSE, shadow.textureMatrix().m);
        glUniform1f(u.shadowOffset, shadow.texelSize() * 1.5f);
        glUniform1f(u.shadowBias, kShadowBias);
    }

    // Each shown terrain's ground in one call, leaving out the chunks outside the view: on a
    // machine without a GPU the vertex work of every chunk sent is done on this thread.
    int DrawTerrains(const Frustum& frustum) {
        int calls = 0;
        glUniform1i(u.mode, 1);
        glUniform1i(u.shadowOn, 0);  // the ground's shadows are its catchers'
        for (engine::Terrain* terrain : engine::Terrain::activeTerrains()) {
            const Ground& ground = PrepareTerrain(*terrain);
            chunkCounts.clear();
            chunkStarts.clear();
            for (const TerrainMesh::Chunk& c : ground.mesh.chunks) {
                const Vec3 centre = (c.min + c.max) * 0.5f;
                if (!frustum.Sees(centre, (c.max - c.min).magnitude() * 0.5f)) continue;
                chunkCounts.push_back(static_cast<GLsizei>(c.indexCount));
                chunkStarts.push_back(
                    reinterpret_cast<const void*>(c.firstIndex * sizeof(std::uint32_t)));
                triangles += static_cast<int>(c.indexCount / 3);
            }
            if (chunkCounts.empty()) continue;
            glBindVertexArray(ground.vao);
            ConstantInstance();
            glMultiDrawElements(GL_TRIANGLES, chunkCounts.data(), GL_UNSIGNED_INT,
                                chunkStarts.data(), static_cast<GLsizei>(chunkCounts.size()));
            ++calls;
        }
        glUniform1i(u.mode, 0);
        glUniform1i(u.shadowOn, shadowsThisFrame ? 1 : 0);
        return calls;
    }

    // The hills or mountains on the horizon, round the first terrain's middle.
    int DrawRidge(const Look& look, const Frustum& frustum) {
        const engine::SceneLookValues& s = look.values;
        engine::Terrain* terrain = engine::Terrain::activeTerrain();
        const float height = Finite(s.ridgeHeight, 0);
        if (!terrain || !(height > 0)) return 0;
        const Vec3 corner = terrain->position();
        const Vec3 middle{corner.x + terrain->size.x / 2, corner.y, corner.z + terrain->size.z / 2};
        const float snowLine = Clamp01(s.ridgeSnowLine);
        const float key = height * 7 + snowLine * 13 + s.ridgeColor.r * 17 + s.ridgeColor.g * 19 +
                          s.ridgeColor.b * 23 + middle.x * 0.01f + middle.z * 0.03f + middle.y;
        if (key != ridge.key) {
            RidgeLook r;
            r.centre = middle;
            r.height = height;
            r.snowLine = snowLine;
            r.color = s.ridgeColor;
            r.rockiness = snowLine < 1 ? 1.0f : 0.0f;
            ridge.mesh = BuildRidge(r);
            if (!ridge.vao) {
                glGenVertexArrays(1, &ridge.vao);
                glGenBuffers(1, &ridge.vbo);
                glGenBuffers(1, &ridge.ibo);
                glBindVertexArray(ridge.vao);
                glBindBuffer(GL_ARRAY_BUFFER, ridge.vbo);
                glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ridge.ibo);
                VertexLayout();
            }
            glBindVertexArray(ridge.vao);
            glBindBuffer(GL_ARRAY_BUFFER, ridge.vbo);
            glBufferData(GL_ARRAY_BUFFER,
                         static_cast<GLsizeiptr>(ridge.mesh.vertices.size() * sizeof(Vertex)),
                         ridge.mesh.vertices.data(), GL_STATIC_DRAW);
            glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                         static_cast<GLsizeiptr>(ridge.mesh.indices.size() * sizeof(std::uint32_t)),
                         ridge.mesh.indices.data(), GL_STATIC_DRAW);
            ridge.key = key;
        }
        chunkCounts.clear();
        chunkStarts.clear();
        for (const RidgeMesh::Sector& sector : ridge.mesh.sectors) {
            if (!frustum.Sees(sector.centre, sector.radius)) continue;
            chunkCounts.push_back(static_cast<GLsizei>(sector.indexCount));
            chunkStarts.push_back(
                reinterpret_cast<const void*>(sector.firstIndex * sizeof(std::uint32_t)));
            triangles += static_cast<int>(sector.indexCount / 3);
        }
        if (chunkCounts.empty()) return 0;
        glUniform1i(u.mode, 2);
        glUniform1i(u.shadowOn, 0);
        glBindVertexArray(ridge.vao);
        ConstantInstance();
        glMultiDrawElements(GL_TRIANGLES, chunkCounts.data(), GL_UNSIGNED_INT, chunkStarts.data(),
                            static_cast<GLsizei>(chunkCounts.size()));
        glUniform1i(u.mode, 0);
        glUniform1i(u.shadowOn, shadowsThisFrame ? 1 : 0);
        return 1;
    }

    // The deer, built in their poses this frame, in world space.
    int DrawDeer() {
        if (deer.indices.empty()) return 0;
        ConstantInstance();
        triangles += deer.Draw();
        return 1;
    }

    // The sun's view of everything that may throw a shadow into the view: depth only.
    int DrawShadowMap(GLint framebuffer, int width, int height) {
        shadow.Begin();
        glUseProgram(shadowProgram);
        glUniformMatrix4fv(gl::Uniform(shadowProgram, "uLightViewProj"), 1, GL_FALSE,
                           shadow.viewProjection().m);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LESS);
        glDisable(GL_CULL_FACE);  // thin parts (leaves, ears) throw shadows from both faces
        int calls = DrawBuckets(casters);
        deerShadows.Clear();
        MeshBuilder out(deerShadows.vertices, deerShadows.indices);
        for (const ShadowDeer& d : shadowDeer)
            BuildDeerMesh(d.kind, d.variant, d.model, d.coat, d.pose, DeerDetail::Shadow, out);
        if (!deerShadows.indices.empty()) {
            glBindVertexArray(deerShadows.vao);
            ConstantInstance();
            triangles += deerShadows.Draw();
            ++calls;
        }
        shadow.End(framebuffer, width, height);
        return calls;
    }

    // The patches of ground where the casters' shadows may fall: the ground's own cells, cut
    // into pieces of about three metres that lie exactly on its triangles, each
    // piece once however many casters reach it.
    void BuildCatchers(const TerrainMesh& ground, Vec3 sun, const Frustum& frustum) {
        catchers.Clear();
        caught.clear();
        if (groundCasters.empty() || ground.xs.size() < 2 || ground.zs.size() < 2) return;
        const float down = std::max(-sun.y, 0.05f);
        const Vec3 along{sun.x / down, 0, sun.z / down};  // ground metres per metre of height
        MeshBuilder out(catchers.vertices, catchers.indices);
        const std::size_t nx = ground.xs.size(), nz = ground.zs.size();
        for (const Caster& c : groundCasters) {
            float base = 0;
            if (!ground.HeightAt(c.foot.x, c.foot.z, base)) continue;
            const float top = std::max(c.foot.y + c.top - base, 0.0f);
            const Vec3 from{c.foot.x, 0, c.foot.z};
            const Vec3 to = from + along * top;
            const float reach = c.radius + 0.3f;
            const float x0 = std::min(from.x, to.x) - reach, x1 = std::max(from.x, to.x) + reach;
            const float z0 = std::min(from.z, to.z) - reach, z1 = std::max(from.z, to.z) + reach;
            auto first = [](const std::vector<float>& lines, float v) {
                const auto it = std::upper_bound(lines.begin(), lines.end(), v);
                return static_cast<std::size_t>(
                    std::max<std::ptrdiff_t>(it - lines.begin() - 1, 0));
            };
            for (std::size_t j = first(ground.zs, z0); j + 1 < nz && ground.zs[j] <= z1; ++j)
                for (std::size_t i = first(ground.xs, x0); i + 1 < nx && ground.xs[i] <= x1; ++i) {
                    const float cw = ground.xs[i + 1] - ground.xs[i],
                                ch = ground.zs[j + 1] - ground.zs[j];
                    const int n =
                        std::clamp(static_cast<int>(std::ceil(std::max(cw, ch) / 3.0f)), 1, 15);
                    for (int b = 0; b < n; ++b)
                        for (int a = 0; a < n; ++a) {
                            const float px0 =
                                ground.xs[i] + cw * static_cast<float>(a) / static_cast<float>(n);
                            const float pz0 =
                                ground.zs[j] + ch * static_cast<float>(b) / static_cast<float>(n);
                            const float px1 = px0 + cw / static_cast<float>(n),
                                        pz1 = pz0 + ch / static_cast<float>(n);
                            if (px1 < x0 || px0 > x1 || pz1 < z0 || pz0 > z1) continue;
                            // The piece's middle within reach of the line from the caster's
                            // foot to where its top's shadow falls.
                            const Vec3 mid{(px0 + px1) / 2, 0, (pz0 + pz1) / 2};
                            const Vec3 seg = to - from;
                            const float t =
                                seg.sqrMagnitude() > 1e-6f
                                    ? std::clamp(Vec3::Dot(mid - from, seg) / seg.sqrMagnitude(),
                                                 0.0f, 1.0f)
                                    : 0.0f;
                            const float half = 0.5f * std::hypot(px1 - px0, pz1 - pz0);
                            if (Vec3::Distance(mid, from + seg * t) > reach + half) continue;
                            float midY = 0;
                            ground.HeightAt(mid.x, mid.z, midY);
                            if (!frustum.Sees({mid.x, midY, mid.z}, half + 0.5f)) continue;
                            const std::uint64_t key = (static_cast<std::uint64_t>(j) << 40) |
                                                      (static_cast<std::uint64_t>(i) << 16) |
                                                      static_cast<std::uint64_t>(b * 16 + a);
                            if (!caught.insert(key).second) continue;
                            const float xs[2] = {px0, px1}, zs[2] = {pz0, pz1};
                            std::uint32_t corner[2][2];
                            Vec3 at[2][2];
                            for (int q = 0; q < 2; ++q)
                                for (int p = 0; p < 2; ++p) {
                                    float y = 0;
                                    ground.HeightAt(xs[p], zs[q], y);
                                    at[q][p] = {xs[p], y, zs[q]};
                                }
                            const Vec3 normal =
                                Vec3::Cross(at[1][0] - at[0][0], at[0][1] - at[0][0]);
                            const Vec3 up = normal.y < 0 ? -normal : normal;
                            for (int q = 0; q < 2; ++q)
                                for (int p = 0; p < 2; ++p)
                                    corner[q][p] = out.Add(at[q][p], up, {});
                            // The same diagonal as the ground's own cells, so every piece lies
                            // in one of its triangles.
                            catchers.indices.insert(catchers.indices.end(),
                                                    {corner[0][0], corner[1][0], corner[0][1],
                                                     corner[0][1], corner[1][0], corner[1][1]});
                        }
                }
        }
    }

    // The view, the light, the fog and the shadow map for the catchers' and the cover's
    // programs (the lit program keeps its locations, see LitUniforms).
    void SceneUniforms(GLuint program, const View& v, const Look& look, const Light& light) const {
        glUseProgram(program);
        glUniformMatrix4fv(gl::Uniform(program, "uViewProj"), 1, GL_FALSE, v.viewProjection.m);
        SetVec3(gl::Uniform(program, "uEye"), v.eye);
        SetVec3(gl::Uniform(program, "uSunDir"), look.sunDirection);
        SetColor3(gl::Uniform(program, "uSunColor"), light.sun);
        SetColor3(gl::Uniform(program, "uSkyLight"), light.sky);
        SetColor3(gl::Uniform(program, "uGroundLight"), light.ground);
        SetColor3(gl::Uniform(program, "uFogColor"), look.values.fogColor);
        glUniform1f(gl::Uniform(program, "uFogDensity"), look.fogDensity);
        glUniform1f(gl::Uniform(program, "uFlash"), look.flash);
        glUniform1i(gl::Uniform(program, "uShadowOn"), shadowsThisFrame ? 1 : 0);
        glUniform1i(gl::Uniform(program, "uShadow"), 0);
        glUniformMatrix4fv(gl::Uniform(program, "uShadowMatrix"), 1, GL_FALSE,
                           shadow.textureMatrix().m);
        glUniform1f(gl::Uniform(program, "uShadowBias"), kShadowBias);
    }

    int DrawCatchers(const View& v, const Look& look, const Light& light) {
        if (catchers.indices.empty()) return 0;
        SceneUniforms(catcher, v, look, light);
        glDisable(GL_CULL_FACE);
        glDepthFunc(GL_LEQUAL);
        glDepthMask(GL_FALSE);
        glEnable(GL_POLYGON_OFFSET_FILL);
        glPolygonOffset(-1, -2);
        glEnable(GL_BLEND);
        glBlendFunc(GL_DST_COLOR, GL_ZERO);  // darkens what is there by the shadow's share
        glBindVertexArray(catchers.vao);
        triangles += catchers.Draw();
        glDisable(GL_BLEND);
        glDisable(GL_POLYGON_OFFSET_FILL);
        glDepthMask(GL_TRUE);
        glDepthFunc(GL_LESS);
        glEnable(GL_CULL_FACE);
        return 1;
    }

    // Grass, flowers and heather near the eye, gathered and laid out in the world here, each
    // tuft's blades bent by the wind and coloured from its root to its tip: one stream of
    // triangles (on a software rasteriser many small instanced draws cost more than the
    // corners themselves).
    void BuildCover(const View& v, const Look& look, const Frustum& frustum,
                    const TerrainMesh* ground) {
        const engine::SceneLookValues& s = look.values;
        tufts.clear();
        cover.Clear();
        if (!ground || !(s.grassDensity > 0)) return;
        CoverView view;
        view.eye = v.eye;
        view.forward = v.forward;
        view.tanHalfY = v.tanHalfY;
        view.aspect = v.aspect;
        std::copy(&frustum.planes[0][0], &frustum.planes[0][0] + 24, &view.planes[0][0]);
        const CoverLook growth{Clamp01(s.grassDensity), Clamp01(s.flowers), Clamp01(s.heather)};
        GatherCover(
            view, growth,
            [ground](float x, float z, float& y) { return ground->HeightAt(x, z, y); }, kCoverLimit,
            tufts);
        const float time = static_cast<float>(std::fmod(engine::Time::time(), 1000.0));
        const float windX = Finite(s.wind.x, 0) * (1 + look.rain);
        const float windZ = Finite(s.wind.z, 0) * (1 + look.rain);
        const MeshId meshes[4] = {MeshId::Grass, MeshId::Flower, MeshId::Flower, MeshId::Heather};
        const Color blooms[4] = {s.flowerColor, s.flowerColor, s.flowerColor2, s.heatherColor};
        for (const CoverTuft& t : tufts) {
            const int kind = std::clamp(static_cast<int>(t.kind + 0.5f), 0, 3);
            const MeshRange& range = library.range(meshes[kind]);
            const float c = std::cos(t.turn), sn = std::sin(t.turn);
            const float gust = 0.45f +
                               0.6f * std::sin(time * 1.9f + t.phase + t.x * 0.13f + t.z * 0.09f) +
                               0.25f * std::sin(time * 3.7f + t.phase * 2);
            const float bend = gust * t.size * 0.1f;
            // The tuft's corners are consecutive in the library; copy them, placed.
            const std::uint32_t first = library.indices[range.firstIndex];
            std::uint32_t last = first;
            for (std::uint32_t k = 0; k < range.indexCount; ++k)
                last = std::max(last, library.indices[range.firstIndex + k]);
            const auto base = static_cast<std::uint32_t>(cover.vertices.size());
            for (std::uint32_t k = first; k <= last; ++k) {
                const Vertex& m = library.vertices[k];
                const float up = m.color[0];
                const float x = (c * m.position[0] - sn * m.position[2]) * t.size;
                const float z = (sn * m.position[0] + c * m.position[2]) * t.size;
                const float sway = bend * up * up;
                Vertex out;
                out.position[0] = t.x + x + windX * sway;
                out.position[1] = t.y + m.position[1] * t.size;
                out.position[2] = t.z + z + windZ * sway;
                // The tuft's root, for its shadow.
                out.normal[0] = t.x;
                out.normal[1] = t.y + 0.25f;
                out.normal[2] = t.z;
                const Color grass = Times(Mix(s.grassRoot, s.grassTip, up), m.color[1] * t.shade);
                const Color col = Mix(grass, blooms[kind], m.color[2]);
                out.color[0] = col.r;
                out.color[1] = col.g;
                out.color[2] = col.b;
                out.color[3] = up;
                cover.vertices.push_back(out);
            }
            for (std::uint32_t k = 0; k < range.indexCount; ++k)
                cover.indices.push_back(base + library.indices[range.firstIndex + k] - first);
        }
    }

    int DrawCover(const View& v, const Look& look, const Light& light) {
        if (cover.indices.empty()) return 0;
        SceneUniforms(coverProgram, v, look, light);
        glDisable(GL_CULL_FACE);  // a blade is seen from both sides
        glBindVertexArray(cover.vao);
        triangles += cover.Draw();
        glEnable(GL_CULL_FACE);
        return 1;
    }

    int DrawSky(const View& v, const Look& look, const Light& light) {
        const engine::SceneLookValues& s = look.values;
        SkyLook sky;
        sky.top = s.skyTop;
        sky.horizon = s.skyHorizon;
        sky.haze = s.hazeColor;
        sky.sunColor = Mix(light.sun, {1, 0.95f, 0.8f, 1}, 0.5f);
        sky.sunDirection = look.sunDirection;
        sky.flash = look.flash;
        // Rain closes the cloud and darkens it.
        sky.cloudCover = Clamp01(Clamp01(s.cloudCover) + 0.35f * look.rain);
        sky.storm = Clamp01(Clamp01(s.storminess) + 0.35f * look.rain);
        sky.cloudLit = Mix(s.cloudColor, s.skyHorizon, 0.15f);
        sky.cloudShade = Mix(Times(s.cloudColor, 0.62f), s.skyTop, 0.25f);
        // Clouds drift several times faster than the wind at the ground.
        const double t = engine::Time::time();
        sky.cloudDrift = {static_cast<float>(std::fmod(Finite(s.wind.x, 0) * 6 * t, 1e6)), 0,
                          static_cast<float>(std::fmod(Finite(s.wind.z, 0) * 6 * t, 1e6))};
        glDisable(GL_BLEND);
        const int calls = skyDome.Draw(
            v.projection, Mat4::View({}, v.camera->transform().rotation()), sky, triangles);
        glDepthMask(GL_TRUE);
        glDepthFunc(GL_LESS);
        return calls;
    }

    int DrawViewModels(const View& v, const Look& look, const Light& light,
                       const ViewTransients& t) {
        if (viewModels.empty()) return 0;
        glClear(GL_DEPTH_BUFFER_BIT);
        // The rifle is seen at the eye's own field of view, whatever the camera's zoom.
        View eyes = v;
        eyes.projection = Mat4::Perspective(kEyeFieldOfView, v.aspect, 0.05f, 10);
        eyes.viewProjection = eyes.projection * eyes.view;
        const bool shadows = shadowsThisFrame;
        shadowsThisFrame = false;
        LitUniforms(eyes, look, light, 0);
        shadowsThisFrame = shadows;
        const Mat4 model = RifleInView(v.cameraWorld, KickOffset(t));
        for (auto& b : buckets) b.clear();
        for (ViewModel& gun : viewModels) {
            std::copy(std::begin(model.m), std::end(model.m), std::begin(gun.instance.model));
            buckets[static_cast<std::size_t>(GunMesh(gun.slot))].push_back(gun.instance);
        }
        glEnable(GL_DEPTH_TEST);
        glEnable(GL_CULL_FACE);
        return DrawBuckets(buckets);
    }

    int DrawRain(const View& v, const Look& look) const {
        const int streaks = static_cast<int>(look.rain * kMaxRainStreaks);
        if (streaks <= 0) return 0;
        const float sleet = Clamp01(look.values.snow);
        glUseProgram(rainProgram);
        glUniform1f(gl::Uniform(rainProgram, "uTime"),
                    static_cast<float>(std::fmod(engine::Time::time(), 1000.0)));
        glUniform1f(gl::Uniform(rainProgram, "uAspect"), v.aspect);
        glUniform1f(gl::Uniform(rainProgram, "uSleet"), sleet);
        glUniform4f(gl::Uniform(rainProgram, "uColor"), 0.78f + 0.15f * sleet,
                    0.82f + 0.12f * sleet, 0.88f + 0.1f * sleet,
                    0.35f + 0.2f * look.rain + 0.15f * sleet);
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

const char* SceneRenderer::PassName(Pass pass) {
    static constexpr std::array<const char*, kPassCount> kNames = {
        "shadows", "terrain", "grass", "objects", "sky", "clouds", "rain", "overlays"};
    return kNames[static_cast<std::size_t>(pass)];
}

void SceneRenderer::Draw(int width, int height) {
    stats_ = {};
    if (!impl_ || width <= 0 || height <= 0) return;
    Impl& d = *impl_;
    gl::PassMeter& meter = d.meter;
    int trianglesBefore = 0;
    auto begin = [&] {
        trianglesBefore = d.triangles;
        if (measuring_) meter.Begin();
    };
    auto end = [&](Pass pass) {
        const auto i = static_cast<std::size_t>(pass);
        stats_.passTriangles[i] += d.triangles - trianglesBefore;
        if (measuring_) meter.End(stats_.passes[i]);
    };
    const Look look = CurrentLook();
    const Light light = LightOf(look);
    GLint framebuffer = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &framebuffer);
    glViewport(0, 0, width, height);
    View v;
    if (!MainView(width, height, v, transients_.viewKickPitch)) {
        const Color bg = look.values.background;
        glClearColor(bg.r, bg.g, bg.b, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        LeaveForUi();
        return;
    }
    d.triangles = 0;
    int calls = 0;
    const Frustum frustum(v.viewProjection);
    const TerrainMesh* ground = d.MainGround();

    // The shadows' box: the near stretch of the view, or through a zoomed scope the stretch round
    // the ground it is aimed at.
    d.shadowsThisFrame = look.sunDirection.y < -0.05f;
    bool refit = d.shadowsThisFrame && (!d.mapValid || d.mapAge >= 1 ||
                                        Vec3::Dot(d.mapSun, look.sunDirection) < 0.99999f);
    if (!d.shadowsThisFrame) d.mapValid = false;
    if (refit) {
        const float ahead = GroundAhead(v, ground, 600);
        ShadowFocus focus{v.eye, v.forward, v.right, v.up, v.tanHalfY, v.aspect, v.nearClip, 0};
        if (v.tanHalfY > 0.3f) {
            focus.farDistance = std::clamp(ahead * 1.3f + 20, 40.0f, 110.0f);
        } else {
            focus.nearDistance = std::max(v.nearClip, ahead * 0.75f - 8);
            focus.farDistance = ahead * 1.25f + 8;
        }
        d.shadow.Fit(focus, look.sunDirection);
    }
    bool scoped = false;
    const auto walkStart = std::chrono::steady_clock::now();
    stats_.objects = d.Collect(v, frustum, look.sunDirection, scoped);
    double walked =
        std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - walkStart)
            .count();

    glDisable(GL_BLEND);
    glDisable(GL_POLYGON_OFFSET_FILL);
    const std::size_t casting = d.groundCasters.size();
    if (d.shadowsThisFrame && (refit || casting != d.mapCasters)) {
        begin();
        calls += d.DrawShadowMap(framebuffer, width, height);
        end(Pass::Shadows);
        d.mapValid = true;
        d.mapAge = 0;
        d.mapCasters = casting;
        d.mapSun = look.sunDirection;
    } else if (d.shadowsThisFrame) {
        ++d.mapAge;
    }
    // While the rasteriser draws the shadow map, this thread lays out the ground's shadow
    // catchers and the grass.
    const auto layoutStart = std::chrono::steady_clock::now();
    if (d.shadowsThisFrame && ground) d.BuildCatchers(*ground, look.sunDirection, frustum);
    d.BuildCover(v, look, frustum, ground);
    walked +=
        std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - layoutStart)
            .count();
    stats_.walkMicros = walked;
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, d.shadow.depthTexture());

    const Color fog = look.values.fogColor;
    glClearColor(fog.r, fog.g, fog.b, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDepthMask(GL_TRUE);
    // The engine's world is left-handed; seen through the flip into eye space, outward faces
    // wind clockwise.
    glEnable(GL_CULL_FACE);
    glFrontFace(GL_CW);
    glCullFace(GL_BACK);
    d.LitUniforms(v, look, light, look.fogDensity);
    begin();
    calls += d.DrawTerrains(frustum);
    calls += d.DrawRidge(look, frustum);
    end(Pass::Terrain);
    // Hand what is gathered to the rasteriser now: on llvmpipe it fills the ground on its own
    // threads while this one works out the objects' and the grass's corners (without this the
    // two wait on each other, and a frame costs the sum of both).
    glFlush();
    begin();
    calls += d.DrawBuckets(d.buckets);
    calls += d.DrawDeer();
    end(Pass::Objects);
    if (d.shadowsThisFrame) {
        begin();
        calls += d.DrawCatchers(v, look, light);
        end(Pass::Shadows);
    }
    begin();
    calls += d.DrawCover(v, look, light);
    end(Pass::Grass);
    stats_.coverTufts = static_cast<int>(d.tufts.size());
    glFlush();  // again: the objects and the grass fill while the sky is gathered
    // The sky last, behind everything: its pixels (and its clouds, worked out at its corners)
    // are only worked out where it shows.
    begin();
    calls += d.DrawSky(v, look, light);
    end(Pass::Sky);
    if (!scoped) {
        begin();
        calls += d.DrawViewModels(v, look, light, transients_);
        end(Pass::Objects);
    }

    LeaveForUi();
    begin();
    calls += d.DrawRain(v, look);
    end(Pass::Rain);
    begin();
    if (look.flash > 0.02f)
        calls += d.DrawOverlay(0, {0.9f, 0.92f, 1.0f, 0.3f * look.flash}, width, height);
    if (scoped) calls += d.DrawOverlay(1, Color::black(), width, height);
    end(Pass::Overlays);
    glBindVertexArray(0);
    glUseProgram(0);
    stats_.drawCalls = calls;
    stats_.triangles = d.triangles;
    stats_.groundBuilds = d.groundBuilds;
}

Vec3 MuzzleInEyes(const ViewTransients& t) {
    return RifleInView(Mat4{}, KickOffset(t)).Point(MuzzleOf(GunShapeOf(t.gunSlot)));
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

#pragma once
// Internal to the scene drawing's source files (scene_*.cpp): the renderer's state and what its
// passes share. Each pass has its file: culling and sorting what is shown (scene_culling.cpp),
// the instanced draws (scene_instancing.cpp), the shadows (scene_shadows.cpp), the ground cover
// (scene_cover.cpp), the sky (scene_sky.cpp), the rain (scene_rain.cpp) and the scope and the
// rifle over the view (scene_scope.cpp); scene_renderer.cpp builds it all and runs the frame.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <unordered_set>
#include <vector>

#include "desktop/deer_figure.h"
#include "desktop/far_ridge.h"
#include "desktop/gl_util.h"
#include "desktop/ground_cover.h"
#include "desktop/mesh_library.h"
#include "desktop/render_math.h"
#include "desktop/scene_renderer.h"
#include "desktop/shadow_map.h"
#include "desktop/sky_dome.h"
#include "desktop/terrain_mesh.h"
#include "platform/engine/camera.h"
#include "platform/engine/renderer.h"
#include "platform/engine/terrain.h"

namespace desktop {

namespace scene {

using engine::Color;
using engine::Vec3;

// Per-object data of an instanced draw: the model matrix, the tint and flags.
struct Instance {
    float model[16];
    float color[4];
    float params[4];  // x: emissive (no light, no fog), y: snow settles on it, z: shadowed
};
constexpr GLuint kInstanceAttrib = 3;  // model columns at 3..6, tint at 7, flags at 8

inline float Finite(float v, float otherwise) { return std::isfinite(v) ? v : otherwise; }
inline float Clamp01(float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f; }

// The surroundings to draw with: the scene's SceneLook or the default daylight.
struct Look {
    engine::SceneLookValues values;
    Vec3 sunDirection;
    float rain = 0, flash = 0, fogDensity = 0;
};

inline Color Times(Color c, float k) { return {c.r * k, c.g * k, c.b * k, c.a}; }
inline Color Mix(Color a, Color b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, 1};
}

// The light of a frame: the look's, dimmed as rain sets in.
struct Light {
    Color sun, sky, ground;
};
// What the main camera sees: its matrices and its place, for one view size.
struct View {
    engine::Camera* camera = nullptr;
    Mat4 view, projection, viewProjection, cameraWorld;
    Vec3 eye, forward, right, up;
    float tanHalfY = 0, aspect = 1, nearClip = 0.3f, farClip = 1000;
};

inline void SetColor3(GLint loc, Color c) { glUniform3f(loc, c.r, c.g, c.b); }
inline void SetVec3(GLint loc, Vec3 v) { glUniform3f(loc, v.x, v.y, v.z); }

// The vertex layout of the shape library, the ground and the deer (Vertex).
inline void VertexLayout() {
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
inline void ConstantInstance(float snow = 0) {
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

// How far a point must lie behind the shadow map's depth to be in shadow (in the map's depth,
// which spans the box's length along the sunlight).
constexpr float kShadowBias = 0.0015f;

}  // namespace scene

struct SceneRenderer::Impl {
    using Color = engine::Color;
    using Vec3 = engine::Vec3;

    GLuint lit = 0, shadowProgram = 0, catcher = 0, coverProgram = 0, overlay = 0, rainProgram = 0;
    SkyDome skyDome;
    ShadowMap shadow;
    GLuint meshVao = 0, meshVbo = 0, meshIbo = 0, instanceVbo = 0, screenVao = 0;
    MeshLibrary library;
    gl::PassMeter meter;
    std::array<std::vector<scene::Instance>, kMeshCount> buckets, casters;
    std::vector<scene::Instance> staging;
    struct ViewModel {
        scene::Instance instance;
        int slot = 0;
    };
    std::vector<ViewModel> viewModels;  // drawn over the scene from the eyes (the gun)
    scene::Stream deer, deerShadows, catchers, cover;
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
        game::DeerKind kind;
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

    ~Impl();

    // Points the instance attributes at `first` in the bound instance buffer (GL 3.3 has no
    // base instance, so each mesh's run of instances is reached through the pointers).
    static void InstancePointers(std::size_t first);

    bool Build();

    // The ground of `terrain`, built when the terrain is new or its heights changed.
    Ground& PrepareTerrain(engine::Terrain& terrain);

    // The first shown terrain's ground mesh, for heights (the cover, the shadow catchers).
    const TerrainMesh* MainGround();

    // Sorts every shown renderer into its mesh's list and the shadow casters' lists; deer are
    // built in their poses. Returns how many renderers were walked and sets `scoped` when the
    // carried gun has its scope raised.
    int Collect(const scene::View& view, const Frustum& frustum, Vec3 sunDirection, bool& scoped);

    // Uploads the lists into the instance buffer and draws each mesh once, instanced.
    int DrawBuckets(const std::array<std::vector<scene::Instance>, kMeshCount>& lists);

    void LitUniforms(const scene::View& v, const scene::Look& look, const scene::Light& light,
                     float fogDensity) const;

    // Each shown terrain's ground in one call, leaving out the chunks outside the view: on a
    // machine without a GPU the vertex work of every chunk sent is done on this thread.
    int DrawTerrains(const Frustum& frustum);

    // The hills or mountains on the horizon, round the first terrain's middle.
    int DrawRidge(const scene::Look& look, const Frustum& frustum);

    // The deer, built in their poses this frame, in world space.
    int DrawDeer();

    // The sun's view of everything that may throw a shadow into the view: depth only.
    int DrawShadowMap(GLint framebuffer, int width, int height);

    // The patches of ground where the casters' shadows may fall: the ground's own cells, cut
    // into pieces of about three metres that lie exactly on its triangles, each
    // piece once however many casters reach it.
    void BuildCatchers(const TerrainMesh& ground, Vec3 sun, const Frustum& frustum);

    // The view, the light, the fog and the shadow map for the catchers' and the cover's
    // programs (the lit program keeps its locations, see LitUniforms).
    void SceneUniforms(GLuint program, const scene::View& v, const scene::Look& look,
                       const scene::Light& light) const;

    int DrawCatchers(const scene::View& v, const scene::Look& look, const scene::Light& light);

    // Grass, flowers and heather near the eye, gathered and laid out in the world here, each
    // tuft's blades bent by the wind and coloured from its root to its tip: one stream of
    // triangles (on a software rasteriser many small instanced draws cost more than the
    // corners themselves).
    void BuildCover(const scene::View& v, const scene::Look& look, const Frustum& frustum,
                    const TerrainMesh* ground);

    int DrawCover(const scene::View& v, const scene::Look& look, const scene::Light& light);

    int DrawSky(const scene::View& v, const scene::Look& look, const scene::Light& light);

    int DrawViewModels(const scene::View& v, const scene::Look& look, const scene::Light& light,
                       const ViewTransients& t);

    int DrawRain(const scene::View& v, const scene::Look& look) const;

    int DrawOverlay(int mode, Color c, int width, int height) const;
};

}  // namespace desktop

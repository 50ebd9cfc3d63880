/*
 * Draws one frame of the 3D world from the main camera into whichever framebuffer is bound, then
 * leaves OpenGL ready for the UI. Draw reads the active look and camera into a Look, a Light and a
 * View, sorts the renderers, refreshes the shadow map when it is due, and runs the passes from the
 * ground to the overlays. The meshes, programs and caches live in Impl, which Init must build
 * first with a context current. Passes share the bound program and the lit program's mode and
 * shadow switches, so their order matters and each one puts back what it changes. ProjectToScreen
 * uses the same camera set-up to place world points on the window.
 */
#include "desktop/scene_renderer.h"

#include <chrono>
#include <memory>
#include <string>

#include "desktop/scene_renderer_impl.h"
#include "desktop/scene_shaders.h"
#include "platform/engine/camera.h"
#include "platform/engine/log.h"

namespace desktop {

using namespace scene;

namespace {

// Copies the active look, or keeps the defaults when there is none, and makes it fit to draw with.
// A sun direction that is zero or not finite can't be normalised, so a fixed slanting one takes
// its place, and a fog density that is not finite counts as no fog.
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

Light LightOf(const Look& look) {
    const engine::SceneLookValues& v = look.values;
    const float wet = look.rain;
    return {Times(v.sunColor, 1 - 0.45f * wet),
            Times(v.skyLight, 1 - 0.15f * wet),
            {v.groundLow.r * 0.45f + 0.08f, v.groundLow.g * 0.45f + 0.08f,
             v.groundLow.b * 0.45f + 0.08f, 1}};
}

// `kickPitch` throws the view up by that many degrees (a scoped shot's kick).
bool MainView(int width, int height, View& out, float kickPitch = 0) {
    // Without a camera or with an empty window this returns false and leaves `out` untouched, so
    // callers must not read it then.
    engine::Camera* cam = engine::Camera::main();
    if (!cam || width <= 0 || height <= 0) return false;
    const engine::Transform& t = cam->transform();
    // Multiplying on the right turns the view about the camera's own side axis, whichever way it
    // faces. The sign is negative because a positive pitch looks down.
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
    // The projection needs a near distance above zero and a far one beyond it. Bad values fall
    // back to 0.3 and to a thousand times the near distance, so 300 for a near of 0.3.
    out.nearClip = std::isfinite(cam->nearClip) && cam->nearClip > 0 ? cam->nearClip : 0.3f;
    out.farClip = std::isfinite(cam->farClip) && cam->farClip > out.nearClip * 1.01f
                      ? cam->farClip
                      : out.nearClip * 1000;
    // Half the field of view in radians, hence 360 and not 180: 60 degrees gives tan 30, about
    // 0.577. Shares of the view's height and the shadow fit are measured with it.
    out.tanHalfY = std::tan(fov * 3.14159265f / 360.0f);
    out.view = Mat4::View(out.eye, q);
    out.projection = Mat4::Perspective(fov, out.aspect, out.nearClip, out.farClip);
    out.viewProjection = out.projection * out.view;
    out.cameraWorld = Mat4::TRS(out.eye, q, Vec3::one());
    return true;
}

// How far a stretch of ground ahead is the view's focus: along its middle to the ground, at
// most `most` metres (the scope's stretch for its shadows, the cover's thickest grass).
float GroundAhead(const View& v, const TerrainMesh* mesh, float most) {
    // A view tilted up by more than about three degrees is taken to miss the ground.
    if (!mesh || v.forward.y > 0.05f) return most;
    // Steps grow by 6%, so near ground is found finely and 600 metres takes only 98 samples. The
    // distance returned is the first sample at or under the ground, so it can overshoot by up to
    // one step. Samples where HeightAt finds no ground are passed over.
    for (float d = 2; d < most; d *= 1.06f) {
        const Vec3 p = v.eye + v.forward * d;
        float y = 0;
        if (mesh->HeightAt(p.x, p.z, y) && p.y <= y) return d;
    }
    return most;
}

// The state the UI drawing expects after the view: no depth test or culling, alpha blending.
void LeaveForUi() {
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_POLYGON_OFFSET_FILL);
    // Also needed by the next frame: glClear leaves depth alone while the mask is off, and Draw
    // clears before it sets the mask itself.
    glDepthMask(GL_TRUE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

}  // namespace

// Needs the context the objects were made in to be current. It also serves an Impl whose Build
// stopped halfway, as OpenGL ignores the name 0 when deleting buffers and vertex arrays.
SceneRenderer::Impl::~Impl() {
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

// Each program is compiled only if the one before it succeeded, so a rainProgram that isn't 0
// stands for the whole chain and one test covers them all. A program added here has to join the
// chain, and the destructor's list too.
bool SceneRenderer::Impl::Build() {
    std::string error;
    lit = gl::CompileProgram(shaders::kLitVertex, gl::kVertexColourFragment, error);
    if (lit)
        shadowProgram = gl::CompileProgram(shaders::kShadowVertex, shaders::kShadowFragment, error);
    if (shadowProgram)
        catcher = gl::CompileProgram(shaders::kCatcherVertex, shaders::kCatcherFragment, error);
    if (catcher)
        coverProgram = gl::CompileProgram(shaders::kCoverVertex, gl::kVertexColourFragment, error);
    if (coverProgram && skyDome.Build(error))
        overlay = gl::CompileProgram(shaders::kScreenVertex, shaders::kOverlayFragment, error);
    if (overlay)
        rainProgram = gl::CompileProgram(shaders::kRainVertex, shaders::kRainFragment, error);
    if (rainProgram && !shadow.Build(error)) rainProgram = 0;
    if (!rainProgram) {
        engine::Log::Error("scene drawing: shaders failed: " + error);
        return false;
    }
    // The lit program's locations are looked up once and kept. The other scene programs have
    // theirs looked up by name in SceneUniforms.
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
    // The attribute pointers remember the buffer bound when they are set, so meshVbo must be bound
    // before VertexLayout, and instanceVbo before InstancePointers further down.
    glBindBuffer(GL_ARRAY_BUFFER, meshVbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(library.vertices.size() * sizeof(Vertex)),
                 library.vertices.data(), GL_STATIC_DRAW);
    VertexLayout();
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, meshIbo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(library.indices.size() * sizeof(std::uint32_t)),
                 library.indices.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
    // Six vec4 attributes carry one Instance: four matrix columns, the colour and the parameters.
    // A divisor of 1 moves them on once per copy drawn instead of once per vertex.
    for (GLuint i = 0; i < 6; ++i) {
        glEnableVertexAttribArray(kInstanceAttrib + i);
        glVertexAttribDivisor(kInstanceAttrib + i, 1);
    }
    // Only a first allocation, with no contents: DrawBuckets replaces the storage and points the
    // attributes anew for each mesh.
    glBufferData(GL_ARRAY_BUFFER, 4096 * static_cast<GLsizeiptr>(sizeof(Instance)), nullptr,
                 GL_STREAM_DRAW);
    InstancePointers(0);

    glGenVertexArrays(1, &screenVao);
    // Unbound before more buffers are made, because binding an index buffer while meshVao is bound
    // would replace the library's.
    glBindVertexArray(0);
    deer.Make();
    deerShadows.Make();
    catchers.Make();
    cover.Make();
    for (auto& b : buckets) b.reserve(256);
    for (auto& b : casters) b.reserve(256);
    staging.reserve(4096);
    // OpenGL keeps an error flag until it is read, so this one check covers all the calls above.
    const GLenum status = glGetError();
    if (status != GL_NO_ERROR) {
        engine::Log::Error("scene drawing: OpenGL error " + std::to_string(status) +
                           " while building the meshes");
        return false;
    }
    return true;
}

// Returns the terrain's mesh on the GPU, building it only when needed. A slot with the same
// terrain and fingerprint comes back as it is, one with a changed fingerprint is refilled, and a
// terrain without a slot takes over one whose source is gone before a new one is made.
SceneRenderer::Impl::Ground& SceneRenderer::Impl::PrepareTerrain(engine::Terrain& terrain) {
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
    // Binding the vertex array also brings back its index buffer, so the index upload below lands
    // in this slot. The vertex buffer isn't part of that state and must be bound by hand.
    glBindVertexArray(slot->vao);
    glBindBuffer(GL_ARRAY_BUFFER, slot->vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.vertices.size() * sizeof(Vertex)),
                 mesh.vertices.data(), GL_STATIC_DRAW);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(mesh.indices.size() * sizeof(std::uint32_t)),
                 mesh.indices.data(), GL_STATIC_DRAW);
    slot->source = &terrain;
    slot->print = print;
    ++groundBuilds;
    return *slot;
}

// The active terrain's mesh, built on the spot if it is new or changed, or null when there is
// none. Draw gives it to the shadow fit, the catchers and the grass.
const TerrainMesh* SceneRenderer::Impl::MainGround() {
    engine::Terrain* terrain = engine::Terrain::activeTerrain();
    if (!terrain) return nullptr;
    return &PrepareTerrain(*terrain).mesh;
}

// Makes the lit program current and sets all its frame values, in mode 0. DrawTerrains, DrawRidge
// and DrawBuckets rely on this having run, with no other program bound since.
void SceneRenderer::Impl::LitUniforms(const View& v, const Look& look, const Light& light,
                                      float fogDensity) const {
    const engine::SceneLookValues& s = look.values;
    glUseProgram(lit);
    glUniformMatrix4fv(u.viewProj, 1, GL_FALSE, v.viewProjection.m());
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
    // Texture unit 0, where Draw binds the shadow map's depth.
    glUniform1i(u.shadow, 0);
    glUniformMatrix4fv(u.shadowMatrix, 1, GL_FALSE, shadow.textureMatrix().m());
    // One and a half texels of the map, so the offset widens when the map is fitted over a larger
    // stretch and its texels grow.
    glUniform1f(u.shadowOffset, shadow.texelSize() * 1.5f);
    glUniform1f(u.shadowBias, kShadowBias);
}

// The same frame values for the other scene programs. It leaves `program` current, so anything
// drawn with the lit one has to come before it or bind that program again.
void SceneRenderer::Impl::SceneUniforms(GLuint program, const View& v, const Look& look,
                                        const Light& light) const {
    glUseProgram(program);
    glUniformMatrix4fv(gl::Uniform(program, "uViewProj"), 1, GL_FALSE, v.viewProjection.m());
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
                       shadow.textureMatrix().m());
    glUniform1f(gl::Uniform(program, "uShadowBias"), kShadowBias);
}

// Draws each active terrain with one call for the chunks in view. Mode 1 is set only for the
// ground and both switches are restored at the end, as the objects drawn next use the same
// program.
int SceneRenderer::Impl::DrawTerrains(const Frustum& frustum) {
    int calls = 0;
    glUniform1i(u.mode, 1);
    glUniform1i(u.shadowOn, 0);  // the ground's shadows are its catchers'
    for (engine::Terrain* terrain : engine::Terrain::activeTerrains()) {
        const Ground& ground = PrepareTerrain(*terrain);
        chunkCounts.clear();
        chunkStarts.clear();
        for (const TerrainMesh::Chunk& c : ground.mesh.chunks) {
            // A chunk is tested as the sphere round its box: 16 by 4 by 16 metres gives a radius
            // of about 11.5. That may let in a chunk just out of view but doesn't drop a visible
            // one.
            const Vec3 centre = (c.min + c.max) * 0.5f;
            if (!frustum.Sees(centre, (c.max - c.min).magnitude() * 0.5f)) continue;
            chunkCounts.push_back(static_cast<GLsizei>(c.indexCount));
            // OpenGL takes the start as a byte offset into the bound index buffer, cast to a
            // pointer: index 300 is byte 1200.
            chunkStarts.push_back(
                reinterpret_cast<const void*>(c.firstIndex * sizeof(std::uint32_t)));
            triangles += static_cast<int>(c.indexCount / 3);
        }
        if (chunkCounts.empty()) continue;
        glBindVertexArray(ground.vao);
        ConstantInstance();
        glMultiDrawElements(GL_TRIANGLES, chunkCounts.data(), GL_UNSIGNED_INT, chunkStarts.data(),
                            static_cast<GLsizei>(chunkCounts.size()));
        ++calls;
    }
    glUniform1i(u.mode, 0);
    glUniform1i(u.shadowOn, shadowsThisFrame ? 1 : 0);
    return calls;
}

// Draws the distant ridge round the active terrain, or nothing when there is no terrain or its
// height isn't above zero. The mesh is kept between frames and only its sectors in view are sent.
int SceneRenderer::Impl::DrawRidge(const Look& look, const Frustum& frustum) {
    const engine::SceneLookValues& s = look.values;
    engine::Terrain* terrain = engine::Terrain::activeTerrain();
    const float height = Finite(s.ridgeHeight, 0);
    if (!terrain || !(height > 0)) return 0;
    const Vec3 corner = terrain->position();
    // A terrain's position is its corner, so half the size is added: a corner at -200 with a size
    // of 400 puts the middle at 0.
    const Vec3 middle{corner.x + terrain->size.x / 2, corner.y, corner.z + terrain->size.z / 2};
    const float snowLine = Clamp01(s.ridgeSnowLine);
    // Sums up everything the mesh is built from, each value with its own weight. A new input to
    // RidgeLook must be added here as well, or changing it would leave the old mesh in use.
    // Rockiness needs no term, as it follows from the snow line.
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
        // The OpenGL objects are made the first time a ridge is wanted, then refilled whenever the
        // key changes.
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

// Defined here because destroying impl_ needs Impl's full definition, which the public header
// doesn't carry.
SceneRenderer::SceneRenderer() = default;
SceneRenderer::~SceneRenderer() = default;

// Frees the old state before building the new. impl_ is set only once Build has succeeded, so
// after a failure Draw just clears its statistics and returns.
bool SceneRenderer::Init() {
    impl_.reset();
    auto impl = std::make_unique<Impl>();
    if (!impl->Build()) return false;
    impl_ = std::move(impl);
    return true;
}

// The names are indexed by the value of Pass, so the two must stay in the same order.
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
    // begin and end bracket one pass and can't be nested, since they share trianglesBefore. end
    // adds to the pass's triangles because Shadows and Objects are each measured in two stretches.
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
    // Handed to DrawShadowMap with the window's size. Nothing later in Draw binds a framebuffer or
    // sets the viewport, so both must be back in place when that call returns.
    GLint framebuffer = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &framebuffer);
    glViewport(0, 0, width, height);
    View v;
    // With no camera to look through, the window gets the plain background, and the UI still finds
    // the state it expects.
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
    // With a steady sun the map is refitted every other frame: drawn at age 0, reused once, which
    // makes the age 1, then due again. A turn of the sun by more than about a quarter of a degree
    // brings it forward.
    bool refit = d.shadowsThisFrame && (!d.mapValid || d.mapAge >= 1 ||
                                        Vec3::Dot(d.mapSun, look.sunDirection) < 0.99999f);
    // A map from before the sun went too low is not reused when it climbs back.
    if (!d.shadowsThisFrame) d.mapValid = false;
    if (refit) {
        const float ahead = GroundAhead(v, ground, 600);
        ShadowFocus focus{v.eye, v.forward, v.right, v.up, v.tanHalfY, v.aspect, v.nearClip, 0};
        // A field of view above about 33 degrees counts as unzoomed: ground 50 metres ahead gives
        // shadows out to 85, held between 40 and 110. A narrower one covers only a stretch about
        // the aim point: at 200 metres, from 142 to 258.
        if (v.tanHalfY > 0.3f) {
            focus.farDistance = std::clamp(ahead * 1.3f + 20, 40.0f, 110.0f);
        } else {
            focus.nearDistance = std::max(v.nearClip, ahead * 0.75f - 8);
            focus.farDistance = ahead * 1.25f + 8;
        }
        // Must come before Collect, which asks the fitted box which objects can cast. On frames
        // without a refit the old box stays, matching the map still in use.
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
    // A caster entering or leaving also redraws the map, within the box it already has. One that
    // only moves waits for the next refit.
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
    // Works from the casters Collect has just listed, so it can't move above it.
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
    // Comes right before the terrain because the draw calls below write their switches into
    // whichever program is current.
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
    // Drawn before the catchers and the grass, which bind programs of their own.
    calls += d.DrawBuckets(d.buckets);
    calls += d.DrawDeer();
    end(Pass::Objects);
    // The ground was drawn without reading the shadow map, so its shadows are laid over it here.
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
    // Looking through the scope, the gun in the hands is left out and the scope's overlay is drawn
    // at the end instead.
    if (!scoped) {
        begin();
        calls += d.DrawViewModels(v, look, light, transients_);
        end(Pass::Objects);
    }

    // Called before the rain, not after it, because the rain and the overlays need blending and
    // must not be hidden by depth.
    LeaveForUi();
    begin();
    calls += d.DrawRain(v, look);
    end(Pass::Rain);
    begin();
    // A full flash lays a pale sheet of alpha 0.3 over the view, and flashes of 0.02 or less
    // aren't worth a call. The scope's overlay follows, so it covers both flash and rain.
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

// Finds where a world point falls in window pixels, y counted down from the top. It is false for
// points level with or behind the camera, but a point off to the side still succeeds with pixels
// outside the window. At 800 wide, x/w of 0.5 gives 600. The shot's kick is left out, so during
// one the result differs from the drawn frame.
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

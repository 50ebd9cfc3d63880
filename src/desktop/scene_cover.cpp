// Grass, flowers and heather near the eye.
#include "desktop/scene_renderer_impl.h"
#include "platform/engine/time.h"

namespace desktop {

using namespace scene;

namespace {

// The most ground cover tufts a frame draws (each a few triangles), more through a zoomed scope,
// which sees a narrow part of everything else.
constexpr int kCoverLimit = 650, kZoomedCoverLimit = 1100;

}  // namespace

// Rebuilds the tufts and their mesh from nothing each frame. Both are emptied before the early
// return, so bare ground, or a density that is zero, negative or NaN, leaves no indices and
// DrawCover then draws nothing.
void SceneRenderer::Impl::BuildCover(const View& v, const Look& look, const Frustum& frustum,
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
        view, growth, [ground](float x, float z, float& y) { return ground->HeightAt(x, z, y); },
        kCoverLimit, tufts);
    const float time = static_cast<float>(std::fmod(engine::Time::time(), 1000.0));
    // Full rain doubles the wind's push, as look.rain lies in 0 to 1.
    const float windX = Finite(s.wind.x, 0) * (1 + look.rain);
    const float windZ = Finite(s.wind.z, 0) * (1 + look.rain);
    // Kinds 1 and 2 share the flower mesh and differ only in the bloom colour at the same index
    // below.
    const MeshId meshes[4] = {MeshId::Grass, MeshId::Flower, MeshId::Flower, MeshId::Heather};
    const Color blooms[4] = {s.flowerColor, s.flowerColor, s.flowerColor2, s.heatherColor};
    for (const CoverTuft& t : tufts) {
        const int kind = std::clamp(static_cast<int>(t.kind + 0.5f), 0, 3);
        const MeshRange& range = library.range(meshes[kind]);
        const float c = std::cos(t.turn), sn = std::sin(t.turn);
        // Two sine waves of different speeds keep the sway from looking regular, and the position
        // terms make it run across the field. The result lies between -0.4 and 1.3, so a tuft also
        // leans a little against the wind.
        const float gust = 0.45f +
                           0.6f * std::sin(time * 1.9f + t.phase + t.x * 0.13f + t.z * 0.09f) +
                           0.25f * std::sin(time * 3.7f + t.phase * 2);
        const float bend = gust * t.size * 0.1f;
        // The tuft's corners are consecutive in the library; copy them, placed.
        const std::uint32_t first = library.indices[range.firstIndex];
        // Finds the highest corner the tuft uses. The copy starts at the first index's corner, so
        // that one has to be the lowest of the range.
        std::uint32_t last = first;
        for (std::uint32_t k = 0; k < range.indexCount; ++k)
            last = std::max(last, library.indices[range.firstIndex + k]);
        const auto base = static_cast<std::uint32_t>(cover.vertices.size());
        for (std::uint32_t k = first; k <= last; ++k) {
            const Vertex& m = library.vertices[k];
            // The library's colour channels hold weights here, not a colour: red is the height up
            // the blade, green a brightness, blue the share of bloom colour. Sway goes with the
            // height squared, so the root stays put and a point halfway up moves a quarter as far
            // as the tip.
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
        // Moves the indices from the library to the copy: with first 40 and base 100, index 42
        // becomes 102.
        for (std::uint32_t k = 0; k < range.indexCount; ++k)
            cover.indices.push_back(base + library.indices[range.firstIndex + k] - first);
    }
}

// Draws what BuildCover laid out this frame. Culling goes back on for the passes after it.
int SceneRenderer::Impl::DrawCover(const View& v, const Look& look, const Light& light) {
    if (cover.indices.empty()) return 0;
    SceneUniforms(coverProgram, v, look, light);
    glDisable(GL_CULL_FACE);  // a blade is seen from both sides
    glBindVertexArray(cover.vao);
    triangles += cover.Draw();
    glEnable(GL_CULL_FACE);
    return 1;
}

}  // namespace desktop

// The sun's shadows: the shadow map of what may throw a shadow into the view, and the ground's
// shadow catchers where those shadows fall.
#include "desktop/scene_renderer_impl.h"

namespace desktop {

using namespace scene;

// Renders shadow casters into the sun's depth map, then darkens the terrain where that map finds
// the sunlight blocked. DrawShadowMap fills the map with the bucketed casters and with all shadow
// deer merged into one mesh; it puts back the framebuffer and viewport but leaves face culling
// off. BuildCatchers fills the shared catchers mesh with terrain pieces along each ground caster's
// shadow, and DrawCatchers multiplies them over the picture. The catchers are culled to one
// frustum, so they belong to that view alone. The map and the ground must both be drawn before
// DrawCatchers.
int SceneRenderer::Impl::DrawShadowMap(GLint framebuffer, int width, int height) {
    shadow.Begin();
    glUseProgram(shadowProgram);
    glUniformMatrix4fv(gl::Uniform(shadowProgram, "uLightViewProj"), 1, GL_FALSE,
                       shadow.viewProjection().m());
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

// Treats each shadow on the ground as a thick line from the caster's foot to where its top's
// shadow lands, and keeps the terrain pieces that touch it and are in view. With no casters or no
// full terrain cell the mesh stays empty, and DrawCatchers then draws nothing.
void SceneRenderer::Impl::BuildCatchers(const TerrainMesh& ground, Vec3 sun,
                                        const Frustum& frustum) {
    catchers.Clear();
    caught.clear();
    if (groundCasters.empty() || ground.xs.size() < 2 || ground.zs.size() < 2) return;
    // The floor of 0.05 keeps a low sun from dividing by almost nothing. For a sun of (0.6, -0.8,
    // 0) the shadow runs 0.75 m per metre of height, so a top 4 m up lands 3 m away.
    const float down = std::max(-sun.y, 0.05f);
    const Vec3 along{sun.x / down, 0, sun.z / down};  // ground metres per metre of height
    MeshBuilder out(catchers.vertices, catchers.indices);
    const std::size_t nx = ground.xs.size(), nz = ground.zs.size();
    for (const Caster& c : groundCasters) {
        float base = 0;
        if (!ground.HeightAt(c.foot.x, c.foot.z, base)) continue;
        // Height is measured from the terrain under the foot, so a raised or sunken foot changes
        // the shadow's length; a top below the ground counts as 0.
        const float top = std::max(c.foot.y + c.top - base, 0.0f);
        const Vec3 from{c.foot.x, 0, c.foot.z};
        const Vec3 to = from + along * top;
        const float reach = c.radius + 0.3f;
        const float x0 = std::min(from.x, to.x) - reach, x1 = std::max(from.x, to.x) + reach;
        const float z0 = std::min(from.z, to.z) - reach, z1 = std::max(from.z, to.z) + reach;
        auto first = [](const std::vector<float>& lines, float v) {
            const auto it = std::upper_bound(lines.begin(), lines.end(), v);
            return static_cast<std::size_t>(std::max<std::ptrdiff_t>(it - lines.begin() - 1, 0));
        };
        for (std::size_t j = first(ground.zs, z0); j + 1 < nz && ground.zs[j] <= z1; ++j)
            for (std::size_t i = first(ground.xs, x0); i + 1 < nx && ground.xs[i] <= x1; ++i) {
                const float cw = ground.xs[i + 1] - ground.xs[i],
                            ch = ground.zs[j + 1] - ground.zs[j];
                // Pieces are about 3 m at most: a 10 m cell splits into 4 of 2.5 m. The cap of 15
                // keeps a and b below 16, which the key further down relies on.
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
                        // Nearest point on the shadow's line, worked out flat with y at 0. A line
                        // of no length, as under an overhead sun, uses the foot itself instead of
                        // dividing by zero.
                        const Vec3 seg = to - from;
                        const float t =
                            seg.sqrMagnitude() > 1e-6f
                                ? std::clamp(Vec3::Dot(mid - from, seg) / seg.sqrMagnitude(), 0.0f,
                                             1.0f)
                                : 0.0f;
                        // Half the diagonal is the radius of a circle round the piece, so a piece
                        // whose edge alone touches the shadow is still kept.
                        const float half = 0.5f * std::hypot(px1 - px0, pz1 - pz0);
                        if (Vec3::Distance(mid, from + seg * t) > reach + half) continue;
                        float midY = 0;
                        ground.HeightAt(mid.x, mid.z, midY);
                        if (!frustum.Sees({mid.x, midY, mid.z}, half + 0.5f)) continue;
                        // Row, column and piece number sit in separate bits; b * 16 + a is at most
                        // 238, well under bit 16.
                        const std::uint64_t key = (static_cast<std::uint64_t>(j) << 40) |
                                                  (static_cast<std::uint64_t>(i) << 16) |
                                                  static_cast<std::uint64_t>(b * 16 + a);
                        // Shadows of neighbouring casters overlap, and a piece laid twice would be
                        // multiplied into the picture twice and come out too dark.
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
                        // The z edge crossed with the x edge points up on level ground. Its length
                        // does not matter, since the catcher's vertex shader normalises it.
                        const Vec3 normal = Vec3::Cross(at[1][0] - at[0][0], at[0][1] - at[0][0]);
                        const Vec3 up = normal.y < 0 ? -normal : normal;
                        for (int q = 0; q < 2; ++q)
                            for (int p = 0; p < 2; ++p) corner[q][p] = out.Add(at[q][p], up, {});
                        // The same diagonal as the ground's own cells, so every piece lies
                        // in one of its triangles.
                        catchers.indices.insert(catchers.indices.end(),
                                                {corner[0][0], corner[1][0], corner[0][1],
                                                 corner[0][1], corner[1][0], corner[1][1]});
                    }
            }
    }
}

int SceneRenderer::Impl::DrawCatchers(const View& v, const Look& look, const Light& light) {
    if (catchers.indices.empty()) return 0;
    SceneUniforms(catcher, v, look, light);
    glDisable(GL_CULL_FACE);
    glDepthFunc(GL_LEQUAL);
    // The patches lie on ground already in the depth buffer, so they only test against it; the
    // polygon offset below pulls them slightly nearer so that they do not flicker against the
    // terrain.
    glDepthMask(GL_FALSE);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(-1, -2);
    glEnable(GL_BLEND);
    glBlendFunc(GL_DST_COLOR, GL_ZERO);  // darkens what is there by the shadow's share
    glBindVertexArray(catchers.vao);
    triangles += catchers.Draw();
    // Puts back the state that was changed: no blending, depth writes on, GL_LESS and culling.
    glDisable(GL_BLEND);
    glDisable(GL_POLYGON_OFFSET_FILL);
    glDepthMask(GL_TRUE);
    glDepthFunc(GL_LESS);
    glEnable(GL_CULL_FACE);
    return 1;
}

}  // namespace desktop

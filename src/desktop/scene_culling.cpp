// Sorting the shown renderers for a frame: what the view sees or what throws a shadow into it,
// each into its mesh's list in its near or far form, deer built in their poses.
#include "desktop/scene_renderer_impl.h"
#include "game/looks.h"
#include "platform/engine/animation.h"
#include "platform/sniper_kit/gun.h"
#include "platform/sniper_kit/gun_handler.h"

namespace desktop {

using namespace scene;

namespace {

Mat4 RendererMatrix(const engine::MeshRenderer& r) {
    const engine::Transform& t = r.transform();
    return Mat4::TRS(t.position(), t.rotation(), t.lossyScale()) * Mat4::Translate(r.offset) *
           Mat4::Scale(r.size);
}

void Fill(Instance& out, const Mat4& model, Color c, float emissive, float snow, float shadowed) {
    std::copy(model.m(), model.m() + 16, std::begin(out.model));
    out.color[0] = c.r;
    out.color[1] = c.g;
    out.color[2] = c.b;
    out.color[3] = c.a;
    out.params[0] = emissive;
    out.params[1] = snow;
    out.params[2] = shadowed;
    out.params[3] = 0;
}

// `deer`: the renderer draws one of the game's deer figures.
bool Standing(engine::Shape shape, bool deer) {
    using engine::Shape;
    return shape == Shape::Tree || shape == Shape::Broadleaf || shape == Shape::Bush ||
           shape == Shape::Windmill || deer;
}

// A sphere around a shape placed by `model`: its middle, and a radius from the longest axis.
void Bounds(engine::Shape shape, bool deer, const Mat4& model, Vec3& centre, float& radius) {
    centre = model.Point({0, Standing(shape, deer) ? (deer ? 0.9f : 0.5f) : 0, 0});
    float longest = 0;
    for (int c = 0; c < 3; ++c) {
        const Vec3 axis{model.m()[c * 4], model.m()[c * 4 + 1], model.m()[c * 4 + 2]};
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
void Footprint(engine::Shape shape, bool deer, const Mat4& model, Vec3& foot, float& top,
               float& radius) {
    const float across = std::max(Vec3{model.m()[0], model.m()[1], model.m()[2]}.magnitude(),
                                  Vec3{model.m()[8], model.m()[9], model.m()[10]}.magnitude());
    const float high = Vec3{model.m()[4], model.m()[5], model.m()[6]}.magnitude();
    if (deer) {
        foot = model.Point({0, 0, 0});
        top = 2.1f * high;
        radius = 0.85f * across;
        return;
    }
    const bool standing = Standing(shape, false);
    foot = model.Point({0, standing ? 0.0f : -0.5f, 0});
    top = high;
    radius = 0.5f * across;
}

}  // namespace

int SceneRenderer::Impl::Collect(const View& view, const Frustum& frustum, Vec3 sunDirection,
                                 bool& scoped) {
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
        const game::LookEntry* look = game::LookOf(*r);
        const bool deerFigure = look && look->figure == game::FigureKind::Deer;
        if (look && look->figure == game::FigureKind::Gun) {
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
        Bounds(r->shape, deerFigure, model, centre, radius);
        const bool seen = frustum.Sees(centre, radius);
        Caster footprint{};
        bool casts = shadowsThisFrame && !r->emissive && shadow.Holds(centre, radius);
        if (casts) {
            // Only what throws its shadow into the view: the stretch of ground from its foot
            // to where the shadow of its top falls.
            Footprint(r->shape, deerFigure, model, footprint.foot, footprint.top, footprint.radius);
            const Vec3 tip = footprint.foot + shadowReach * footprint.top;
            casts = frustum.Sees((footprint.foot + tip) * 0.5f + Vec3{0, footprint.top * 0.5f, 0},
                                 footprint.radius + 0.5f * (tip - footprint.foot).magnitude() +
                                     footprint.top * 0.5f);
        }
        if (!seen && !casts) continue;
        const float distance = std::max((centre - view.eye).magnitude(), 0.01f);
        const float share = radius / (distance * view.tanHalfY);
        if (deerFigure) {
            engine::GameObject& object = r->gameObject();
            engine::Animation* animation = object.GetComponent<engine::Animation>();
            if (!animation) animation = object.GetComponentInChildren<engine::Animation>();
            const DeerPose pose = PoseOf(animation);
            if (seen) {
                const DeerDetail detail = share > kDeerNearShare     ? DeerDetail::Near
                                          : share > kDeerMiddleShare ? DeerDetail::Middle
                                          : share > kDeerFarShare    ? DeerDetail::Far
                                                                     : DeerDetail::Tiny;
                BuildDeerMesh(look->deer, r->variant, model, r->color, pose, detail, deerOut);
            }
            if (casts) {
                shadowDeer.push_back({look->deer, r->variant, model, r->color, pose});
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
            Fill(bucket.back(), model, r->color, r->emissive ? 1.0f : 0.0f, SnowOn(r->shape), 1);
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

}  // namespace desktop

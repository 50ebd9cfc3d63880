#include "desktop/deer_figure.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>
#include <vector>

namespace desktop {
namespace {

using engine::Color;
using engine::Vec3;

constexpr float kPi = 3.14159265358979f;
constexpr int kFrontLeft = 0, kFrontRight = 1, kHindLeft = 2, kHindRight = 3;

// Proportions of the doe, metres.
constexpr float kBodyHeight = 0.95f;                 // centre of the torso above the ground
constexpr float kNeckLength = 0.5f, kNeckRest = 36;  // degrees forwards of upright

float Ease(float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}
// 0 before `from`, 1 after `to`, easing between.
float Phase(float t, float from, float to) { return Ease((t - from) / (to - from)); }
float Frac(float t) { return t - std::floor(t); }

// One stride of a leg: on the ground (sweeping from forwards to backwards) for the first
// `stance` share of the cycle, then lifted and brought forwards, folding as it goes.
struct Stride {
    float swing, fold;  // hip angle (backwards positive), and 0..1 of the fold in the air
};
Stride StrideAt(float phase, float stance, float amplitude) {
    const float p = Frac(phase);
    if (p < stance) return {-amplitude + 2 * amplitude * p / stance, 0};
    const float u = (p - stance) / (1 - stance);
    return {amplitude - 2 * amplitude * Ease(u), std::sin(kPi * u)};
}

DeerPose Walk(float t) {
    DeerPose p;
    // A four-beat walk: hind left, front left, hind right, front right, a quarter apart.
    const float offsets[4] = {0.25f, 0.75f, 0.0f, 0.5f};
    for (int i = 0; i < 4; ++i) {
        const bool front = i < 2;
        const Stride s = StrideAt(t - offsets[i], 0.62f, front ? 17.0f : 19.0f);
        p.hip[i] = s.swing;
        if (front) {
            p.knee[i] = 10 * s.fold;
            p.ankle[i] = 62 * s.fold;
        } else {
            p.hip[i] -= 8 * s.fold;
            p.knee[i] = 26 * s.fold;
            p.ankle[i] = -22 * s.fold;
        }
    }
    // The body rises and falls twice a stride and sways from side to side; the head nods.
    p.lift = 0.014f * std::cos(4 * kPi * t);
    p.pitch = 1.2f * std::sin(4 * kPi * t + 0.6f);
    p.roll = 1.5f * std::sin(2 * kPi * t);
    p.neck = 4 + 5 * std::sin(4 * kPi * t + 1.2f);
    p.head = -3 * std::sin(4 * kPi * t + 1.2f);
    p.tail = 6;
    return p;
}

DeerPose Run(float t) {
    DeerPose p;
    // A bounding gallop: the hind legs drive off almost together, the front ones land one
    // after the other half a stride later, with a moment in the air between.
    const float offsets[4] = {0.47f, 0.55f, 0.0f, 0.07f};
    for (int i = 0; i < 4; ++i) {
        const bool front = i < 2;
        const Stride s = StrideAt(t - offsets[i], 0.32f, front ? 44.0f : 46.0f);
        p.hip[i] = s.swing;
        if (front) {
            p.knee[i] = 25 * s.fold;
            p.ankle[i] = 105 * s.fold;
        } else {
            p.hip[i] -= 15 * s.fold;
            p.knee[i] = 55 * s.fold;
            p.ankle[i] = -55 * s.fold;
        }
    }
    const float a = 2 * kPi * t;
    p.lift = 0.04f + 0.09f * std::max(0.0f, std::sin(a - 0.9f));
    p.pitch = 8 * std::sin(a + 0.3f);
    p.neck = 22 + 7 * std::sin(a + 1.4f);
    p.head = -12 - 4 * std::sin(a + 1.4f);
    // The white flag of the tail up, the ears laid back.
    p.tail = 55 + 8 * std::sin(a);
    p.ears = 35;
    return p;
}

DeerPose Idle(float t) {
    DeerPose p;
    // Head down to graze through most of the cycle, with small bites; up to look round at
    // its ends, the ears turning.
    const float graze = Phase(t, 0.08f, 0.28f) * (1 - Phase(t, 0.84f, 0.98f));
    const float bite = std::max(0.0f, std::sin(14 * kPi * t)) * graze;
    p.neck = 105 * graze;
    p.head = 30 * graze + 6 * bite;
    p.headTurn = 22 * std::sin(2 * kPi * t) * (1 - graze);
    p.ears = 12 * std::max(0.0f, std::sin(6 * kPi * t + 0.7f)) - 8 * graze;
    p.tail = 15 * std::max(0.0f, std::sin(6 * kPi * t));
    p.pitch = 6 * graze;
    p.lift = -0.03f * graze;
    // The weight on one hind leg now and then.
    p.knee[kHindRight] = 8 * graze;
    p.ankle[kHindRight] = -6 * graze;
    return p;
}

// Lying down with the legs folded under, the head up.
DeerPose LyingDown() {
    DeerPose p;
    p.hip[kFrontLeft] = p.hip[kFrontRight] = 25;
    p.knee[kFrontLeft] = p.knee[kFrontRight] = -95;
    p.ankle[kFrontLeft] = p.ankle[kFrontRight] = 160;
    p.hip[kHindLeft] = p.hip[kHindRight] = -62;
    p.knee[kHindLeft] = p.knee[kHindRight] = 110;
    p.ankle[kHindLeft] = p.ankle[kHindRight] = -75;
    p.lift = -0.58f;
    p.neck = -12;
    p.head = 8;
    return p;
}

DeerPose Lay(float t) {
    // Down on the front knees first, the nose dipping, then the hind legs fold and the body
    // settles level.
    const DeerPose down = LyingDown();
    const float front = Phase(t, 0.0f, 0.45f), hind = Phase(t, 0.4f, 0.85f);
    DeerPose p;
    for (int i : {kFrontLeft, kFrontRight}) {
        p.hip[i] = down.hip[i] * front;
        p.knee[i] = down.knee[i] * front;
        p.ankle[i] = down.ankle[i] * front;
    }
    for (int i : {kHindLeft, kHindRight}) {
        p.hip[i] = down.hip[i] * hind;
        p.knee[i] = down.knee[i] * hind;
        p.ankle[i] = down.ankle[i] * hind;
    }
    p.pitch = 22 * front * (1 - hind);
    p.lift = down.lift * (0.45f * front + 0.55f * hind);
    p.neck = 10 * front * (1 - hind) + down.neck * hind;
    p.head = down.head * hind;
    return p;
}

DeerPose GetUp(float t) {
    // Hind end first: the hind legs straighten with the rump rising and the nose down, then
    // the front legs unfold.
    const DeerPose down = LyingDown();
    const float hind = Phase(t, 0.0f, 0.45f), front = Phase(t, 0.4f, 0.9f);
    DeerPose p;
    for (int i : {kFrontLeft, kFrontRight}) {
        p.hip[i] = down.hip[i] * (1 - front);
        p.knee[i] = down.knee[i] * (1 - front);
        p.ankle[i] = down.ankle[i] * (1 - front);
    }
    for (int i : {kHindLeft, kHindRight}) {
        p.hip[i] = down.hip[i] * (1 - hind);
        p.knee[i] = down.knee[i] * (1 - hind);
        p.ankle[i] = down.ankle[i] * (1 - hind);
    }
    p.pitch = 24 * hind * (1 - front);
    p.lift = down.lift * (1 - 0.5f * hind - 0.5f * front);
    p.neck = down.neck * (1 - hind) + 12 * hind * (1 - front);
    p.head = down.head * (1 - front);
    return p;
}

DeerPose Dead(float t) {
    // The legs give way, the body drops and rolls onto its side, the head falls last; it ends
    // lying on its side with the legs out.
    const float buckle = Phase(t, 0.0f, 0.35f), roll = Phase(t, 0.25f, 0.8f),
                limp = Phase(t, 0.45f, 1.0f);
    DeerPose p;
    for (int i = 0; i < 4; ++i) {
        const bool front = i < 2;
        p.knee[i] = (front ? -25.0f : 45.0f) * buckle * (1 - roll);
        p.ankle[i] = (front ? 50.0f : -40.0f) * buckle * (1 - roll);
    }
    p.hip[kFrontLeft] = -22 * roll;
    p.hip[kFrontRight] = -6 * roll;
    p.hip[kHindLeft] = 14 * roll;
    p.hip[kHindRight] = 32 * roll;
    p.ankle[kFrontRight] += 25 * roll;
    p.knee[kHindRight] += 15 * roll;
    p.pitch = 10 * buckle * (1 - roll);
    p.roll = 88 * roll;
    p.lift = -0.28f * buckle * (1 - roll) - 0.73f * roll;
    p.neck = 30 * buckle * (1 - limp) - 45 * limp;
    p.head = -15 * limp;
    p.ears = 40 * limp;
    return p;
}

void Accumulate(DeerPose& sum, const DeerPose& p, float w) {
    for (int i = 0; i < 4; ++i) {
        sum.hip[i] += p.hip[i] * w;
        sum.knee[i] += p.knee[i] * w;
        sum.ankle[i] += p.ankle[i] * w;
    }
    sum.lift += p.lift * w;
    sum.pitch += p.pitch * w;
    sum.roll += p.roll * w;
    sum.neck += p.neck * w;
    sum.head += p.head * w;
    sum.headTurn += p.headTurn * w;
    sum.tail += p.tail * w;
    sum.ears += p.ears * w;
}

constexpr std::array<std::string_view, 6> kClips = {"idle", "walk", "run", "lay", "up", "death"};

// ---- the figure ----

Color Mix(Color a, Color b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, 1};
}
Color Shade(Color c, float k) { return {c.r * k, c.g * k, c.b * k, 1}; }
Rgba Own(Color c) { return Fixed(c.r, c.g, c.b); }

// The palette of one deer.
struct Coat {
    Color coat, back, belly, rump, dark, hoof, eye, antler, antlerTip, inner;
};

Coat CoatOf(game::DeerKind kind, Color coat) {
    Coat c;
    c.coat = coat;
    c.back = Shade(coat, 0.8f);
    const Color cream{0.93f, 0.90f, 0.83f, 1};
    c.belly = Mix(coat, cream, 0.72f);
    c.rump = Mix(coat, cream, kind == game::DeerKind::Stag ? 0.55f : 0.8f);
    c.dark = {0.10f, 0.085f, 0.075f, 1};
    c.hoof = {0.16f, 0.14f, 0.12f, 1};
    c.eye = {0.04f, 0.035f, 0.03f, 1};
    c.antler = {0.62f, 0.52f, 0.38f, 1};
    c.antlerTip = {0.90f, 0.86f, 0.76f, 1};
    c.inner = Mix(coat, {0.86f, 0.72f, 0.66f, 1}, 0.6f);
    if (kind == game::DeerKind::Reindeer) {
        // A pale neck and rump over a darker body and legs.
        c.back = Shade(coat, 0.72f);
        c.belly = Mix(coat, cream, 0.55f);
        c.antler = {0.56f, 0.47f, 0.36f, 1};
    }
    return c;
}

// What a level of detail builds: corners round each part and which of its rings.
struct Detail {
    int torsoSides;
    std::vector<int> torsoRings;  // of kTorso
    int neckSides, neckRings;
    int headSides;
    std::vector<int> headRings;  // of kHead
    int legSides;
    std::vector<int> legStations;  // of a leg's eight
    int earSides, tailSides;       // 0: none
    bool eyes;
    int antlerSides, beamRings;
    bool tines;
};

Detail DetailOf(DeerDetail d) {
    switch (d) {
        case DeerDetail::Shadow:
            return {5, {0, 3, 6, 9}, 3, 2, 4, {0, 3, 6}, 3, {0, 3, 7}, 0, 0, false, 3, 2, false};
        case DeerDetail::Tiny:
            return {5, {0, 3, 6, 9}, 3, 2, 4, {0, 3, 6}, 3, {0, 2, 4, 7}, 0, 0, false, 3, 2, false};
        case DeerDetail::Far:
            return {6,     {0, 2, 4, 6, 8, 9},
                    4,     2,
                    5,     {0, 2, 4, 6},
                    3,     {0, 2, 4, 6, 7},
                    3,     3,
                    false, 3,
                    3,     false};
        case DeerDetail::Middle:
            return {10,   {0, 1, 2, 3, 4, 5, 6, 7, 8, 9},
                    7,    3,
                    7,    {0, 1, 2, 3, 4, 5, 6},
                    6,    {0, 1, 2, 3, 4, 5, 6, 7},
                    6,    6,
                    true, 4,
                    6,    true};
        case DeerDetail::Near:
            return {16,   {0, 1, 2, 3, 4, 5, 6, 7, 8, 9},
                    11,   5,
                    11,   {0, 1, 2, 3, 4, 5, 6},
                    8,    {0, 1, 2, 3, 4, 5, 6, 7},
                    6,    6,
                    true, 6,
                    6,    true};
    }
    return DetailOf(DeerDetail::Far);
}

using Ring = MeshBuilder::Ring;

Ring RingIn(const Mat4& frame, Vec3 centre, Vec3 axisX, Vec3 axisY) {
    return {frame.Point(centre), frame.Direction(axisX), frame.Direction(axisY)};
}

// How far up a ring a corner is: +1 on top, -1 underneath (for the belly's and the back's
// colours), from its share of the way round.
float Up(float around) { return std::sin(2 * kPi * around); }

// A tube through world points, each with a radius and a widening (1 round, above 1 a blade
// spread across both the line and `side`), its rings turned to face along the line.
void Branch(MeshBuilder& out, const std::vector<Vec3>& points, const std::vector<float>& radii,
            const std::vector<float>& flat, Vec3 side, int sides,
            const std::function<Rgba(int, float)>& shade) {
    std::vector<Ring> rings;
    const std::size_t n = points.size();
    for (std::size_t k = 0; k < n; ++k) {
        const Vec3 a = points[k == 0 ? 0 : k - 1], b = points[k + 1 < n ? k + 1 : n - 1];
        Vec3 dir = (b - a);
        if (dir.sqrMagnitude() < 1e-12f) dir = Vec3::up();
        dir = dir.normalized();
        Vec3 x = side - dir * Vec3::Dot(side, dir);
        if (x.sqrMagnitude() < 1e-10f) x = Vec3::Cross(dir, Vec3::forward());
        x = x.normalized();
        const Vec3 y = Vec3::Cross(dir, x).normalized();
        const float f = flat.empty() ? 1.0f : flat[k];
        rings.push_back({points[k], x * radii[k], y * (radii[k] * f)});
    }
    const Vec3 tip = points.back() + (points.back() - points[n - 2]).normalized() * radii.back();
    out.Loft(rings, sides, shade, false, true, tip);
}

// A point on a curve that starts at `from` heading `start` and bends towards `end` (both unit
// directions in the same frame), `length` long, at `s` (0..1) of its length.
Vec3 Bend(Vec3 from, Vec3 start, Vec3 end, float length, float s) {
    // Integrate the heading turning evenly from start to end.
    Vec3 p = from;
    constexpr int kSteps = 8;
    const int steps = static_cast<int>(kSteps * s + 0.5f);
    for (int i = 0; i < steps; ++i) {
        const float u = (static_cast<float>(i) + 0.5f) / kSteps;
        const Vec3 h = (start * (1 - u) + end * u).normalized();
        p = p + h * (length / kSteps);
    }
    return p;
}

// Points along a bend from `from` and their radii, tapering from `r0` to `r1`, in `rings`
// steps.
void Beam(Vec3 from, Vec3 start, Vec3 end, float length, float r0, float r1, int rings,
          std::vector<Vec3>& points, std::vector<float>& radii) {
    points.clear();
    radii.clear();
    for (int k = 0; k <= rings; ++k) {
        const float s = static_cast<float>(k) / static_cast<float>(rings);
        points.push_back(Bend(from, start, end, length, s));
        radii.push_back(r0 + (r1 - r0) * s);
    }
}

void Antlers(game::DeerKind kind, int variant, const Mat4& head, const Coat& c, const Detail& d,
             MeshBuilder& out) {
    auto shade = [&c](float tipShare) {
        return [&c, tipShare](int ring, float) {
            return Own(
                Mix(c.antler, c.antlerTip, std::min(1.0f, static_cast<float>(ring) * tipShare)));
        };
    };
    const int sides = d.antlerSides, rings = std::max(d.beamRings, 2);
    const int thin = std::max(3, sides - 1);
    const Vec3 headSide = head.Direction({1, 0, 0}).normalized();
    std::vector<Vec3> pts;
    std::vector<float> radii, flat;
    // A short point from `from` towards `way`, `len` long.
    auto point = [&](Vec3 from, Vec3 way, float len, float r) {
        if (d.tines)
            Branch(out, {from, from + way * (len * 0.55f), from + way * len},
                   {r, r * 0.7f, r * 0.3f}, {}, headSide, thin, shade(0.5f));
        else
            Branch(out, {from, from + way * len}, {r, r * 0.35f}, {}, headSide, 3, shade(1));
    };
    for (float side : {-1.0f, 1.0f}) {
        const Vec3 base = head.Point({side * 0.045f, 0.085f, -0.01f});
        auto dir = [&](float x, float y, float z) {
            return head.Direction(Vec3{side * x, y, z}.normalized()).normalized();
        };
        const float scale = head.Direction({0, 1, 0}).magnitude();
        if (kind == game::DeerKind::BareHorn) {
            // Bare horns: a ridged spike curving up and back, then forwards at the tip.
            Beam(base, dir(0.25f, 1, -0.6f), dir(0.1f, 0.6f, 0.8f), 0.3f * scale, 0.032f * scale,
                 0.01f * scale, std::min(rings, 4), pts, radii);
            Branch(out, pts, radii, {}, headSide, sides, shade(0.25f));
            continue;
        }
        if (kind == game::DeerKind::Reindeer) {
            // Palmate antlers: a long beam sweeping back and up, then forwards, widening into a
            // flat palm with points along its edge, and a flat brow shovel over the face.
            const float size = 0.7f + 0.2f * static_cast<float>(std::clamp(variant, 0, 2));
            const float beam = 0.62f * size * scale;
            const Vec3 start = dir(0.35f, 0.7f, -0.75f), end = dir(0.25f, 0.45f, 0.9f);
            const int palmRings = rings + 1;
            Beam(base, start, end, beam, 0.024f * scale * size, 0.012f * scale * size, palmRings,
                 pts, radii);
            flat.clear();
            for (int k = 0; k <= palmRings; ++k) {
                const float s = static_cast<float>(k) / static_cast<float>(palmRings);
                flat.push_back(s > 0.55f ? 1 + 3.2f * (s - 0.55f) / 0.45f : 1);
            }
            Branch(out, pts, radii, flat, headSide, sides, shade(0.12f));
            // Points along the palm's upper edge.
            for (int k = 0; k < 3; ++k) {
                const float s = 0.62f + 0.12f * static_cast<float>(k);
                point(Bend(base, start, end, beam, s), dir(0.15f, 1, -0.15f), 0.1f * size * scale,
                      0.011f * scale);
            }
            // The brow shovel, forwards over the face (the larger on one side only).
            const float shovel = side > 0 ? 1.0f : 0.55f;
            const Vec3 b0 = Bend(base, start, end, beam, 0.1f);
            Beam(b0, dir(0.05f, 0.3f, 1), dir(0, -0.5f, 1), 0.2f * size * shovel * scale,
                 0.012f * scale, 0.006f * scale, 3, pts, radii);
            Branch(out, pts, radii, {1.0f, 2.2f, 3.0f, 2.0f}, headSide, thin, shade(0.3f));
            continue;
        }
        // Branching antlers: the beam sweeps out, up and back, then forwards; tines stand up
        // off its front. The stag has brow, bez and trez tines and a forked crown; the grey buck
        // a smaller beam with two tines.
        const bool stag = kind == game::DeerKind::Stag;
        const float beam = (stag ? 0.66f : 0.46f) * scale;
        // Out and back first, then up and in towards the tips: a lyre seen from the front.
        const Vec3 start = dir(0.75f, 0.55f, -0.5f), end = dir(-0.15f, 0.8f, 0.45f);
        const float thick = (stag ? 1.0f : 0.85f) * scale;
        Beam(base, start, end, beam, 0.036f * thick, 0.016f * thick, rings, pts, radii);
        Branch(out, pts, radii, {}, headSide, sides, shade(0.1f));
        const Vec3 top = pts.back();
        const std::vector<float> tineAt =
            stag ? std::vector<float>{0.12f, 0.28f, 0.55f} : std::vector<float>{0.3f, 0.62f};
        const std::vector<float> tineLength =
            stag ? std::vector<float>{0.26f, 0.24f, 0.21f} : std::vector<float>{0.18f, 0.16f};
        for (std::size_t k = 0; k < tineAt.size(); ++k) {
            const Vec3 up = (k == 0 && stag) ? dir(0.1f, 0.35f, 1) : dir(0.05f, 1, 0.45f);
            point(Bend(base, start, end, beam, tineAt[k]), (up + dir(0, 0.15f, 0.1f)).normalized(),
                  tineLength[k] * scale, 0.021f * scale);
        }
        if (stag)  // the crown: two points forking off the top of the beam
            for (float fork : {-1.0f, 1.0f})
                point(top, dir(0.15f * fork, 1, 0.3f * fork), 0.16f * scale, 0.016f * scale);
    }
}

// A leg: one tube through the shoulder or hip, the elbow or stifle, the knee or hock, the
// fetlock and the hoof, its rings turning with the bones and halfway at each joint.
void Leg(int leg, const Mat4& body, const DeerPose& pose, const Coat& c, const Detail& d,
         MeshBuilder& out) {
    const bool front = leg < 2;
    const float side = leg % 2 == 0 ? -1.0f : 1.0f;
    // Bone lengths and the standing angles of the three bones (backwards positive).
    const float lengths[3] = {front ? 0.33f : 0.31f, front ? 0.31f : 0.33f, front ? 0.19f : 0.27f};
    const float rest[3] = {front ? 10.0f : -32.0f, front ? -14.0f : 58.0f, front ? 4.0f : -26.0f};
    const Vec3 attach =
        front ? Vec3{side * 0.105f, -0.09f, 0.43f} : Vec3{side * 0.1f, -0.04f, -0.44f};
    const float turns[3] = {rest[0] + pose.hip[leg], rest[1] + pose.knee[leg],
                            rest[2] + pose.ankle[leg]};
    Mat4 frames[3];
    Mat4 f = body * Mat4::Translate(attach) * Mat4::RotateX(turns[0]);
    frames[0] = f;
    f = f * Mat4::Translate({0, -lengths[0], 0}) * Mat4::RotateX(turns[1]);
    frames[1] = f;
    f = f * Mat4::Translate({0, -lengths[1], 0}) * Mat4::RotateX(turns[2]);
    frames[2] = f;
    // Radii across (x) and fore-and-aft (z) along the leg: thick at the top, slender below.
    struct Station {
        int bone;
        float along, across, deep;
        int colour;  // 0 coat, 1 lighter inside, 2 dark (hoof)
    };
    std::vector<Station> stations;
    if (front) {
        stations = {{0, -0.06f, 0.075f, 0.1f, 0}, {0, 0.5f, 0.06f, 0.075f, 0},
                    {1, 0.0f, 0.042f, 0.05f, 0},  {1, 0.55f, 0.032f, 0.036f, 1},
                    {2, 0.0f, 0.028f, 0.034f, 1}, {2, 0.75f, 0.02f, 0.024f, 1},
                    {2, 1.0f, 0.026f, 0.03f, 2},  {2, 1.22f, 0.03f, 0.045f, 2}};
    } else {
        stations = {{0, -0.1f, 0.085f, 0.13f, 0}, {0, 0.55f, 0.075f, 0.11f, 0},
                    {1, 0.0f, 0.055f, 0.075f, 0}, {1, 0.6f, 0.035f, 0.045f, 1},
                    {2, 0.0f, 0.03f, 0.04f, 1},   {2, 0.82f, 0.021f, 0.025f, 1},
                    {2, 1.0f, 0.026f, 0.03f, 2},  {2, 1.15f, 0.03f, 0.045f, 2}};
    }
    std::vector<Station> chosen;
    for (int k : d.legStations) chosen.push_back(stations[static_cast<std::size_t>(k)]);
    stations = chosen;
    std::vector<Ring> rings;
    std::vector<int> colours;
    for (const Station& s : stations) {
        const Mat4& bone = frames[s.bone];
        const Vec3 centre{0, -lengths[s.bone] * s.along, 0};
        Vec3 deep{0, 0, s.deep};
        Ring r = RingIn(bone, centre, {s.across, 0, 0}, deep);
        if (s.along == 0.0f && s.bone > 0) {
            // At a joint the ring faces halfway between the two bones.
            const Vec3 a = frames[s.bone - 1].Direction({0, 0, 1}).normalized();
            const Vec3 b = bone.Direction({0, 0, 1}).normalized();
            r.axisY = (a + b).normalized() * (s.deep * bone.Direction({0, 0, 1}).magnitude());
        }
        rings.push_back(r);
        colours.push_back(s.colour);
    }
    const Color lower = Mix(c.coat, c.belly, 0.35f);
    out.Loft(
        rings, d.legSides,
        [&](int ring, float around) {
            const int kind = colours[static_cast<std::size_t>(ring)];
            if (kind == 2) return Own(c.hoof);
            // The inside of the leg (towards the body's middle) is lighter.
            const float inside = std::cos(2 * kPi * around) * -side;
            const Color base = kind == 1 ? lower : c.coat;
            return Own(Mix(base, c.belly, std::clamp(inside, 0.0f, 1.0f) * 0.6f));
        },
        false, true, frames[2].Point({0, -lengths[2] * 1.26f, 0.012f}));
}

}  // namespace

DeerPose ClipPose(std::string_view clip, float t) {
    if (clip == "walk") return Walk(t);
    if (clip == "run") return Run(t);
    if (clip == "idle") return Idle(t);
    if (clip == "lay") return Lay(t);
    if (clip == "up") return GetUp(t);
    if (clip == "death") return Dead(t);
    return {};
}

DeerPose PoseOf(engine::Animation* animation) {
    if (!animation) return {};
    DeerPose sum;
    float total = 0;
    for (std::string_view name : kClips) {
        if (!animation->HasClip(name)) continue;
        const engine::AnimationState& s = (*animation)[name];
        if (!s.enabled || !(s.weight > 0)) continue;
        const float t = s.loop ? s.normalizedTime() : std::clamp(s.normalizedTime(), 0.0f, 1.0f);
        Accumulate(sum, ClipPose(name, t), s.weight);
        total += s.weight;
    }
    if (total > 0) {
        DeerPose out;
        Accumulate(out, sum, 1 / total);
        return out;
    }
    // Nothing plays: a one-shot clip that ran out holds its last pose.
    const auto& history = animation->History();
    if (history.empty() || !animation->HasClip(history.back())) return {};
    const engine::AnimationState& last = (*animation)[history.back()];
    return ClipPose(history.back(), last.loop ? 0.0f : 1.0f);
}

void BuildDeerMesh(game::DeerKind kind, int variant, const Mat4& root, Color coat,
                   const DeerPose& pose, DeerDetail detail, MeshBuilder& out) {
    const Coat c = CoatOf(kind, coat);
    const Detail d = DetailOf(detail);
    const Mat4 body = root * Mat4::Translate({0, kBodyHeight + pose.lift, 0}) *
                      Mat4::RotateZ(pose.roll) * Mat4::RotateX(pose.pitch);
    const bool reindeer = kind == game::DeerKind::Reindeer;

    // The torso, from the rump to the chest: rings across the spine, deepest at the chest, the
    // belly tucked up towards the flank; a pale belly and rump, a darker back.
    struct Section {
        float z, halfWidth, halfHeight, dy;
    };
    static constexpr Section kTorso[] = {
        {-0.67f, 0.05f, 0.07f, 0.05f}, {-0.62f, 0.13f, 0.17f, 0.05f},
        {-0.5f, 0.175f, 0.22f, 0.04f}, {-0.32f, 0.19f, 0.235f, 0.01f},
        {-0.12f, 0.2f, 0.24f, -0.02f}, {0.08f, 0.2f, 0.255f, -0.025f},
        {0.28f, 0.19f, 0.27f, -0.01f}, {0.44f, 0.17f, 0.265f, 0.02f},
        {0.56f, 0.13f, 0.2f, 0.04f},   {0.64f, 0.05f, 0.08f, 0.05f}};
    std::vector<Ring> torso;
    std::vector<float> torsoZ;
    for (int i : d.torsoRings) {
        const Section& s = kTorso[i];
        torso.push_back(RingIn(body, {0, s.dy, s.z}, {s.halfWidth, 0, 0}, {0, s.halfHeight, 0}));
        torsoZ.push_back(s.z);
    }
    out.Loft(
        torso, d.torsoSides,
        [&](int ring, float around) {
            const float z = torsoZ[static_cast<std::size_t>(ring)];
            const float up = Up(around);
            Color col = Mix(c.coat, c.back, std::clamp((up - 0.55f) * 2.5f, 0.0f, 1.0f));
            col = Mix(col, c.belly, std::clamp((-up - 0.35f) * 2.2f, 0.0f, 1.0f));
            // The rump patch round the tail.
            const float rump =
                std::clamp((-z - 0.5f) * 7, 0.0f, 1.0f) * std::clamp(up + 0.6f, 0.0f, 1.0f);
            return Own(Mix(col, c.rump, rump * 0.85f));
        },
        true, true, body.Point({0, 0.05f, 0.66f}));

    for (int leg = 0; leg < 4; ++leg) Leg(leg, body, pose, c, d, out);

    // The neck, rising forwards from the chest and turned with the head, with a pale throat; a
    // reindeer's is pale all round with a mane beneath.
    const Mat4 neck = body * Mat4::Translate({0, 0.12f, 0.48f}) *
                      Mat4::RotateY(pose.headTurn * 0.6f) * Mat4::RotateX(kNeckRest + pose.neck);
    std::vector<Ring> neckRings;
    const int neckCount = d.neckRings;
    for (int i = 0; i < neckCount; ++i) {
        const float s = static_cast<float>(i) / static_cast<float>(neckCount - 1);
        const float across = 0.1f - 0.038f * s, deep = 0.15f - 0.075f * s;
        neckRings.push_back(RingIn(neck, {0, kNeckLength * s, 0.02f * (1 - s)}, {across, 0, 0},
                                   {0, 0, deep * (reindeer ? 1.15f : 1.0f)}));
    }
    out.Loft(
        neckRings, d.neckSides,
        [&](int, float around) {
            // axisY points forwards along the throat: the throat is where sin > 0.
            const float throat = std::clamp((Up(around) - 0.2f) * 2, 0.0f, 1.0f);
            return Own(Mix(reindeer ? Mix(c.coat, c.belly, 0.6f) : c.coat, c.belly, throat * 0.8f));
        },
        false, false);

    // The head: the skull, then the face narrowing to the muzzle, dark at the nose behind a
    // pale band; eyes on its sides and the ears at its back.
    const Mat4 head = neck * Mat4::Translate({0, kNeckLength, 0}) *
                      Mat4::RotateY(pose.headTurn * 0.4f) *
                      Mat4::RotateX(-(kNeckRest + 0.5f * pose.neck) + 12 + pose.head) *
                      Mat4::Translate({0, 0.02f, -0.02f});
    struct HeadSection {
        float z, across, high, dy;
    };
    static constexpr HeadSection kHead[] = {
        {-0.07f, 0.055f, 0.06f, 0.01f}, {-0.03f, 0.08f, 0.085f, 0.01f},
        {0.04f, 0.078f, 0.08f, 0.0f},   {0.12f, 0.058f, 0.062f, -0.015f},
        {0.2f, 0.044f, 0.05f, -0.03f},  {0.26f, 0.037f, 0.043f, -0.038f},
        {0.3f, 0.03f, 0.034f, -0.042f}};
    std::vector<Ring> headRings;
    std::vector<float> headZ;
    for (int i : d.headRings) {
        const HeadSection& s = kHead[i];
        headRings.push_back(RingIn(head, {0, s.dy, s.z}, {s.across, 0, 0}, {0, s.high, 0}));
        headZ.push_back(s.z);
    }
    out.Loft(
        headRings, d.headSides,
        [&](int ring, float around) {
            const float z = headZ[static_cast<std::size_t>(ring)];
            if (z > 0.255f) return Own(c.dark);
            const float under = std::clamp(-Up(around) * 1.6f - 0.2f, 0.0f, 1.0f);
            Color col = Mix(c.coat, c.belly, under * 0.75f);
            if (z > 0.17f) col = Mix(col, c.belly, 0.55f);  // the pale band round the muzzle
            if (z < 0.0f && Up(around) > 0.3f) col = Mix(col, c.back, 0.5f);
            return Own(col);
        },
        true, true, head.Point({0, -0.045f, 0.315f}));
    if (d.eyes) {
        for (float side : {-1.0f, 1.0f}) {
            const Vec3 at{side * 0.068f, 0.035f, 0.06f};
            // A dark almond on each side of the head, a little proud of it.
            std::vector<Ring> eye = {
                RingIn(head, at + Vec3{0, 0, -0.02f}, {0.005f, 0, 0}, {0, 0.012f, 0}),
                RingIn(head, at, {0.016f, 0, 0}, {0, 0.019f, 0}),
                RingIn(head, at + Vec3{0, 0, 0.022f}, {0.005f, 0, 0}, {0, 0.01f, 0})};
            for (Ring& r : eye) r.centre = r.centre + head.Direction({side * 0.01f, 0, 0});
            out.Loft(
                eye, 5, [&](int, float) { return Own(c.eye); }, false, false);
        }
    }
    for (float side : {-1.0f, 1.0f}) {
        if (d.earSides == 0) break;
        // Large ears, up and out and turned back a little; pale inside.
        const Mat4 ear = head * Mat4::Translate({side * 0.055f, 0.07f, -0.05f}) *
                         Mat4::RotateZ(-side * (42 + 0.3f * pose.ears)) *
                         Mat4::RotateX(-15 - pose.ears);
        const float size = reindeer ? 0.7f : 1.0f;
        std::vector<Ring> rings = {
            RingIn(ear, {0, 0, 0}, {0.022f * size, 0, 0}, {0, 0, 0.012f}),
            RingIn(ear, {0, 0.08f * size, 0}, {0.042f * size, 0, 0}, {0, 0, 0.012f})};
        if (d.earSides > 3)
            rings.push_back(
                RingIn(ear, {0, 0.135f * size, 0.004f}, {0.03f * size, 0, 0}, {0, 0, 0.009f}));
        out.Loft(
            rings, d.earSides,
            [&](int, float around) {
                const float inside = std::sin(2 * kPi * around);  // towards +z: the ear's front
                return Own(inside > 0.3f ? c.inner : c.coat);
            },
            false, true, ear.Point({0, 0.17f * size, 0.006f}));
    }

    // The tail, hanging from the rump and raised in flight: white beneath.
    if (d.tailSides > 0) {
        const Mat4 tail =
            body * Mat4::Translate({0, 0.13f, -0.64f}) * Mat4::RotateX(-160 + pose.tail);
        const float tailLength = reindeer ? 0.1f : 0.19f;
        std::vector<Ring> tailRings = {
            RingIn(tail, {0, 0, 0}, {0.035f, 0, 0}, {0, 0, 0.02f}),
            RingIn(tail, {0, tailLength * 0.6f, 0}, {0.045f, 0, 0}, {0, 0, 0.022f})};
        out.Loft(
            tailRings, d.tailSides,
            [&](int, float around) {
                const float under = -std::sin(2 * kPi * around);
                return Own(under > 0.2f ? c.rump : c.back);
            },
            false, true, tail.Point({0, tailLength, 0}));
    }

    if (kind != game::DeerKind::Doe) Antlers(kind, variant, head, c, d, out);
}

}  // namespace desktop

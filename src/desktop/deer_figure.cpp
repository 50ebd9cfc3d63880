#include "desktop/deer_figure.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>

namespace desktop {
namespace {

using engine::Color;
using engine::Vec3;

constexpr float kPi = 3.14159265358979f;
constexpr int kFrontLeft = 0, kFrontRight = 1, kHindLeft = 2, kHindRight = 3;

// Proportions of the doe, metres.
constexpr float kBodyHeight = 0.95f;  // centre of the body above the ground
constexpr float kUpperLeg = 0.4f, kLowerLeg = 0.42f, kHoof = 0.06f;
constexpr float kNeckLength = 0.45f, kNeckRest = 35;  // degrees forwards of upright

float Ease(float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}

DeerPose Walk(float t) {
    DeerPose p;
    // A four-beat walk: hind left, front left, hind right, front right, a quarter apart.
    const float offsets[4] = {0.25f, 0.75f, 0.0f, 0.5f};
    for (int i = 0; i < 4; ++i) {
        const float a = 2 * kPi * (t + offsets[i]);
        p.hip[i] = 24 * std::sin(a);
        const float lifting = std::max(0.0f, -std::cos(a));
        p.knee[i] = (i < 2 ? 40.0f : -40.0f) * lifting;
    }
    p.lift = 0.015f * std::sin(4 * kPi * t);
    p.neck = 4 * std::sin(4 * kPi * t);
    return p;
}

DeerPose Run(float t) {
    DeerPose p;
    // A bounding gallop: the front legs together, the hind legs half a stride later.
    const float offsets[4] = {0.0f, 0.08f, 0.5f, 0.58f};
    for (int i = 0; i < 4; ++i) {
        const float a = 2 * kPi * (t + offsets[i]);
        p.hip[i] = 48 * std::sin(a);
        const float lifting = std::max(0.0f, -std::cos(a));
        p.knee[i] = (i < 2 ? 75.0f : -65.0f) * lifting;
    }
    const float a = 2 * kPi * t;
    p.lift = 0.05f + 0.07f * std::sin(a + 0.8f);
    p.pitch = 7 * std::sin(a);
    p.neck = 18 + 6 * std::sin(a);
    p.tail = 40;
    return p;
}

DeerPose Idle(float t) {
    DeerPose p;
    // Head down to graze through the middle of the cycle, up to look around at its ends.
    const float graze = Ease(0.5f - 0.5f * std::cos(2 * kPi * t));
    p.neck = 75 * graze;
    p.head = 25 * graze;
    p.tail = 15 * std::max(0.0f, std::sin(6 * kPi * t));
    return p;
}

DeerPose Lying(float t) {
    const float k = Ease(t);
    DeerPose p;
    p.hip[kFrontLeft] = p.hip[kFrontRight] = 70 * k;
    p.knee[kFrontLeft] = p.knee[kFrontRight] = 150 * k;
    p.hip[kHindLeft] = p.hip[kHindRight] = -55 * k;
    p.knee[kHindLeft] = p.knee[kHindRight] = -130 * k;
    p.lift = -0.6f * k;
    p.neck = -10 * k;
    return p;
}

DeerPose Dead(float t) {
    const float k = Ease(t * 1.4f);
    DeerPose p;
    p.roll = 88 * k;
    p.lift = -0.68f * k;
    p.hip[kFrontLeft] = -20 * k;
    p.hip[kFrontRight] = -5 * k;
    p.hip[kHindLeft] = 15 * k;
    p.hip[kHindRight] = 30 * k;
    p.knee[kFrontRight] = 30 * k;
    p.neck = -40 * k;
    p.head = -20 * k;
    return p;
}

void Accumulate(DeerPose& sum, const DeerPose& p, float w) {
    for (int i = 0; i < 4; ++i) {
        sum.hip[i] += p.hip[i] * w;
        sum.knee[i] += p.knee[i] * w;
    }
    sum.lift += p.lift * w;
    sum.pitch += p.pitch * w;
    sum.roll += p.roll * w;
    sum.neck += p.neck * w;
    sum.head += p.head * w;
    sum.tail += p.tail * w;
}

constexpr std::array<std::string_view, 6> kClips = {"idle", "walk", "run", "lay", "up", "death"};

Color Shade(Color c, float k) { return {c.r * k, c.g * k, c.b * k, c.a}; }
Color Mix(Color a, Color b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a};
}

Mat4 Place(Vec3 at, Vec3 size) { return Mat4::Translate(at) * Mat4::Scale(size); }

// A tube of `length` and `width` growing along +y of `frame` from its origin.
void Bone(PartSink& sink, const Mat4& frame, float length, float width, Color c) {
    sink.Add(MeshId::Cylinder, frame * Place({0, length / 2, 0}, {width, length, width}), c);
}

void Antlers(engine::DeerKind kind, const Mat4& head, PartSink& sink) {
    const Color bone{0.80f, 0.73f, 0.58f, 1};
    for (float side : {-1.0f, 1.0f}) {
        const Mat4 base = head * Mat4::Translate({side * 0.06f, 0.1f, -0.03f});
        if (kind == engine::DeerKind::BareHorn) {
            Bone(sink, base * Mat4::RotateZ(-side * 12) * Mat4::RotateX(-12), 0.24f, 0.035f, bone);
            continue;
        }
        const bool stag = kind == engine::DeerKind::Stag;
        const float beam = stag ? 0.58f : 0.4f;
        const Mat4 frame = base * Mat4::RotateZ(-side * 28) * Mat4::RotateX(-28);
        Bone(sink, frame, beam, 0.04f, bone);
        // Tines forward off the beam; the stag has more and a forked crown.
        const float tines[3] = {0.2f, 0.5f, 0.8f};
        const int count = stag ? 3 : 1;
        for (int i = 0; i < count; ++i)
            Bone(sink, frame * Mat4::Translate({0, beam * tines[i], 0}) * Mat4::RotateX(55),
                 stag ? 0.2f : 0.15f, 0.028f, bone);
        if (stag)
            Bone(sink, frame * Mat4::Translate({0, beam, 0}) * Mat4::RotateZ(-side * 35), 0.14f,
                 0.026f, bone);
    }
}

}  // namespace

DeerPose ClipPose(std::string_view clip, float t) {
    if (clip == "walk") return Walk(t);
    if (clip == "run") return Run(t);
    if (clip == "idle") return Idle(t);
    if (clip == "lay") return Lying(t);
    if (clip == "up") return Lying(1 - t);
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

void BuildDeerFigure(engine::DeerKind kind, const Mat4& root, Color coat, const DeerPose& pose,
                     PartSink& sink) {
    const Color dark = Shade(coat, 0.35f);
    const Color light = Mix(coat, Color{0.95f, 0.92f, 0.86f, 1}, 0.6f);
    const Mat4 body = root * Mat4::Translate({0, kBodyHeight + pose.lift, 0}) *
                      Mat4::RotateZ(pose.roll) * Mat4::RotateX(pose.pitch);
    sink.Add(MeshId::Sphere, body * Place({0, 0, 0}, {0.46f, 0.52f, 1.3f}), coat);
    sink.Add(MeshId::Sphere, body * Place({0, 0.03f, 0.38f}, {0.44f, 0.54f, 0.62f}), coat);
    sink.Add(MeshId::Sphere, body * Place({0, 0.02f, -0.42f}, {0.44f, 0.5f, 0.56f}), coat);
    sink.Add(MeshId::Sphere, body * Place({0, -0.14f, 0}, {0.36f, 0.26f, 0.9f}), light);

    const Vec3 hips[4] = {{-0.13f, -0.1f, 0.45f},
                          {0.13f, -0.1f, 0.45f},
                          {-0.13f, -0.1f, -0.46f},
                          {0.13f, -0.1f, -0.46f}};
    for (int i = 0; i < 4; ++i) {
        const bool front = i < 2;
        const Mat4 hip = body * Mat4::Translate(hips[i]) * Mat4::RotateX(pose.hip[i]);
        const float upperWidth = front ? 0.13f : 0.16f;
        sink.Add(MeshId::Cylinder,
                 hip * Place({0, -kUpperLeg / 2, 0}, {upperWidth, kUpperLeg, upperWidth * 1.2f}),
                 coat);
        const Mat4 knee = hip * Mat4::Translate({0, -kUpperLeg, 0}) * Mat4::RotateX(pose.knee[i]);
        sink.Add(MeshId::Cylinder,
                 knee * Place({0, -kLowerLeg / 2, 0}, {0.075f, kLowerLeg, 0.085f}), coat);
        sink.Add(MeshId::Box, knee * Place({0, -kLowerLeg, 0.01f}, {0.085f, kHoof, 0.1f}), dark);
    }

    const Mat4 neck =
        body * Mat4::Translate({0, 0.14f, 0.55f}) * Mat4::RotateX(kNeckRest + pose.neck);
    sink.Add(MeshId::Cylinder, neck * Place({0, kNeckLength / 2, 0}, {0.15f, 0.55f, 0.19f}), coat);
    const Mat4 head = neck * Mat4::Translate({0, kNeckLength, 0}) *
                      Mat4::RotateX(-(kNeckRest + 0.5f * pose.neck) + 15 + pose.head);
    sink.Add(MeshId::Sphere, head * Place({0, 0.02f, 0.02f}, {0.2f, 0.21f, 0.3f}), coat);
    sink.Add(MeshId::Box, head * Place({0, -0.03f, 0.2f}, {0.11f, 0.11f, 0.2f}), coat);
    sink.Add(MeshId::Box, head * Place({0, -0.03f, 0.31f}, {0.08f, 0.07f, 0.04f}), dark);
    for (float side : {-1.0f, 1.0f})
        sink.Add(MeshId::Box,
                 head * Mat4::Translate({side * 0.09f, 0.1f, -0.06f}) * Mat4::RotateZ(-side * 45) *
                     Mat4::Scale({0.05f, 0.16f, 0.025f}),
                 coat);
    if (kind != engine::DeerKind::Doe) Antlers(kind, head, sink);

    const Mat4 tail = body * Mat4::Translate({0, 0.14f, -0.66f}) * Mat4::RotateX(25 + pose.tail);
    sink.Add(MeshId::Box, tail * Place({0, -0.07f, 0}, {0.08f, 0.16f, 0.05f}), light);
}

}  // namespace desktop

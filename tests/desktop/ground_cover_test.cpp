// The ground cover gathered for a view: thick near the eye and thinning with distance, nothing
// beyond its reach or outside the view, the same tufts every time, and through a zoomed scope
// thick round what it is aimed at.
#include "desktop/ground_cover.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "desktop/render_math.h"

namespace {

using desktop::CoverTuft;
using engine::Vec3;

// A view from `eye` along `forward` with a vertical field of view of `fov` degrees, on flat
// ground at height 0 everywhere.
desktop::CoverView ViewOf(Vec3 eye, Vec3 forward, float fov) {
    desktop::CoverView v;
    v.eye = eye;
    v.forward = forward.normalized();
    v.tanHalfY = std::tan(fov * 3.14159265f / 360);
    v.aspect = 16.0f / 9;
    const Vec3 f = v.forward;
    // The view's frustum, from the same matrices the scene drawing uses.
    const float yaw = std::atan2(f.x, f.z) * 180 / 3.14159265f;
    const float pitch = -std::asin(f.y) * 180 / 3.14159265f;
    const engine::Quat q = engine::Quat::Euler({pitch, yaw, 0});
    const desktop::Mat4 m =
        desktop::Mat4::Perspective(fov, v.aspect, 0.3f, 1500) * desktop::Mat4::View(eye, q);
    const desktop::Frustum frustum(m);
    for (int i = 0; i < 6; ++i)
        for (int c = 0; c < 4; ++c) v.planes[i][c] = frustum.planes[i][c];
    return v;
}

bool Flat(float, float, float& y) {
    y = 0;
    return true;
}

std::vector<CoverTuft> Gather(const desktop::CoverView& v, float density = 1, int limit = 100000) {
    std::vector<CoverTuft> out;
    desktop::GatherCover(v, {density, 0.2f, 0.1f}, Flat, limit, out);
    return out;
}

// Tufts per square metre of ground between two distances from the eye, inside the view's
// width (a wedge of the ground the view sees all of).
double Density(const std::vector<CoverTuft>& tufts, Vec3 eye, float from, float to,
               float halfAngle) {
    int n = 0;
    for (const CoverTuft& t : tufts) {
        const float dx = t.x - eye.x, dz = t.z - eye.z;
        const float d = std::hypot(dx, dz);
        if (d >= from && d < to && std::abs(std::atan2(dx, dz)) < halfAngle) ++n;
    }
    const double area =
        halfAngle * (static_cast<double>(to) * to - static_cast<double>(from) * from);
    return n / area;
}

TEST(GroundCoverTest, ThinsOutWithDistanceAndEndsAtItsReach) {
    const Vec3 eye{0, 1.7f, 0};
    // Looking down a little, so the ground from a few metres out fills the view.
    const auto view = ViewOf(eye, {0, -0.12f, 1}, 60);
    const auto tufts = Gather(view);
    ASSERT_FALSE(tufts.empty());
    const float side = 0.5f;  // radians either side of straight ahead: inside the view
    const double bands[] = {Density(tufts, eye, 8, 14, side), Density(tufts, eye, 14, 22, side),
                            Density(tufts, eye, 22, 32, side), Density(tufts, eye, 32, 44, side)};
    for (int i = 0; i + 1 < 4; ++i)
        EXPECT_GT(bands[i], bands[i + 1]) << "band " << i << " is thicker than the next";
    EXPECT_GT(bands[0], bands[2] * 2) << "and much thicker than further out";
    EXPECT_GT(bands[1], bands[3] * 2);
    EXPECT_GT(bands[0], 0.5) << "near the eye it grows thick";
    for (const CoverTuft& t : tufts) {
        EXPECT_LE(std::hypot(t.x - eye.x, t.z - eye.z),
                  desktop::kCoverReach + desktop::kCoverCell * 2)
            << "nothing beyond the cover's reach";
        EXPECT_GT(t.z - eye.z, -desktop::kCoverCell) << "nothing behind the eye";
    }
    // The same view gathers the same tufts; none at all with no density.
    const auto again = Gather(view);
    ASSERT_EQ(again.size(), tufts.size());
    for (std::size_t i = 0; i < tufts.size(); ++i) {
        EXPECT_EQ(again[i].x, tufts[i].x);
        EXPECT_EQ(again[i].size, tufts[i].size);
    }
    EXPECT_TRUE(Gather(view, 0).empty());
    EXPECT_LT(Gather(view, 0.25f).size(), tufts.size() / 2) << "sparse where the look says so";
}

TEST(GroundCoverTest, ALimitThinsTheCoverEvenlyAndAZoomedViewGrowsItWhereItLooks) {
    const Vec3 eye{0, 6, 0};
    const auto wide = ViewOf(eye, {0, -0.08f, 1}, 60);
    auto furthest = [](const std::vector<CoverTuft>& tufts) {
        float most = 0;
        for (const CoverTuft& t : tufts) most = std::max(most, std::hypot(t.x, t.z));
        return most;
    };
    const auto all = Gather(wide);
    const auto some = Gather(wide, 1, 100);
    ASSERT_GT(all.size(), 300u);
    EXPECT_LE(some.size(), 100u);
    EXPECT_GT(some.size(), 60u);
    EXPECT_GT(furthest(some), furthest(all) * 0.6f) << "thinner everywhere, not cut off near";

    // Through a scope of 6 degrees aimed at the ground 80 metres off, tufts grow round the aim.
    const Vec3 aim{0, 0, 80};
    const auto scope = ViewOf(eye, aim - eye, 6);
    const auto tufts = Gather(scope);
    int nearAim = 0;
    for (const CoverTuft& t : tufts) nearAim += std::hypot(t.x - aim.x, t.z - aim.z) < 10 ? 1 : 0;
    EXPECT_GT(nearAim, 30) << "the ground the scope looks at has its grass";
    int wideNearAim = 0;
    for (const CoverTuft& t : Gather(wide))
        wideNearAim += std::hypot(t.x - aim.x, t.z - aim.z) < 10 ? 1 : 0;
    EXPECT_EQ(wideNearAim, 0) << "unzoomed, 80 metres is beyond the cover's reach";
}

}  // namespace

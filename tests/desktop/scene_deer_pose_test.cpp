// The deer figure's pose: each clip's held and moving poses, the pose read from a playing
// animation player (its time, speed, fades and a finished one-shot clip), and the extent of the
// body built in those poses. No OpenGL is needed here.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "desktop/deer_figure.h"
#include "platform/engine/animation.h"
#include "platform/engine/engine.h"
#include "platform/engine/world.h"

namespace desktop_test {
namespace {

using desktop::ClipPose;
using desktop::DeerPose;
using desktop::Mat4;
using engine::Vec3;

constexpr float kFrame = 1.0f / 60;

// A figure built in a pose: its corners and the box round them.
struct Figure {
    std::vector<desktop::Vertex> vertices;
    std::vector<std::uint32_t> indices;
    // Starts inside out, so that the first corner sets both ends of the box.
    Vec3 lo{1e9f, 1e9f, 1e9f}, hi{-1e9f, -1e9f, -1e9f};

    explicit Figure(const DeerPose& pose, game::DeerKind kind = game::DeerKind::Doe,
                    desktop::DeerDetail detail = desktop::DeerDetail::Middle) {
        // The builder is handed both vectors and the mesh goes into them, so the box can be
        // measured only after BuildDeerMesh has run.
        desktop::MeshBuilder out(vertices, indices);
        desktop::BuildDeerMesh(kind, 1, Mat4{}, {0.5f, 0.4f, 0.3f, 1}, pose, detail, out);
        for (const desktop::Vertex& v : vertices) {
            const Vec3 p{v.position[0], v.position[1], v.position[2]};
            lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
            hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
        }
    }
    Vec3 at(std::size_t i) const {
        return {vertices[i].position[0], vertices[i].position[1], vertices[i].position[2]};
    }
};

// How far the corners moved between two poses of the same figure, at most.
float Moved(const Figure& a, const Figure& b) {
    float most = 0;
    // Compares corners by index, which is meaningful only when both figures have the same kind and
    // detail and so list their corners in the same order. If one is longer, its extra corners are
    // ignored.
    for (std::size_t i = 0; i < a.vertices.size() && i < b.vertices.size(); ++i)
        most = std::max(most, Vec3::Distance(a.at(i), b.at(i)));
    return most;
}

// Compares the joints of all four legs, the lift, the roll and the neck. The lift has a much
// tighter tolerance than the others, 0.005 against 0.5.
void ExpectSamePose(const DeerPose& a, const DeerPose& b, const std::string& what) {
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(a.hip[i], b.hip[i], 0.5f) << what << ": hip " << i;
        EXPECT_NEAR(a.knee[i], b.knee[i], 0.5f) << what << ": knee " << i;
    }
    EXPECT_NEAR(a.lift, b.lift, 0.005f) << what;
    EXPECT_NEAR(a.roll, b.roll, 0.5f) << what;
    EXPECT_NEAR(a.neck, b.neck, 0.5f) << what;
}

TEST(DeerFigure, HeldPosesStandLieAndFallWhereTheyShould) {
    // The default pose is the standing one, and its height is the yardstick for the cases below.
    const Figure standing(DeerPose{});
    EXPECT_NEAR(standing.lo.y, 0, 0.03f) << "standing: the hooves on the ground";
    EXPECT_GT(standing.hi.y, 1.5f) << "standing: the head about 1.6 m up";
    EXPECT_LT(standing.hi.y, 1.9f);

    struct Case {
        const char* what;
        DeerPose pose;
        // The upper limit comes first. Both apply to the highest corner: a lying deer must be at
        // least 0.45 lower than a standing one yet reach 0.6, while a limit of plus and minus 0.01
        // means the standing height itself.
        float topAtMost, topAtLeast;
    };
    const std::vector<Case> cases = {
        {"lying down, at the end", ClipPose("lay", 1), standing.hi.y - 0.45f, 0.6f},
        {"getting up, at the start", ClipPose("up", 0), standing.hi.y - 0.45f, 0.6f},
        {"getting up, at the end", ClipPose("up", 1), standing.hi.y + 0.01f, standing.hi.y - 0.01f},
        {"dead, at the end", ClipPose("death", 1), 0.8f, 0.3f},
        {"an unknown clip", ClipPose("jump", 0.5f), standing.hi.y + 0.01f, standing.hi.y - 0.01f},
    };
    for (const Case& c : cases) {
        const Figure p(c.pose);
        EXPECT_LE(p.hi.y, c.topAtMost) << c.what;
        EXPECT_GE(p.hi.y, c.topAtLeast) << c.what;
        // Corners may dip a little below ground level, up to 0.12, which the lying and fallen
        // bodies are allowed.
        EXPECT_GT(p.lo.y, -0.12f) << c.what << ": not sunk into the ground";
    }
    // The dead body lies on its side: its legs reach out sideways.
    const Figure dead(ClipPose("death", 1));
    // Height alone would not tell a body on its side from a crouching one, so the sideways extent
    // is checked too: over 0.9 when dead, under 0.6 when standing.
    EXPECT_GT(dead.hi.x - dead.lo.x, 0.9f);
    EXPECT_LT(standing.hi.x - standing.lo.x, 0.6f);
}

TEST(DeerFigure, AntleredKindsStandTallerThanTheDoe) {
    const float doe = Figure(DeerPose{}).hi.y;
    struct Case {
        const char* what;
        game::DeerKind kind;
        // The least by which this kind must rise above the doe's highest corner.
        float above;
    };
    for (const Case& c : std::vector<Case>{{"stag", game::DeerKind::Stag, 0.35f},
                                           {"grey", game::DeerKind::Grey, 0.2f},
                                           {"bare-horn", game::DeerKind::BareHorn, 0.1f}})
        EXPECT_GT(Figure(DeerPose{}, c.kind).hi.y, doe + c.above) << c.what;
}

TEST(DeerFigure, WalkingAndRunningMoveTheLegsAndRunningMovesThemFurther) {
    // Phases 0 and 0.5 are opposite points of the stride, where the legs are expected to be far
    // apart.
    const float walk = Moved(Figure(ClipPose("walk", 0)), Figure(ClipPose("walk", 0.5f)));
    const float run = Moved(Figure(ClipPose("run", 0)), Figure(ClipPose("run", 0.5f)));
    EXPECT_GT(walk, 0.15f) << "half a stride apart, the hooves are elsewhere";
    // Relative to the walk: if that moves a corner by 0.2, the run must move one by more than
    // 0.28.
    EXPECT_GT(run, walk * 1.4f);
    const float grazing = Figure(ClipPose("idle", 0.5f)).hi.y;
    EXPECT_LT(grazing, Figure(ClipPose("idle", 0)).hi.y - 0.3f) << "idle: the head down to graze";
    // A looping clip jumps from phase 1 back to 0, so the two poses must agree or the deer would
    // twitch on every round.
    for (const char* clip : {"walk", "run", "idle"})
        ExpectSamePose(ClipPose(clip, 0), ClipPose(clip, 1), std::string(clip) + " loops");
}

class PoseFromPlayer : public ::testing::Test {
protected:
    // Optional so that SetUp can replace the world in the middle of a test: emplace destroys the
    // old one before it builds the next.
    std::optional<engine::World> world_;

    // Builds a fresh world with one deer. The three looping clips last 1 second, so seconds and
    // phase are the same number; "lay" runs once for 2 seconds, and "jump" is a clip for which no
    // pose is known.
    void SetUp() override {
        world_.emplace();
        engine::Log::SetEcho(false);
        auto* deer = engine::GameObject::Create("Deer");
        animation = deer->AddComponent<engine::Animation>();
        for (const char* clip : {"idle", "walk", "run"}) animation->AddClip(clip, 1.0f, true);
        animation->AddClip("lay", 2.0f, false);
        animation->AddClip("jump", 1.0f, false);
        animation->defaultClip = "idle";
        // Lets the new components wake up before a test starts to play clips.
        engine::Engine::FlushAwake();
    }
    static void Frames(int n) {
        for (int i = 0; i < n; ++i) engine::Engine::Step(kFrame);
    }
    // Belongs to the deer of the current world. Each SetUp sets it anew, so a pointer copied from
    // it earlier must not be used afterwards.
    engine::Animation* animation = nullptr;
};

TEST_F(PoseFromPlayer, FollowsTheClipsTimeAndPlaybackSpeed) {
    struct Case {
        const char* what;
        float speed;
        // 15 frames move a 1 second clip by 0.25 times the speed: 0.25, 0.5 or -0.25, and the last
        // wraps round to 0.75 because the clip loops.
        float expectedT;  // where a 1 s clip is after 15 frames
    };
    const std::vector<Case> cases = {
        {"normal speed", 1, 0.25f},
        {"twice as fast", 2, 0.5f},
        {"backwards", -1, 0.75f},
    };
    for (const Case& c : cases) {
        // Starts each case with a new player, so the speed and time of the one before do not carry
        // over.
        SetUp();
        (*animation)["walk"].speed = c.speed;
        animation->Play("walk");
        Frames(15);
        ExpectSamePose(desktop::PoseOf(animation), ClipPose("walk", c.expectedT), c.what);
    }
}

TEST_F(PoseFromPlayer, BlendsAFadeHoldsAFinishedOneShotAndStandsWithoutClips) {
    animation->Play("idle");
    // One frame with idle alone gives the fade a clip to come from.
    Frames(1);
    animation->CrossFade("run", 0.5f);
    Frames(15);  // about halfway through the fade
    const DeerPose blend = desktop::PoseOf(animation);
    const engine::AnimationState& idle = (*animation)["idle"];
    const engine::AnimationState& run = (*animation)["run"];
    // Both clips must have real weight at this point, or the blend would be just one of the two
    // poses and prove little.
    ASSERT_GT(idle.weight, 0.2f);
    ASSERT_GT(run.weight, 0.2f);
    const DeerPose idlePose = ClipPose("idle", idle.normalizedTime());
    const DeerPose runPose = ClipPose("run", run.normalizedTime());
    // The share of the run is taken from the sum of both weights, so the result holds even if they
    // do not add up to 1: weights of 0.3 and 0.6 give two thirds.
    const float w = run.weight / (idle.weight + run.weight);
    // The expected value lies on the straight line between the two poses, each read at its own
    // clip's current time.
    EXPECT_NEAR(blend.hip[0], idlePose.hip[0] + (runPose.hip[0] - idlePose.hip[0]) * w, 0.01f);
    EXPECT_NEAR(blend.neck, idlePose.neck + (runPose.neck - idlePose.neck) * w, 0.01f);
    // If both poses had nearly the same hip angle, any share would fit the check above.
    EXPECT_GT(std::abs(runPose.hip[0] - idlePose.hip[0]), 5) << "the two poses differ";

    animation->Play("lay");
    Frames(150);  // 2.5 s: the 2 s clip has ended and nothing plays
    // Makes sure the pose below is the one kept after the clip has ended, not its last moment of
    // playing.
    ASSERT_FALSE(animation->isPlaying());
    ExpectSamePose(desktop::PoseOf(animation), ClipPose("lay", 1), "a deer that lay down stays");

    animation->Play("jump");
    Frames(5);
    // An unknown clip falls back to standing and does not keep the lying pose that came before it.
    ExpectSamePose(desktop::PoseOf(animation), DeerPose{}, "a clip without a pose stands");
    ExpectSamePose(desktop::PoseOf(nullptr), DeerPose{}, "no player stands");
}

}  // namespace
}  // namespace desktop_test

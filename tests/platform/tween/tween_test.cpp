/*
 * Checks tweens by making them on an object, stepping the engine a known number of frames and
 * reading back the transform, the callback's value or the count of live tweens. The fixture builds
 * a fresh world with one object, and the tests advance time through Frames() in steps of 1/64 s,
 * so durations convert to whole frames and many results can be compared exactly. The engine and
 * the tween registry are reached through static calls, so the fixture's world must exist before an
 * object or tween is made. Between them the tests cover curves, axes, loops, delay, time scale,
 * lifetime, callbacks and faults.
 */
#include "platform/tween/tween.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/engine/ui.h"
#include "platform/engine/ui_placement.h"
#include "platform/engine/world.h"

namespace tween {
namespace {

using engine::Engine;
using engine::GameObject;
using engine::Vec3;

// 1/64 s steps add up without rounding.
constexpr float kFrame = 1.0f / 64;

// Holds the world and the object the tests animate. Tests that loop over cases call SetUp() again
// to give each case a new world and a new object.
class TweenTest : public ::testing::Test {
protected:
    std::optional<engine::World> world_;

    void SetUp() override {
        // emplace() destroys a world left from an earlier SetUp() before it builds the next one,
        // so pointers taken from the old world must not be used afterwards.
        world_.emplace();
        engine::Log::SetEcho(false);
        object = GameObject::Create("Logo");
        // Three different coordinates show which axes a move touches; -200 is the start value that
        // the y expectations below count from.
        object->transform().SetPosition({10, -200, 3});
        Engine::FlushAwake();
    }
    static void Frames(int n) {
        // At normal time scale n frames are n / 64 s, so 16 frames are 0.25 s and 32 frames are
        // 0.5 s.
        for (int i = 0; i < n; ++i) Engine::Step(kFrame);
    }
    GameObject* object = nullptr;
};

// The move of the splash's logo: y only, ease-out sine, moving from the frame after it is made
// and landing exactly on its end.
TEST_F(TweenTest, MoveOnOneAxisFollowsItsCurve) {
    // The 999s are decoys: with kY as the axis mask, x and z must stay at 10 and 3. The y travel
    // is 500 - (-200) = 700.
    Tween t = MoveTo(object, {999, 500, 999}, kY, 0.5f).SetEase(Ease::OutSine);
    EXPECT_TRUE(t.active());
    struct Case {
        int frames;  // stepped so far
        float y;
    };
    // The first frame after the tween is made is its first step: 16 frames are 0.25 s.
    const Case cases[] = {{1, -200 + 700 * std::sin(kFrame / 0.5f * 1.5707963f)},
                          {16, -200 + 700 * 0.70710678f},
                          {32, 500}};
    int stepped = 0;
    for (const Case& c : cases) {
        // The case holds a running total, so the frames already stepped are taken off: 1, then 15,
        // then 16 more.
        Frames(c.frames - stepped);
        stepped = c.frames;
        const Vec3 p = object->transform().position();
        EXPECT_NEAR(p.y, c.y, 1e-3f) << "after " << c.frames << " frames";
        EXPECT_EQ(p.x, 10) << "x is kept, after " << c.frames << " frames";
        EXPECT_EQ(p.z, 3) << "z is kept, after " << c.frames << " frames";
    }
    EXPECT_EQ(object->transform().position().y, 500);
    EXPECT_FALSE(t.active());
    EXPECT_EQ(Tweens::Count(), 0u);
}

TEST_F(TweenTest, ScaleOnChosenAxesKeepsTheOthers) {
    object->transform().localScale = {0, 0, 7};
    // The masks combine with |. Over 0.25 s, which is 16 frames, x and y reach half after 8, while
    // z keeps its 7 although the target says 1.
    ScaleTo(object, {1, 1, 1}, kX | kY, 0.25f).SetEase(Ease::Linear);
    Frames(8);
    EXPECT_NEAR(object->transform().localScale.x, 0.5f, 1e-6f);
    EXPECT_NEAR(object->transform().localScale.y, 0.5f, 1e-6f);
    EXPECT_EQ(object->transform().localScale.z, 7);
    Frames(8);
    EXPECT_EQ(object->transform().localScale, (Vec3{1, 1, 7}));
}

// One run of 0.5 s from 1 to 0, sampled over three runs.
TEST_F(TweenTest, LoopModes) {
    struct Case {
        const char* name;
        int runs;
        LoopType type;
        std::vector<float> expected;  // the value after 0.25, 0.5, 0.75, 1.0, 1.25, 2.0 s
    };
    const std::vector<Case> cases = {
        {"single run", 1, LoopType::None, {0.5f, 0, 0, 0, 0, 0}},
        {"ping-pong without end", kEndless, LoopType::PingPong, {0.5f, 0, 0.5f, 1, 0.5f, 1}},
        {"restart twice: a new run begins on the start value",
         2,
         LoopType::Restart,
         {0.5f, 1, 0.5f, 0, 0, 0}},
        {"ping-pong three runs", 3, LoopType::PingPong, {0.5f, 0, 0.5f, 1, 0.5f, 0}},
    };
    // The sample times in frames. A run is 32 frames, so 32, 64 and 128 fall on run boundaries,
    // where the loop types differ: at 32 a restart already shows 1 again, while ping-pong shows 0.
    const int at[] = {16, 32, 48, 64, 80, 128};
    for (const Case& c : cases) {
        // Gives the case its own world, so an endless tween from the case before cannot go on
        // calling a lambda whose captured locals are gone.
        SetUp();
        float value = -1;
        int calls = 0;
        Value(object, 1, 0, 0.5f, [&](float v) {
            value = v;
            ++calls;
        }).SetLoops(c.runs, c.type);
        int stepped = 0;
        for (std::size_t i = 0; i < c.expected.size(); ++i) {
            Frames(at[i] - stepped);
            stepped = at[i];
            EXPECT_NEAR(value, c.expected[i], 1e-5f) << c.name << " at frame " << at[i];
        }
        if (c.runs != kEndless) {
            // 128 frames outlast the longest finite case, 3 * 32 = 96, so a call made after the
            // end would show up in the count.
            EXPECT_EQ(calls, 32 * c.runs) << c.name << ": one call a frame, none after the end";
        }
    }
}

// Made by a component's per-frame step, a tween first moves on the next frame, after that
// frame's routines (the engine steps the tweens in its frame-service phase).
struct Starter : engine::Component {
    // Must be set before the first Update(), which passes it straight to MoveTo().
    GameObject* target = nullptr;
    bool started = false;
    float seenByRoutine = -1;
    void Update() override {
        // Update() runs on later frames too; without this flag each one would start another move
        // and another routine.
        if (started) return;
        started = true;
        MoveTo(target, {0, 0, 0}, kY, 1.0f / 16);
        StartCoroutine(Watch());
    }
    engine::Routine Watch() {
        co_await engine::NextFrame{};
        // Read after one frame's wait, in the frame where the tween takes its first step. Seeing
        // the old position here shows that the routine ran ahead of that step.
        seenByRoutine = target->transform().position().y;
    }
};

TEST_F(TweenTest, MovesFromTheFrameAfterItIsMadeAfterThatFramesRoutines) {
    auto* starter = GameObject::Create("Starter")->AddComponent<Starter>();
    starter->target = object;
    Engine::FlushAwake();
    Frames(1);
    EXPECT_EQ(object->transform().position().y, -200) << "not on the frame it was made";
    Frames(1);
    EXPECT_EQ(starter->seenByRoutine, -200) << "routines of a frame run before its tweens";
    // 1/16 s is 4 frames, so the first step covers a quarter of the way from -200 to 0, which
    // gives -150.
    EXPECT_EQ(object->transform().position().y, -150);
}

TEST_F(TweenTest, DelayWaitsAndTheStartIsReadAfterIt) {
    // The delay is 32 frames and the run 16. The object is moved at frame 16, and frame 40 is
    // halfway through the run: (0 + 100) / 2 = 50. A start read when the tween was made would give
    // -50 there.
    MoveTo(object, {0, 100, 0}, kY, 0.25f).SetDelay(0.5f);
    Frames(16);
    EXPECT_EQ(object->transform().position().y, -200);
    object->transform().SetPosition({10, 0, 3});  // moved during the delay
    Frames(16 + 8);
    EXPECT_NEAR(object->transform().position().y, 50, 1e-4f);
    Frames(8);
    EXPECT_EQ(object->transform().position().y, 100);
}

TEST_F(TweenTest, RunsOnScaledGameTime) {
    struct Case {
        const char* name;
        float scale;
        float expected;  // after 16 frames of a 1 s linear run
    };
    for (const Case& c :
         {Case{"normal", 1, 0.25f}, Case{"tenth speed", 0.1f, 0.025f}, Case{"frozen", 0, 0}}) {
        SetUp();
        float value = -1;
        // No ease is set, so the expected numbers also fix linear as the default. value begins at
        // -1, so the frozen case passes only if the callback still runs and reports the start
        // value 0.
        Value(object, 0, 1, 1, [&](float v) { value = v; });
        engine::Time::SetTimeScale(c.scale);
        Frames(16);
        // Put back to normal before the next case steps its own frames. At a tenth of the speed,
        // 16 frames are 16 / 64 * 0.1 = 0.025 s.
        engine::Time::SetTimeScale(1);
        EXPECT_NEAR(value, c.expected, 1e-5f) << c.name;
    }
}

TEST_F(TweenTest, KilledWithItsObjectOrByItsHandle) {
    int calls = 0;
    Value(object, 0, 1, 1, [&](float) { ++calls; }).SetLoops(kEndless, LoopType::PingPong);
    GameObject* other = GameObject::Create("Other");
    Tween t = ScaleTo(other, {2, 2, 2}, kXYZ, 1);
    Frames(2);
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(Tweens::Count(), 2u);

    engine::Destroy(object);  // goes at the end of the next frame
    // The owner still exists during the first of these frames, which accounts for the third call;
    // the other two frames must add none.
    Frames(3);
    EXPECT_EQ(calls, 3) << "no call once the owner is gone";
    EXPECT_EQ(Tweens::Count(), 1u);

    // Killing must leave the scale where the tween had brought it, neither jumping to the end
    // value nor going back to the start.
    const Vec3 held = other->transform().localScale;
    t.Kill();
    Frames(3);
    EXPECT_EQ(other->transform().localScale, held);
    EXPECT_FALSE(t.active());
    EXPECT_EQ(Tweens::Count(), 0u);
}

TEST_F(TweenTest, CompletionRunsOnceAfterTheLastStep) {
    int done = 0;
    float last = -1;
    Value(object, 0, 4, 0.25f, [&](float v) { last = v; }).OnComplete([&] {
        EXPECT_EQ(last, 4) << "the last value is shown first";
        ++done;
    });
    // The run ends after 16 frames; the other 24 would expose a second completion call.
    Frames(40);
    EXPECT_EQ(done, 1);
}

// Callbacks may make new tweens or kill them all while the tweens are being stepped.
TEST_F(TweenTest, CallbacksMayMakeOrKillTweens) {
    int made = 0;
    // A duration of one frame makes the tween finish on its first step, so its completion callback
    // adds a tween while the engine is still stepping them.
    Value(object, 0, 1, kFrame, [](float) {}).OnComplete([&] {
        Value(object, 0, 1, 1, [&](float) { ++made; });
    });
    Frames(1);
    EXPECT_EQ(made, 0) << "made during the step: moves from the next frame";
    Frames(1);
    EXPECT_EQ(made, 1);

    int after = 0;
    // The killer is made first, and the second tween must not be called even in the frame where
    // KillAll() runs.
    Value(object, 0, 1, 1, [](float) { Tweens::KillAll(); });
    Value(object, 0, 1, 1, [&](float) { ++after; });
    Frames(2);
    EXPECT_EQ(after, 0);
    EXPECT_EQ(Tweens::Count(), 0u);
}

// The title's shake: 5 degrees about z at first, dying away, back where it began after 1 s.
TEST_F(TweenTest, ShakeDiesAwayAndEndsWhereItBegan) {
    object->transform().SetLocalEulerAngles({0, 0, 0});
    // 0.1 s is 6.4 frames, so frame 6 is still in the delay and frame 7 is the first that can
    // shake. The end at 1.1 s falls at 70.4 frames, hence the loop's 64 + 7.
    ShakeRotation(object, {0, 0, 5}).SetDelay(0.1f);
    auto angle = [&] {
        float z = object->transform().localEulerAngles().z;
        // Brings angles above 180 down to negative ones, so 355 counts as -5 and its size can be
        // held against the 5 degree limit.
        return z > 180 ? z - 360 : z;
    };
    float firstHalf = 0, secondHalf = 0;
    for (int i = 1; i <= 64 + 7; ++i) {
        Frames(1);
        const float a = std::fabs(angle());
        EXPECT_LE(a, 5.001f) << "frame " << i;
        if (i <= 6) {
            EXPECT_EQ(a, 0) << "still in the delay, frame " << i;
        }
        // Frames 7 to 38 count as the first half and later ones as the second; comparing the two
        // peaks shows the decay without fixing single values of the shake.
        float& half = i < 7 + 32 ? firstHalf : secondHalf;
        half = std::max(half, a);
    }
    EXPECT_GT(firstHalf, 2.5f);
    EXPECT_LT(secondHalf, firstHalf / 1.5f);
    Frames(2);
    EXPECT_NEAR(angle(), 0, 1e-4f);
    EXPECT_EQ(Tweens::Count(), 0u);
}

// A tween that moves a UI object moves the rectangle drawn for it.
TEST_F(TweenTest, UiPlacementFollowsTheTween) {
    auto* image = object->AddComponent<engine::Image>();
    // The rectangle's centre starts at x = 540 + 200 / 2 = 640. Scaling works about the centre, so
    // doubling the width to 400 moves the left edge to 440.
    engine::PlaceOnScreen(object, {540, 620, 200, 100});
    EXPECT_FLOAT_EQ(image->rect.y, 620);
    MoveTo(object, {0, 500, 0}, kY, 0.25f);
    ScaleTo(object, {2, 0.5f, 1}, kX | kY, 0.25f);
    Frames(16);
    // Centre 500 px up from the bottom: 220 from the top; twice as wide, half as high.
    EXPECT_FLOAT_EQ(image->rect.x, 640 - 200);
    EXPECT_FLOAT_EQ(image->rect.width, 400);
    EXPECT_FLOAT_EQ(image->rect.height, 50);
    EXPECT_FLOAT_EQ(image->rect.y, 220 - 25);
}

TEST_F(TweenTest, FaultsEndInNoMovementAndALogLine) {
    // A missing object must still give back a handle that can be asked for its state, and it must
    // be inactive.
    Tween none = MoveTo(nullptr, {1, 1, 1}, kXYZ, 1);
    EXPECT_FALSE(none.active());
    EXPECT_TRUE(engine::Log::Contains("tween: move without an object"));

    float value = -1;
    Value(object, 0, 3, -2, [&](float v) { value = v; });
    EXPECT_TRUE(engine::Log::Contains("tween: value duration must be 0 or more"));
    Frames(1);
    EXPECT_EQ(value, 3) << "a bad duration ends at once on its end value";
    EXPECT_EQ(Tweens::Count(), 0u);
}

}  // namespace
}  // namespace tween

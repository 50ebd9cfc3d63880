/*
 * Steps an Animation component through fixed frames and checks its play state, clip times,
 * weights, queue, history and timed events. SetUp replaces the world and builds a "Deer" player
 * with three looping clips and two one-offs. Tests start, fade or queue clips, advance time
 * through StepSeconds or single Engine::Step calls, then read the player back. Almost all
 * durations are whole multiples of the frame, so a clip's last frame can be told exactly from the
 * one before it. The raw player pointer depends on the current world and must be set again
 * whenever that world is replaced.
 */
#include "platform/engine/animation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/engine/world.h"

namespace engine {
namespace {

// A quarter of a 60 Hz frame would leave float rounding in the times; 1/64 s is exact.
constexpr float kFrame = 1.0f / 64;

class AnimationTest : public ::testing::Test {
protected:
    // Optional so that SetUp can run again inside one test: emplace destroys the old world before
    // it constructs the new one.
    std::optional<engine::World> world_;

    void SetUp() override {
        world_.emplace();
        Log::SetEcho(false);
        anim = GameObject::Create("Deer")->AddComponent<Animation>();
        anim->AddClip("idle", 2);
        anim->AddClip("walk", 1);
        anim->AddClip("run", 0.5f);
        anim->AddClip("die", 0.5f, false);
        anim->AddClip("flinch", 0.25f, false);
        Engine::FlushAwake();
    }

    // Runs whole frames only, rounded to the nearest count: 0.25 s is 16 steps of 1/64 s.
    // Rounding, not truncating, keeps a quotient just under a whole number from losing a frame.
    static void StepSeconds(float seconds) {
        for (int i = 0, n = static_cast<int>(std::lround(seconds / kFrame)); i < n; ++i)
            Engine::Step(kFrame);
    }

    // Not owned by the fixture. It dangles once the engine is reset, so a test that resets must
    // not touch it afterwards.
    Animation* anim = nullptr;
};

TEST_F(AnimationTest, PlaySwitchesAtOnce) {
    EXPECT_TRUE(anim->Play("walk"));
    StepSeconds(0.25f);
    EXPECT_TRUE(anim->Play("walk"));  // already playing: goes on, no rewind
    StepSeconds(0.25f);
    // Two runs of 0.25 s add up to 0.5, while a rewind on the second Play would leave 0.25. The
    // clip is 1 s long, so the normalized time is the same number.
    EXPECT_FLOAT_EQ((*anim)["walk"].time, 0.5f);
    EXPECT_FLOAT_EQ((*anim)["walk"].normalizedTime(), 0.5f);

    EXPECT_TRUE(anim->Play("run"));
    EXPECT_FALSE(anim->IsPlaying("walk"));
    EXPECT_TRUE(anim->IsPlaying("run"));
    EXPECT_EQ((*anim)["run"].weight, 1);
    EXPECT_EQ(anim->current(), "run");
    // The clip is 0.5 s long, so 0.75 s of play is one full cycle plus 0.25.
    StepSeconds(0.75f);  // a looping clip wraps
    EXPECT_FLOAT_EQ((*anim)["run"].time, 0.25f);
    // The history takes in the second Play("walk") too, though it neither restarted nor switched
    // anything.
    EXPECT_EQ(anim->History(), (std::vector<std::string>{"walk", "walk", "run"}));

    anim->Stop();
    EXPECT_FALSE(anim->isPlaying());
    EXPECT_EQ(anim->current(), "");
}

TEST_F(AnimationTest, UnknownClipLogsAndNeverCrashes) {
    EXPECT_FALSE(anim->Play("fly"));
    EXPECT_TRUE(Log::Contains("animation Deer: play unknown clip \"fly\""));
    AnimationState& dummy = (*anim)["swim"];
    EXPECT_TRUE(Log::Contains("unknown clip \"swim\""));
    dummy.speed = 9;
    EXPECT_EQ((*anim)["swim"].speed, 1);  // a fresh stand-in every time
    EXPECT_FALSE(anim->HasClip("swim"));
    anim->CrossFade("fly");
    // With nothing playing, a known clip would start here at once, so the checks below also prove
    // that an unknown one is dropped and not recorded.
    anim->PlayQueued("fly");
    anim->Stop("fly");
    anim->AddEvent("fly", 0, [] {});
    EXPECT_FALSE(anim->isPlaying());
    EXPECT_TRUE(anim->History().empty());
}

TEST_F(AnimationTest, CrossFadeBlendsThenStopsTheOldClip) {
    anim->Play("walk");
    StepSeconds(0.25f);
    anim->CrossFade("run", 0.5f);
    EXPECT_EQ(anim->current(), "run");
    // Half of the 0.5 s fade has gone by, so the weights have met at 0.5 each.
    StepSeconds(0.25f);
    EXPECT_TRUE(anim->IsPlaying("walk"));
    EXPECT_TRUE(anim->IsPlaying("run"));
    EXPECT_FLOAT_EQ((*anim)["walk"].weight, 0.5f);
    EXPECT_FLOAT_EQ((*anim)["run"].weight, 0.5f);
    EXPECT_FLOAT_EQ((*anim)["walk"].time, 0.5f);  // the old clip goes on moving while it fades
    // The fade is now complete: the old clip is stopped outright and not left running at weight 0.
    StepSeconds(0.25f);
    EXPECT_FALSE(anim->IsPlaying("walk"));
    EXPECT_FLOAT_EQ((*anim)["run"].weight, 1);

    anim->CrossFade("idle", 0);  // no fade length: a plain switch
    EXPECT_FALSE(anim->IsPlaying("run"));
    EXPECT_EQ((*anim)["idle"].weight, 1);
}

TEST_F(AnimationTest, QueuedClipStartsWhenTheCurrentEnds) {
    struct Case {
        const char* name;
        const char* first;
        bool crossFade;
        // For a looping clip this is the end of its first cycle, which is when the queue moves on.
        float endsAt;  // when `first` ends, seconds after the start
    };
    const std::vector<Case> cases = {
        {"play after a one-off", "die", false, 0.5f},
        {"cross-fade after a one-off", "die", true, 0.5f},
        {"play after one loop cycle", "walk", false, 1},
        {"cross-fade after one loop cycle", "walk", true, 1},
    };
    for (const auto& c : cases) {
        // Clears the "idle" left playing by the previous case, so that each case starts with no
        // current clip and an empty queue.
        anim->Stop();
        anim->Play(c.first);
        StepSeconds(0.25f);
        if (c.crossFade)
            anim->CrossFadeQueued("idle", 0.25f);
        else
            anim->PlayQueued("idle");
        EXPECT_EQ(anim->current(), c.first) << c.name;
        // Stops one frame short of the end. For "die" that is 0.5 - 0.25 - 1/64 s, or 15 frames,
        // so the single step below is the one that ends the clip.
        StepSeconds(c.endsAt - 0.25f - kFrame);
        EXPECT_EQ(anim->current(), c.first) << c.name;
        EXPECT_FALSE(anim->IsPlaying("idle")) << c.name;
        Engine::Step(kFrame);
        EXPECT_EQ(anim->current(), "idle") << c.name;
        // The queued clip begins at 0 on the frame the first one ends and does not advance in that
        // same frame.
        EXPECT_FLOAT_EQ((*anim)["idle"].time, 0) << c.name;
        // A queued cross-fade lets the finished clip fade out; a queued play cuts it.
        EXPECT_EQ(anim->IsPlaying(c.first), c.crossFade) << c.name;
        // As long as the queued fade, so a faded-out first clip must be gone by now and "idle" at
        // full weight in both modes.
        StepSeconds(0.25f);
        EXPECT_FALSE(anim->IsPlaying(c.first)) << c.name;
        EXPECT_FLOAT_EQ((*anim)["idle"].weight, 1) << c.name;
        EXPECT_FLOAT_EQ((*anim)["idle"].time, 0.25f) << c.name;
    }
}

TEST_F(AnimationTest, QueueDetails) {
    anim->PlayQueued("walk");  // nothing plays: starts now
    EXPECT_EQ(anim->current(), "walk");

    anim->Play("flinch");
    anim->PlayQueued("flinch");  // the same clip again, from its start
    anim->PlayQueued("die");
    // The first "flinch" ends here and the queued one begins. The name alone cannot show that; the
    // next 0.25 s does, since "die" only follows after a second full run.
    StepSeconds(0.25f);
    EXPECT_EQ(anim->current(), "flinch");
    StepSeconds(0.25f);
    EXPECT_EQ(anim->current(), "die");
    EXPECT_EQ(anim->History(), (std::vector<std::string>{"walk", "flinch", "flinch", "die"}));
    // "die" ends with nothing left in the queue, so the player falls idle and the current name
    // becomes empty.
    StepSeconds(0.5f);
    EXPECT_EQ(anim->current(), "");
    EXPECT_FALSE(anim->isPlaying());

    anim->Play("die");
    anim->PlayQueued("idle");
    anim->Stop("die");  // stopping the current clip moves the queue on
    EXPECT_EQ(anim->current(), "idle");

    anim->Play("die");
    anim->PlayQueued("idle");
    anim->Play("run");  // a direct play drops the queue
    // Twice the length of "die", so "idle" would have had time to start if its queue entry had
    // survived.
    StepSeconds(1);
    EXPECT_EQ(anim->current(), "run");

    anim->Play("die");
    anim->PlayQueued("idle");
    anim->Stop();  // and so does a full stop
    StepSeconds(1);
    EXPECT_FALSE(anim->isPlaying());
}

TEST_F(AnimationTest, SpeedStaysOnThePlayerAndCompounds) {
    // The lookup returns a reference to the clip's own state, so both writes build on each other:
    // 1.5 * 1.5 = 2.25.
    anim->operator[]("walk").speed *= 1.5f;
    (*anim)["walk"].speed *= 1.5f;
    EXPECT_FLOAT_EQ((*anim)["walk"].speed, 2.25f);
    anim->Play("walk");
    anim->Stop();
    anim->Play("walk");
    EXPECT_FLOAT_EQ((*anim)["walk"].speed, 2.25f);
    // Clip time grows by speed: 0.25 s * 2.25 = 0.5625. Stop and Play rewound the time but left
    // the speed.
    StepSeconds(0.25f);
    EXPECT_FLOAT_EQ((*anim)["walk"].time, 0.5625f);

    (*anim)["walk"].speed = -1;  // backwards from where it is
    // At speed -1, half a second takes 0.5625 back to 0.0625, still short of the clip's start.
    StepSeconds(0.5f);
    EXPECT_FLOAT_EQ((*anim)["walk"].time, 0.0625f);

    Time::SetTimeScale(0);  // clips follow game time
    StepSeconds(1);
    EXPECT_FLOAT_EQ((*anim)["walk"].time, 0.0625f);
}

TEST_F(AnimationTest, NonLoopingClipEnds) {
    anim->Play("die");
    // 31 of the clip's 32 frames, so it must still be playing; the next step ends it.
    StepSeconds(0.5f - kFrame);
    EXPECT_TRUE(anim->IsPlaying("die"));
    EXPECT_EQ(anim->current(), "die");
    Engine::Step(kFrame);
    EXPECT_FALSE(anim->IsPlaying("die"));
    EXPECT_EQ(anim->current(), "");
    // A finished one-off goes back to 0 and does not rest at its last time.
    EXPECT_EQ((*anim)["die"].time, 0);
    anim->Play("die");  // and plays again from the start
    EXPECT_TRUE(anim->IsPlaying("die"));
}

TEST_F(AnimationTest, EventsRunWhenTheirTimeIsPassed) {
    struct Case {
        const char* name;
        const char* clip;
        float at;
        float played;
        int runs;
    };
    // Loop cases count each passing of the event time. "run" is 0.5 s long, so an event at 0.25 is
    // passed at 0.25, 0.75 and 1.25 within 1.375 s. In 1.25 s the loop start comes at 0, 0.5 and
    // 1, the loop end only at 0.5 and 1.
    const std::vector<Case> cases = {
        {"at the end of a one-off", "die", 0.5f, 2, 1},
        {"in the middle of a one-off", "die", 0.25f, 2, 1},
        {"at the start of a one-off", "die", 0, 2, 1},
        {"past the end is clamped to it", "die", 7, 2, 1},
        {"not reached yet", "die", 0.4f, 0.375f, 0},
        {"each loop cycle", "run", 0.25f, 1.375f, 3},
        {"at the loop start", "run", 0, 1.25f, 3},
        {"at the loop end", "run", 0.5f, 1.25f, 2},
    };
    for (const auto& c : cases) {
        SetUp();  // each case in a world of its own
        anim = GameObject::Create("Deer")->AddComponent<Animation>();
        anim->AddClip("die", 0.5f, false);
        anim->AddClip("run", 0.5f);
        int runs = 0;
        // The callback refers to this iteration's counter. No frame runs between the end of an
        // iteration and the next SetUp, so it is not called after the counter is gone.
        anim->AddEvent(c.clip, c.at, [&] { ++runs; });
        Engine::FlushAwake();
        anim->Play(c.clip);
        StepSeconds(c.played);
        EXPECT_EQ(runs, c.runs) << c.name;
    }
}

TEST_F(AnimationTest, EndEventMayChangeTheClipOrDestroyThePlayer) {
    // The callback runs while the player is ending "die", and what it starts must not be cleared
    // by the rest of that ending.
    anim->AddEvent("die", 0.5f, [this] { anim->Play("idle"); });
    anim->Play("die");
    StepSeconds(0.5f);
    EXPECT_EQ(anim->current(), "idle");

    int second = 0;
    anim->AddEvent("flinch", 0.25f, [] { Engine::Reset(); });  // frees the player on the spot
    // Due at the same moment as the reset above. The player must notice that it is gone and leave
    // its remaining events alone, so this count stays 0.
    anim->AddEvent("flinch", 0.25f, [&] { ++second; });
    anim->Play("flinch");
    StepSeconds(0.25f);
    EXPECT_EQ(second, 0);
    EXPECT_EQ(Engine::ObjectCount(), 0u);
}

TEST_F(AnimationTest, PlaysTheDefaultClipAutomatically) {
    auto* a = GameObject::Create("Hunter")->AddComponent<Animation>();
    a->AddClip("breathe", 3);
    a->defaultClip = "breathe";
    auto* b = GameObject::Create("Statue")->AddComponent<Animation>();
    b->AddClip("breathe", 3);
    b->defaultClip = "breathe";
    b->playAutomatically = false;
    // The creation step starts the default clip, which is why the clips and both settings have to
    // be in place before this flush.
    Engine::FlushAwake();
    EXPECT_EQ(a->current(), "breathe");
    EXPECT_FALSE(b->isPlaying());
}

TEST_F(AnimationTest, BadLengthBecomesZeroAndEndsAtOnce) {
    anim->AddClip("glitch", std::nanf(""), false);
    EXPECT_TRUE(Log::Contains("animation clip glitch: bad length, using 0"));
    int ran = 0;
    // In a clip of length 0 the start and the end fall together, yet the event runs once, not
    // twice and not never.
    anim->AddEvent("glitch", 0, [&] { ++ran; });
    anim->Play("glitch");
    Engine::Step(kFrame);
    EXPECT_FALSE(anim->isPlaying());
    EXPECT_EQ(ran, 1);
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

TEST_F(AnimationTest, HistoryStaysBoundedOverALongRun) {
    const std::size_t plays = Animation::kHistoryLimit * 3 / 2;
    // Odd rounds play "walk", so the last entry is "walk" only when the number of plays is even. A
    // limit of 100, for example, gives 150 plays and a last i of 149.
    for (std::size_t i = 0; i < plays; ++i) anim->CrossFade(i % 2 ? "walk" : "run");
    EXPECT_LE(anim->History().size(), Animation::kHistoryLimit);
    // Trimming may drop old entries in bulk, but must leave more than half of the limit.
    EXPECT_GT(anim->History().size(), Animation::kHistoryLimit / 2);
    EXPECT_EQ(anim->History().back(), "walk") << "the newest entry is kept";
}

}  // namespace
}  // namespace engine

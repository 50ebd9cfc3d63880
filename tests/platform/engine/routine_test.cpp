// Game time, routines and delayed calls.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "platform/engine/engine.h"
#include "platform/engine/world.h"

using namespace engine;

namespace {

// Drives the engine by hand, one Step per frame with a chosen length, so waits and delayed calls
// are checked against exact amounts of time. SetUp builds a new world with one Host on it. The
// tests start routines or delayed calls on that Host, step some frames and read its counters. Time
// scale changes go through Time, which the engine applies to later frames.
class RoutineTest : public ::testing::Test {
protected:
    std::optional<engine::World> world_;

    void SetUp() override {
        // emplace destroys any earlier world before building the next, so SetUp can also be called
        // again in the middle of a test.
        world_.emplace();
        Log::SetEcho(false);
        owner = GameObject::Create("Owner")->AddComponent<Host>();
        Engine::FlushAwake();
    }

    // A component that counts what its routines and calls did.
    struct Host : Component {
        int steps = 0;
        int calls = 0;
        // Stays at -1 until WaitThenMark has run to its end.
        double endedAtReal = -1;
        // The counter shows progress: 1 means the routine is waiting, 2 means it has finished.
        Routine WaitThenMark(float seconds) {
            ++steps;
            co_await WaitForSeconds(seconds);
            ++steps;
            endedAtReal = Time::realtimeSinceStartup();
        }
        // Has no end of its own, so only stopping, hiding or destroying its owner ends it. Each
        // resume adds one to steps.
        Routine Forever() {
            for (;;) {
                ++steps;
                co_await WaitForSeconds(1);
            }
        }
        void Call() { ++calls; }
    };

    // Steps `frames` frames of `dt` real seconds.
    static void Run(int frames, float dt = 0.1f) {
        for (int i = 0; i < frames; ++i) Engine::Step(dt);
    }

    // A plain pointer to a component that lives in the world. It must not be used once its object
    // is destroyed, and SetUp replaces it.
    Host* owner = nullptr;
};

TEST_F(RoutineTest, StartingRunsToTheFirstWaitAtOnce) {
    owner->StartCoroutine(owner->WaitThenMark(1));
    EXPECT_EQ(owner->steps, 1);
    EXPECT_EQ(owner->runningRoutines(), 1u);
}

TEST_F(RoutineTest, WaitEndsOnTheFirstFrameAfterItsTime) {
    owner->StartCoroutine(owner->WaitThenMark(0.25f));
    Run(2);
    EXPECT_EQ(owner->steps, 1) << "0.2 s passed";
    Run(1);
    EXPECT_EQ(owner->steps, 2) << "0.3 s passed: the first frame past 0.25 s";
    EXPECT_EQ(owner->runningRoutines(), 0u);
}

TEST_F(RoutineTest, TimeScaleChangeTakesEffectOnTheNextFrame) {
    struct Changer : Component {
        void Update() override {
            seen.push_back(Time::deltaTime());
            // Set during the second frame, whose delta is already fixed at 0.1. The third frame is
            // the first to see 0.1 * 0.5 = 0.05.
            if (seen.size() == 2) Time::SetTimeScale(0.5f);
        }
        std::vector<float> seen;
    };
    auto* c = GameObject::Create("C")->AddComponent<Changer>();
    Run(4, 0.1f);
    ASSERT_EQ(c->seen.size(), 4u);
    EXPECT_FLOAT_EQ(c->seen[0], 0.1f);
    EXPECT_FLOAT_EQ(c->seen[1], 0.1f) << "the frame that changed it keeps the old scale";
    EXPECT_FLOAT_EQ(c->seen[2], 0.05f);
    EXPECT_FLOAT_EQ(Time::unscaledDeltaTime(), 0.1f);
}

TEST_F(RoutineTest, ThreeSecondWaitAtScaleZeroAndAtATenth) {
    struct Case {
        float scale;
        int frames;       // of 1/60 s real time
        bool endsWithin;  // ended within those frames
    };
    // At scale 0.1, 29 real seconds give only 2.9 game seconds, while 30 seconds and one frame
    // pass 3. At scale 1, 181 frames do the same, the extra frame absorbing rounding. Scale 0 gets
    // ten real minutes and must still be waiting.
    for (auto [scale, frames, ends] : {Case{0.0f, 60 * 600, false}, Case{0.1f, 60 * 29, false},
                                       Case{0.1f, 60 * 30 + 1, true}, Case{1.0f, 181, true}}) {
        // Each case needs a new Host with steps at 0. endedAtReal is compared as an absolute time,
        // so the real clock must also start over with the new world.
        SetUp();
        Time::SetTimeScale(scale);
        owner->StartCoroutine(owner->WaitThenMark(3));
        for (int i = 0; i < frames; ++i) Engine::Step(1.0f / 60);
        EXPECT_EQ(owner->steps == 2, ends) << "scale " << scale << " frames " << frames;
        if (ends) {
            // Lasts 3 / scale seconds of real time, give or take one frame.
            EXPECT_NEAR(owner->endedAtReal, 3.0 / scale, 1.5 / 60) << "scale " << scale;
        }
    }
}

TEST_F(RoutineTest, StoppingRoutinesLeavesDelayedCalls) {
    owner->StartCoroutine(owner->Forever());
    owner->StartCoroutine(owner->Forever());
    owner->Invoke(&Host::Call, 0.5f, "Call");
    EXPECT_TRUE(owner->IsInvoking("Call"));
    EXPECT_EQ(owner->steps, 2);
    owner->StopAllCoroutines();
    EXPECT_EQ(owner->runningRoutines(), 0u);
    // Two seconds, enough for the 0.5 s call and for a surviving routine to resume after its 1 s
    // wait.
    Run(20);
    EXPECT_EQ(owner->steps, 2) << "stopped routines never resume";
    EXPECT_EQ(owner->calls, 1) << "the delayed call still ran";
    EXPECT_FALSE(owner->IsInvoking("Call"));
}

TEST_F(RoutineTest, CancelInvokeAndDestroyEndDelayedCalls) {
    owner->Invoke(&Host::Call, 0.5f, "Call");
    owner->CancelInvoke("Call");
    Run(10);
    EXPECT_EQ(owner->calls, 0);

    owner->Invoke(&Host::Call, 0.5f, "Call");
    owner->StartCoroutine(owner->Forever());
    // owner dangles once the object is gone, so the checks below ask the engine instead of reading
    // the Host's counters.
    Destroy(&owner->gameObject());
    Run(10);
    EXPECT_EQ(Engine::ObjectCount(), 0u);
    EXPECT_EQ(Engine::PendingRoutineWaits(), 0u) << "the destroyed routine's wait was dropped";
}

TEST_F(RoutineTest, DelayedCallsHoldWhileTimeIsFrozen) {
    owner->Invoke(&Host::Call, 0.5f);
    Time::SetTimeScale(0);
    Run(100);
    EXPECT_EQ(owner->calls, 0);
    Time::SetTimeScale(1);
    // The full 0.5 s is still to run after the freeze, and six frames give 0.6 s.
    Run(6);
    EXPECT_EQ(owner->calls, 1);
}

TEST_F(RoutineTest, HidingTheObjectEndsItsRoutines) {
    owner->StartCoroutine(owner->Forever());
    owner->gameObject().SetActive(false);
    EXPECT_EQ(owner->runningRoutines(), 0u);
    owner->gameObject().SetActive(true);
    // Three seconds would add further steps if showing the object again revived the routine.
    Run(30);
    EXPECT_EQ(owner->steps, 1);

    // Starting one on a hidden object logs and does nothing more.
    owner->gameObject().SetActive(false);
    owner->StartCoroutine(owner->Forever());
    EXPECT_EQ(owner->runningRoutines(), 0u);
    EXPECT_TRUE(Log::Contains("routine not started"));
}

TEST_F(RoutineTest, NextFrameAndWaitUntilAndRealtime) {
    struct Waiter : Component {
        bool flag = false;
        std::vector<std::string> marks;
        Routine Go() {
            co_await NextFrame();
            marks.push_back("frame " + std::to_string(Time::frameCount()));
            // The condition is checked as frames pass, so a flag set between frames is noticed on
            // the next one. The lambda reads the component through this, which must outlive the
            // wait.
            co_await WaitUntil([this] { return flag; });
            marks.push_back("until " + std::to_string(Time::frameCount()));
            co_await WaitForSecondsRealtime(0.3f);
            marks.push_back("real " + std::to_string(Time::frameCount()));
        }
    };
    auto* w = GameObject::Create("W")->AddComponent<Waiter>();
    Engine::FlushAwake();
    w->StartCoroutine(w->Go());
    Run(1);
    EXPECT_EQ(w->marks, (std::vector<std::string>{"frame 1"}));
    Run(3);
    w->flag = true;
    Time::SetTimeScale(0);  // a real-time wait ignores the scale
    Run(1);
    // The real-time wait begins in frame 5, and three frames of 0.1 s bring it to its end in frame
    // 8.
    Run(3);
    EXPECT_EQ(w->marks, (std::vector<std::string>{"frame 1", "until 5", "real 8"}));
}

TEST_F(RoutineTest, ARoutineMayStopItselfAndItsSiblings) {
    struct Self : Component {
        int after = 0;
        Routine Go() {
            co_await NextFrame();
            // Called from inside a routine it is stopping, so the running body must survive until
            // its next wait.
            StopAllCoroutines();
            ++after;  // runs on to the next wait, then ends
            co_await NextFrame();
            ++after;
        }
    };
    auto* s = GameObject::Create("S")->AddComponent<Self>();
    Engine::FlushAwake();
    s->StartCoroutine(s->Go());
    s->StartCoroutine(s->Go());
    Run(5);
    EXPECT_EQ(s->after, 1) << "the first stopped both; the second never resumed";
    EXPECT_EQ(s->runningRoutines(), 0u);
}

// Calling the routine function already runs the body to its first wait, hence one step without
// StartCoroutine. Dropping the Routine at the closing brace must also drop its pending wait.
TEST_F(RoutineTest, AnUnstartedRoutineDoesNotLinger) {
    { Routine r = owner->WaitThenMark(1); }
    Run(20);
    EXPECT_EQ(owner->steps, 1);
    EXPECT_EQ(Engine::PendingRoutineWaits(), 0u);
}

TEST_F(RoutineTest, RandomIsSeededAndInRange) {
    Random::InitState(7);
    std::vector<int> a;
    for (int i = 0; i < 50; ++i) a.push_back(Random::Range(0, 3));
    Random::InitState(7);
    for (int i = 0; i < 50; ++i) EXPECT_EQ(Random::Range(0, 3), a[i]) << i;
    for (int v : a) EXPECT_TRUE(v >= 0 && v < 3) << v;
    // The upper bound of an integer range is excluded, so equal or reversed bounds leave nothing
    // to pick and the first argument comes back. The float form may return either bound.
    EXPECT_EQ(Random::Range(5, 5), 5);
    EXPECT_EQ(Random::Range(5, 2), 5);
    for (int i = 0; i < 1000; ++i) {
        float f = Random::Range(2.0f, 5.0f);
        EXPECT_TRUE(f >= 2.0f && f <= 5.0f) << f;
    }
    EXPECT_EQ(Random::Range(1.5f, 1.5f), 1.5f);
}

}  // namespace

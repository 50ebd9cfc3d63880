// The title sequence: its timetable in real time around the slow-down, the clock given back at
// exactly 1, and the tweens it starts.
#include "presentation/logo_aniamtion.h"

#include <gtest/gtest.h>

#include <cmath>

#include "opening_fixture.h"

namespace opening_test {
namespace {

using engine::Time;

// The tests share one running sequence, built with its pieces and clips in SetUp and already at 0
// s when a test body begins. Times given to RunTo are counted in frames from there, so a test
// calls SetUp again to go back to 0 s.
class LogoAniamtionTest : public OpeningTest {
public:
    void SetUp() override {
        OpeningTest::SetUp();
        group = GameObject::Create("gameLogo");
        group->AddComponent<engine::AudioSource>();
        sequence = group->AddComponent<LogoAniamtion>();
        // Pieces are children of the group, so Shown needs the group active as well as the piece.
        // The scales are the tweens' starting points: the title shrinks from 3 to 1, the guns and
        // the extra grow from 0 to 1.
        auto piece = [&](const char* name, bool shown, engine::Vec3 scale) {
            GameObject* g = GameObject::Create(name, group);
            g->transform().localScale = scale;
            g->SetActive(shown);
            return g;
        };
        sequence->title = title = piece("title", true, {3, 3, 1});
        sequence->guns = guns = piece("guns", true, {0, 0, 1});
        sequence->year = year = piece("year", false, {1, 1, 1});
        sequence->extra = extra = piece("extra", true, {0, 0, 1});
        sequence->star = star = piece("star", false, {1, 1, 1});
        sequence->FireSprinkle = fire[0] = piece("FireSprinkle", false, {1, 1, 1});
        sequence->FireSprinkle1 = fire[1] = piece("FireSprinkle1", false, {1, 1, 1});
        sequence->FireSprinkle2 = fire[2] = piece("FireSprinkle2", false, {1, 1, 1});
        sequence->Loadpanel = panel = piece("Loadpanel", false, {1, 1, 1});
        sequence->title_Sound = engine::MakeClip("title_Sound");
        sequence->guns_Sound = engine::MakeClip("guns_Sound");
        sequence->year_Sound = engine::MakeClip("year_Sound");
        sequence->star_Sound = engine::MakeClip("star_Sound");
        group->SetActive(false);
        Engine::FlushAwake();
        // The touch: the group shows now, and the sequence starts on the next frame.
        group->SetActive(true);
        // The record is emptied before the step, not after it: title_Sound plays during that step
        // and is expected at frame 0.
        engine::Audio::Clear();
        Engine::Step(kFrame);
        start = Time::frameCount();  // the frame the sequence started on is its 0 s
        realStart = Time::realtimeSinceStartup();
    }
    double Real() const { return Time::realtimeSinceStartup() - realStart; }

    GameObject* group = nullptr;
    LogoAniamtion* sequence = nullptr;
    GameObject *title, *guns, *year, *extra, *star, *fire[3], *panel;
    double realStart = 0;
};

TEST_F(LogoAniamtionTest, ShowsAndSoundsInRealTime) {
    struct Case {
        const char* name;
        double at;  // real seconds from the start of the sequence
        // A pointer to member, since SetUp builds new objects for each case: it is resolved
        // through this after the rebuild, where a plain pointer would still name the old world's
        // object.
        GameObject* LogoAniamtionTest::*object;
    };
    using T = LogoAniamtionTest;
    const Case shows[] = {
        {"year", 6.2, &T::year}, {"star", 7.4, &T::star}, {"load panel", 9.9, &T::panel}};
    for (const Case& c : shows) {
        SetUp();
        // The moment is pinned to one frame: the year, for example, is hidden on frame 619 and
        // shown on frame 620.
        RunTo(c.at - kFrame);
        EXPECT_FALSE(Shown(this->*c.object)) << c.name << " before " << c.at;
        RunTo(c.at);
        EXPECT_TRUE(Shown(this->*c.object)) << c.name << " at " << c.at;
    }
    SetUp();
    RunTo(4.4 - kFrame);
    for (GameObject* f : fire) EXPECT_FALSE(Shown(f)) << f->name;
    RunTo(4.4);
    for (GameObject* f : fire) EXPECT_TRUE(Shown(f)) << f->name;

    SetUp();
    RunTo(12);
    using Play = std::pair<std::string, std::int64_t>;
    // The whole list is compared, so an extra or repeated sound fails too. The year's sound comes
    // 0.2 s after the year itself, on frame 640 against 620.
    EXPECT_EQ(Played("gameLogo"), (std::vector<Play>{{"title_Sound", 0},
                                                     {"guns_Sound", FrameAt(4.1)},
                                                     {"year_Sound", FrameAt(6.4)},
                                                     {"star_Sound", FrameAt(7.4)}}));
}

TEST_F(LogoAniamtionTest, TheClockSlowsForTwoRealSecondsAndComesBackAtExactlyOne) {
    struct Case {
        double at;
        float scale;
    };
    // One run serves all the cases, so they must stay in rising order: RunTo does nothing for a
    // moment already past. The slow-down covers frames 120 to 319, which is 200 frames or 2 s.
    for (const Case c :
         {Case{1.19, 1}, Case{1.2, LogoAniamtion::kSlowTimeScale},
          Case{2.0, LogoAniamtion::kSlowTimeScale}, Case{3.19, LogoAniamtion::kSlowTimeScale},
          Case{3.2, 1}, Case{5, 1}, Case{9.9, 1}, Case{30, 1}}) {
        RunTo(c.at);
        EXPECT_EQ(Time::timeScale(), c.scale) << "at " << c.at << " s";
    }
    EXPECT_NEAR(Real(), 30, 1e-6);
}

// The title's scale-in runs 1.5 s of game time: the slow-down stretches it to 3.3 s real.
TEST_F(LogoAniamtionTest, TheSlowDownStretchesTheTitlesScaleIn) {
    RunTo(1.2);
    const float at12 = title->transform().localScale.x;
    EXPECT_GT(at12, 1.01f);
    // By now the tween has had 1.2 s at full speed and 2 s at a tenth, 1.2 + 0.2 = 1.4 s of game
    // time; the last 0.1 s at full speed ends it at 3.3 s.
    RunTo(3.2);
    EXPECT_GT(title->transform().localScale.x, 1.0001f) << "still scaling in at 3.2 s";
    EXPECT_LT(title->transform().localScale.x, at12);
    RunTo(3.3);
    EXPECT_EQ(title->transform().localScale.x, 1);
    EXPECT_EQ(title->transform().localScale.y, 1);
    EXPECT_EQ(title->transform().localScale.z, 1) << "z is kept";
}

TEST_F(LogoAniamtionTest, GunsShakeAndCaption) {
    RunTo(4.65);  // half way through the guns' exponential ease-in-out
    EXPECT_NEAR(guns->transform().localScale.x, 0.5f, 1e-3f);
    RunTo(4.9);
    EXPECT_EQ(guns->transform().localScale.x, 1);
    RunTo(4.8);
    // Brings the angle from 0..360 to a signed one, so that a tilt of 357 counts as -3 and its
    // size can be compared.
    const auto tilt = [&] {
        const float z = title->transform().localEulerAngles().z;
        return z > 180 ? z - 360 : z;
    };
    EXPECT_NEAR(tilt(), 0, 1e-4f) << "the shake waits 0.1 s";
    float most = 0;
    // Sampled frame by frame, because the peak of the shake may fall between two chosen moments.
    while (Now() < FrameAt(5.8)) {
        Engine::Step(kFrame);
        most = std::max(most, std::fabs(tilt()));
    }
    EXPECT_GT(most, 2.5f);
    EXPECT_LE(most, LogoAniamtion::kShakeDegrees + 1e-3f);
    RunTo(5.9);
    EXPECT_NEAR(tilt(), 0, 1e-3f) << "the shake is over";
    RunTo(7.3);
    EXPECT_EQ(extra->transform().localScale.x, 1);
}

// Leaving the title mid-way through the slow-down must not leave the game at a tenth of its
// speed: hiding or removing the group gives the clock back.
TEST_F(LogoAniamtionTest, StoppedDuringTheSlowDownTheClockRunsAtOne) {
    struct Case {
        const char* name;
        bool destroy;
    };
    for (const Case c : {Case{"hidden", false}, Case{"destroyed", true}}) {
        SetUp();
        RunTo(2);
        // Asserted first: if the clock had not been slowed at 2 s, the check for 1 below would
        // pass without testing anything.
        ASSERT_EQ(Time::timeScale(), LogoAniamtion::kSlowTimeScale) << c.name;
        if (c.destroy)
            engine::Destroy(group);
        else
            group->SetActive(false);
        Engine::Step(kFrame);
        EXPECT_EQ(Time::timeScale(), 1) << c.name;
        EXPECT_TRUE(engine::Log::Contains("LogoAniamtion: stopped during the slow-down")) << c.name;
    }
}

TEST_F(LogoAniamtionTest, MissingPiecesAreSkipped) {
    SetUp();
    // Remove two pieces before the sequence reaches them; the rest of it goes on.
    engine::Destroy(year);
    // Both go at 0 s, ahead of their moments at 6.2 s and 7.4 s. The load panel comes at 9.9 s, so
    // seeing it at 10 s shows that the sequence got past both gaps.
    engine::Destroy(star);
    RunTo(10);
    EXPECT_TRUE(engine::Log::Contains("LogoAniamtion: year is not set"));
    EXPECT_TRUE(engine::Log::Contains("LogoAniamtion: star is not set"));
    EXPECT_TRUE(Shown(panel));
}

}  // namespace
}  // namespace opening_test

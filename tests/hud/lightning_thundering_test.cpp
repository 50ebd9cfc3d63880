// The thunderstorm: its timetable of flashes, claps and rain on the scaled game clock, at normal
// speed, frozen and in slow motion, and with settings left empty.
#include "hud/lightning_thundering.h"

#include <sstream>

#include "hud_fixture.h"
#include "platform/engine/time.h"

namespace hud_test {
namespace {

using engine::GameObject;
using engine::Ref;

// Shown() lists names in this order, whatever order the storm reveals them in, so the expected
// strings in the tests must keep to it.
const std::vector<std::string> kObjects = {"Lightthunder1", "Lightthunder2", "Lightthunder3",
                                           "Lightthunder4", "Playerrain1",   "Playerrain2"};
// The order of the counts in Played(), and so in the expected strings; a clip missing from this
// list would play unnoticed.
const std::vector<std::string> kClips = {"Thundersound", "Thundersound1", "Thundersound2",
                                         "Thundersound3", "Raining"};

// Turns what the storm has done into two strings, objects shown and clips played, which a test
// compares at chosen moments. Build() has to run first, since the other members rely on the
// handles and the start time it records.
class StormTest : public HudTest {
protected:
    // A storm with every setting filled, minus the names in `leaveEmpty`.
    void Build(const std::vector<std::string>& leaveEmpty = {}, bool withSource = true) {
        auto empty = [&](const std::string& n) {
            return std::find(leaveEmpty.begin(), leaveEmpty.end(), n) != leaveEmpty.end();
        };
        // The six objects are made even if their setting is to stay empty, because Shown() looks
        // up each name. They start hidden, so one that is active later was shown by the storm.
        for (const std::string& name : kObjects) {
            auto* g = GameObject::Create(name);
            g->SetActive(false);
            objects[name] = g;
        }
        auto* host = GameObject::Create("Storm");
        if (withSource) host->AddComponent<engine::AudioSource>();
        storm = host->AddComponent<LightningThundering>();
        auto object = [&](const char* n) -> GameObject* {
            return empty(n) ? nullptr : objects[n].get();
        };
        auto clip = [&](const char* n) -> engine::ClipRef {
            return empty(n) ? nullptr : engine::MakeClip(n, 2);
        };
        // The settings go in before FlushAwake, so they are in place when the storm wakes. A name
        // in `leaveEmpty` arrives here as a null pointer.
        storm->Lightthunder1 = object("Lightthunder1");
        storm->Lightthunder2 = object("Lightthunder2");
        storm->Lightthunder3 = object("Lightthunder3");
        storm->Lightthunder4 = object("Lightthunder4");
        storm->Playerrain1 = object("Playerrain1");
        storm->Playerrain2 = object("Playerrain2");
        storm->Thundersound = clip("Thundersound");
        storm->Thundersound1 = clip("Thundersound1");
        storm->Thundersound2 = clip("Thundersound2");
        storm->Thundersound3 = clip("Thundersound3");
        storm->Raining = clip("Raining");
        engine::Engine::FlushAwake();
        // Real time, because RunUntil compares real time, and taken before the first step.
        startedAt = engine::Time::realtimeSinceStartup();
    }

    // Names are joined by single spaces, with an empty string when nothing is shown.
    std::string Shown() {
        std::string out;
        for (const std::string& name : kObjects)
            if (objects[name]->activeSelf()) out += (out.empty() ? "" : " ") + name;
        return out;
    }
    // Gives text such as "Thundersound=2 Raining=2". A clip that has not played is left out
    // instead of being listed as 0, so silence gives an empty string.
    static std::string Played() {
        std::ostringstream out;
        for (const std::string& clip : kClips)
            if (int n = engine::Audio::CountPlayed(clip); n > 0)
                out << (out.tellp() > 0 ? " " : "") << clip << "=" << n;
        return out.str();
    }

    double startedAt = 0;
    Ref<LightningThundering> storm;
    std::map<std::string, Ref<GameObject>> objects;
};

struct Row {
    double at;  // seconds of game time after the start, between two steps
    const char* shown;
    const char* played;
};

// Rows 0.1 s either side of a moment pin it down: nothing at 2.9 and a strike at 3.1 put the first
// strike at 3 s. At normal speed that margin is six frames, enough to absorb rounding to whole
// steps. At 19 s the four thunder clips play again together, at 23 s the lightning objects go
// while the rain objects stay, and the row at 120 s shows that nothing starts over.
const std::vector<Row> kStorm = {
    {2.9, "", ""},
    {3.1, "Lightthunder1", "Thundersound=1"},
    {7.9, "Lightthunder1", "Thundersound=1"},
    {8.1, "Lightthunder1 Lightthunder2", "Thundersound=1 Thundersound1=1"},
    {11.1, "Lightthunder1 Lightthunder2 Playerrain1 Playerrain2", "Thundersound=1 Thundersound1=1"},
    {14.1, "Lightthunder1 Lightthunder2 Lightthunder3 Playerrain1 Playerrain2",
     "Thundersound=1 Thundersound1=1 Thundersound2=1"},
    {17.1, "Lightthunder1 Lightthunder2 Lightthunder3 Lightthunder4 Playerrain1 Playerrain2",
     "Thundersound=1 Thundersound1=1 Thundersound2=1 Thundersound3=1"},
    {18.9, "Lightthunder1 Lightthunder2 Lightthunder3 Lightthunder4 Playerrain1 Playerrain2",
     "Thundersound=1 Thundersound1=1 Thundersound2=1 Thundersound3=1"},
    {19.1, "Lightthunder1 Lightthunder2 Lightthunder3 Lightthunder4 Playerrain1 Playerrain2",
     "Thundersound=2 Thundersound1=2 Thundersound2=2 Thundersound3=2"},
    {22.9, "Lightthunder1 Lightthunder2 Lightthunder3 Lightthunder4 Playerrain1 Playerrain2",
     "Thundersound=2 Thundersound1=2 Thundersound2=2 Thundersound3=2"},
    {23.1, "Playerrain1 Playerrain2",
     "Thundersound=2 Thundersound1=2 Thundersound2=2 Thundersound3=2 Raining=2"},
    {120, "Playerrain1 Playerrain2",
     "Thundersound=2 Thundersound1=2 Thundersound2=2 Thundersound3=2 Raining=2"},
};

TEST_F(StormTest, RunsOnceThroughItsTimetableOnTheScaledClock) {
    struct Speed {
        const char* name;
        float scale;
        double frozenFirst;  // real seconds at time scale 0 before the storm may go on
    };
    const std::vector<Speed> speeds = {
        {"normal speed", 1, 0},
        {"slow motion stretches it", 0.5f, 0},
        {"a pause holds it, then it goes on", 1, 40},
        {"frozen, then slow motion", 0.5f, 40},
    };
    for (const Speed& s : speeds) {
        // Replaces the world for each speed, so that clip counts from the previous run do not add
        // to this one; Build() then renews the handles.
        SetUp();
        Build();
        if (s.frozenFirst > 0) {
            engine::Time::SetTimeScale(0);
            // Forty frozen seconds are longer than the 23 s timetable, so a storm that counted
            // real time would be finished by now instead of not yet begun.
            RunUntil(startedAt + s.frozenFirst);
            EXPECT_EQ(Shown(), "") << s.name << ": frozen";
            EXPECT_EQ(Played(), "") << s.name << ": frozen";
        }
        engine::Time::SetTimeScale(s.scale);
        for (const Row& row : kStorm) {
            // Game seconds are divided by the scale to get real ones: after 40 s frozen and at
            // scale 0.5, the row at 8.1 is checked at 40 + 16.2 = 56.2 s.
            RunUntil(startedAt + s.frozenFirst + row.at / s.scale);
            EXPECT_EQ(Shown(), row.shown) << s.name << " at " << row.at << " s";
            EXPECT_EQ(Played(), row.played) << s.name << " at " << row.at << " s";
        }
        EXPECT_EQ(storm->runningRoutines(), 0u) << s.name << ": nothing repeats";
    }
}

TEST_F(StormTest, TheRainIsHeardTwiceAMomentApartAndEverythingOnTheStormsSource) {
    Build();
    RunUntil(startedAt + 24);
    std::vector<std::int64_t> rainFrames;
    for (const auto& p : engine::Audio::Played()) {
        EXPECT_TRUE(p.oneShot) << p.clip;
        EXPECT_EQ(p.object, "Storm") << p.clip;
        if (p.clip == "Raining") rainFrames.push_back(p.frame);
    }
    ASSERT_EQ(rainFrames.size(), 2u);
    // A delay of 0.01 s is shorter than a frame of about 0.0167 s. The strict comparison rules out
    // both plays on one frame, and the limit of 2 leaves one spare frame for rounding.
    EXPECT_GT(rainFrames[1], rainFrames[0]) << "the second rain comes after the first";
    EXPECT_LE(rainFrames[1] - rainFrames[0], 2) << "0.01 s later: on the next frame or so";
}

TEST_F(StormTest, EmptySettingsAreSkippedAndTheStormGoesOn) {
    // One gap of each kind: a lightning object, a thunder clip, a rain object and the rain clip.
    // The later entries of the timetable must still happen after a gap.
    Build({"Lightthunder3", "Thundersound2", "Playerrain2", "Raining"});
    RunUntil(startedAt + 22.9);
    EXPECT_EQ(Shown(), "Lightthunder1 Lightthunder2 Lightthunder4 Playerrain1");
    EXPECT_EQ(Played(), "Thundersound=2 Thundersound1=2 Thundersound3=2");
    RunUntil(startedAt + 23.1);
    EXPECT_EQ(Shown(), "Playerrain1");
    EXPECT_EQ(storm->runningRoutines(), 0u);
}

TEST_F(StormTest, WithoutAnAudioSourceTheLightningStillFlashes) {
    Build({}, false);
    Frames(1);
    EXPECT_TRUE(engine::Log::Contains("storm: no audio source"));
    RunUntil(startedAt + 17.1);
    EXPECT_EQ(Shown(),
              "Lightthunder1 Lightthunder2 Lightthunder3 Lightthunder4 Playerrain1 Playerrain2");
    EXPECT_EQ(Played(), "");
}

TEST_F(StormTest, EachStrikeFlashesTheSceneLookAndTheRainComesOnAndStays) {
    Build();
    auto* look = GameObject::Create("Look")->AddComponent<engine::SceneLook>();
    // Assigned after Build() has woken the storm, so the storm has to pick the look up while it
    // runs.
    storm->look = look;
    struct Moment {
        double at;
        const char* what;
        bool flashing;
        float rainAtLeast, rainAtMost;
    };
    // A flash is looked for 0.05 s, or three frames, after a strike and must be back at exactly 0
    // about two seconds later. The rain begins at 11 s, is partway up at 11.5 and has to be full
    // by 14.05.
    const std::vector<Moment> moments = {
        {2.9, "before the first strike", false, 0, 0},
        {3.05, "just after the first strike", true, 0, 0},
        {5.0, "between strikes", false, 0, 0},
        {8.05, "the second strike", true, 0, 0},
        {11.5, "the rain starts coming on", false, 0.1f, 0.4f},
        {14.05, "the third strike, rain full", true, 1, 1},
        {19.05, "every flash at once", true, 1, 1},
        {21.0, "the lightning objects stay shown, the flash is over", false, 1, 1},
        {120, "long after", false, 1, 1},
    };
    for (const Moment& m : moments) {
        RunUntil(startedAt + m.at);
        if (m.flashing)
            EXPECT_GT(look->flash, 0.5f) << m.what;
        else
            EXPECT_EQ(look->flash, 0) << m.what;
        EXPECT_GE(look->rain, m.rainAtLeast) << m.what;
        EXPECT_LE(look->rain, m.rainAtMost) << m.what;
    }
}

TEST_F(StormTest, TheRainStopsWhenItsObjectsAreHiddenAndNoLookIsNoFault) {
    Build();
    auto* look = GameObject::Create("Look")->AddComponent<engine::SceneLook>();
    storm->look = look;
    // By 16 s the rain is full, and the strike at 17 s is still to come.
    RunUntil(startedAt + 16);
    ASSERT_EQ(look->rain, 1);
    objects["Playerrain1"]->SetActive(false);
    objects["Playerrain2"]->SetActive(false);
    // kRainFade covers a whole fade, so half of it leaves the level near 0.5. The full length
    // waited below runs well past the end, where the level must rest at 0.
    Seconds(LightningThundering::kRainFade / 2);
    EXPECT_GT(look->rain, 0.3f) << "fading out";
    EXPECT_LT(look->rain, 0.7f) << "fading out";
    Seconds(LightningThundering::kRainFade);
    EXPECT_EQ(look->rain, 0);

    // Destroys the look but not the storm, then runs past the end of the timetable. The Ref must
    // test as false instead of leading to a destroyed object.
    engine::Destroy(&look->gameObject());
    RunUntil(startedAt + 40);
    EXPECT_FALSE(storm->look) << "the storm goes on without a look";
}

}  // namespace
}  // namespace hud_test

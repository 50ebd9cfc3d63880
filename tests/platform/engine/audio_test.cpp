/*
 * Plays clips through an AudioSource and checks the records, log lines and playing state that
 * result. The fixture builds a source at "Rifle/Muzzle" in a fresh world, and most tests call it
 * and then read Audio and Log. A play that goes through leaves a record of its clip, object,
 * volume and source, while a refused one leaves only a log line. How long a source counts as
 * playing follows the stepped real time, clip length and pitch, not the game's time scale.
 */
#include "platform/engine/audio.h"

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

// Not exact in binary, so the timing checks stand 0.1 s to either side of a clip's end rather than
// on it.
constexpr float kFrame = 1.0f / 60;

class AudioTest : public ::testing::Test {
protected:
    // Replaced by a second SetUp call in the table test that needs a new world for each case.
    std::optional<engine::World> world_;

    void SetUp() override {
        world_.emplace();
        Log::SetEcho(false);
        // The parent exists so that records and log lines have to give the full path and not just
        // the object's own name.
        auto* rifle = GameObject::Create("Rifle");
        source = GameObject::Create("Muzzle", rifle)->AddComponent<AudioSource>();
        Engine::FlushAwake();
    }

    static void StepSeconds(float seconds) {
        // Rounded because 1/60 is inexact: 0.9 s must give 54 steps even if the quotient comes out
        // slightly below.
        for (int i = 0, n = static_cast<int>(std::lround(seconds / kFrame)); i < n; ++i)
            Engine::Step(kFrame);
    }

    AudioSource* source = nullptr;
};

TEST_F(AudioTest, PlayRecordsClipObjectVolumeAndFrame) {
    struct Case {
        const char* name;
        float volume;
        bool mute;
        float recorded;
    };
    // Volumes are clamped to 0..1 and NaN becomes 0. Muting leaves the recorded volume at 0.8 and
    // shows only in the record's own flag.
    const std::vector<Case> cases = {
        {"half", 0.5f, false, 0.5f},      {"too loud", 3, false, 1},   {"negative", -1, false, 0},
        {"NaN", std::nanf(""), false, 0}, {"muted", 0.8f, true, 0.8f},
    };
    source->clip = MakeClip("shot", 0.4f);
    // Two frames first, so that the frame number expected in the record is 2 and cannot be
    // mistaken for an unset 0.
    Engine::Step(kFrame);
    Engine::Step(kFrame);
    for (const auto& c : cases) {
        // Records and log lines pile up otherwise; without this the count of one, and the log
        // check, could be met by an earlier case.
        Audio::Clear();
        Log::Clear();
        source->volume = c.volume;
        source->mute = c.mute;
        source->Play();
        ASSERT_EQ(Audio::Played().size(), 1u) << c.name;
        const PlayRecord& r = Audio::Played()[0];
        EXPECT_EQ(r.clip, "shot") << c.name;
        EXPECT_EQ(r.object, "Rifle/Muzzle") << c.name;
        EXPECT_FLOAT_EQ(r.volume, c.recorded) << c.name;
        EXPECT_EQ(r.muted, c.mute) << c.name;
        EXPECT_FALSE(r.oneShot) << c.name;
        EXPECT_EQ(r.frame, 2) << c.name;
        EXPECT_TRUE(Log::Contains("play sound: shot on Rifle/Muzzle")) << c.name;
        EXPECT_TRUE(source->isPlaying()) << c.name;  // a muted source plays all the same
    }
}

TEST_F(AudioTest, OneShotLeavesTheMainClipAlone) {
    source->clip = MakeClip("wind", 10);
    source->loop = true;
    source->volume = 0.5f;
    source->Play();
    auto shot = MakeClip("shot");
    source->PlayOneShot(shot, 0.5f);
    source->PlayOneShot(shot, 4);  // the scale cannot push past full volume

    ASSERT_EQ(Audio::Played().size(), 3u);
    EXPECT_TRUE(Audio::Played()[1].oneShot);
    // Source volume times scale: 0.5 * 0.5 = 0.25. The scale itself is clamped to 1 before that,
    // so a scale of 4 gives 0.5, where clamping only the product would give 1.
    EXPECT_FLOAT_EQ(Audio::Played()[1].volume, 0.25f);
    EXPECT_FLOAT_EQ(Audio::Played()[2].volume, 0.5f);
    EXPECT_EQ(source->clip->name, "wind");
    EXPECT_EQ(Audio::CountPlayed("shot"), 2);
    EXPECT_EQ(Audio::CountPlayed("wind"), 1);
    EXPECT_EQ(Audio::CountPlayed("reload"), 0);
}

TEST_F(AudioTest, NoClipIsAnErrorNamingTheObject) {
    source->Play();
    source->PlayOneShot(nullptr);
    EXPECT_TRUE(Audio::Played().empty());
    EXPECT_FALSE(source->isPlaying());
    int errors = 0;
    // Counts the lines rather than looking for one, since Play and PlayOneShot must each report
    // the missing clip.
    for (const auto& line : Log::Lines())
        if (line.stream == LogStream::Error &&
            line.text.find("no clip on Rifle/Muzzle") != std::string::npos)
            ++errors;
    EXPECT_EQ(errors, 2);
}

TEST_F(AudioTest, HiddenOrDisabledSourceStaysSilent) {
    source->clip = MakeClip("call");
    source->gameObject().parent()->SetActive(false);
    source->Play();
    // Shown again, so that the disabled component is the only thing left to silence the one-shot.
    source->gameObject().parent()->SetActive(true);
    source->enabled = false;
    source->PlayOneShot(source->clip);
    EXPECT_TRUE(Audio::Played().empty());
    EXPECT_TRUE(Log::Contains("Rifle/Muzzle is hidden or disabled"));
}

TEST_F(AudioTest, PlayingEndsAfterTheClipLengthInRealTime) {
    struct Case {
        const char* name;
        float pitch;
        float timeScale;
        bool loop;
        // For double pitch the 1 s clip lasts 0.5 s, hence checks at 0.4 and 0.6.
        float stillAt, doneAt;  // seconds after Play; doneAt < 0: never ends
    };
    const std::vector<Case> cases = {
        {"normal", 1, 1, false, 0.9f, 1.1f},
        {"game paused: sound goes on", 1, 0, false, 0.9f, 1.1f},
        {"slow motion does not stretch", 1, 0.25f, false, 0.9f, 1.1f},
        {"double pitch", 2, 1, false, 0.4f, 0.6f},
        {"looping", 1, 1, true, 5, -1},
    };
    for (const auto& c : cases) {
        SetUp();  // each case in a world of its own
        source = GameObject::Create("Deer")->AddComponent<AudioSource>();
        source->clip = MakeClip("bleat", 1);
        source->pitch = c.pitch;
        source->loop = c.loop;
        Time::SetTimeScale(c.timeScale);
        // Runs the new source's creation step before it is played.
        Engine::Step(kFrame);
        source->Play();
        StepSeconds(c.stillAt);
        EXPECT_TRUE(source->isPlaying()) << c.name;
        if (c.doneAt >= 0) {
            // Only the rest is stepped, as the first wait already counts: 0.9 + 0.2 = 1.1 s.
            StepSeconds(c.doneAt - c.stillAt);
            EXPECT_FALSE(source->isPlaying()) << c.name;
        }
    }
}

TEST_F(AudioTest, PauseHoldsAndStopEnds) {
    source->clip = MakeClip("engine", 1);
    source->Play();
    StepSeconds(0.5f);
    source->Pause();
    EXPECT_FALSE(source->isPlaying());
    // Far longer than the clip. If paused time counted, the source would be finished when it is
    // resumed.
    StepSeconds(5);
    source->UnPause();
    EXPECT_TRUE(source->isPlaying());
    // Played time is now 0.5 + 0.4 = 0.9 s of a 1 s clip; the 0.2 s after it passes the end.
    StepSeconds(0.4f);
    EXPECT_TRUE(source->isPlaying());
    StepSeconds(0.2f);
    EXPECT_FALSE(source->isPlaying());

    source->Play();
    source->Stop();
    EXPECT_FALSE(source->isPlaying());
    source->UnPause();  // nothing to go on with
    EXPECT_FALSE(source->isPlaying());
}

TEST_F(AudioTest, HidingStopsTheSource) {
    source->clip = MakeClip("rain", 60);
    source->Play();
    source->gameObject().SetActive(false);
    // Hiding acts as a stop and not as a pause, so showing the object again does not resume the
    // clip.
    source->gameObject().SetActive(true);
    EXPECT_FALSE(source->isPlaying());
}

TEST_F(AudioTest, PlayOnAwakeOnlyWhenEnabled) {
    auto clip = MakeClip("ambience", 30);
    auto* on = GameObject::Create("Forest")->AddComponent<AudioSource>();
    on->clip = clip;
    on->playOnAwake = true;
    auto* off = GameObject::Create("Lake")->AddComponent<AudioSource>();
    off->clip = clip;
    off->playOnAwake = true;
    off->enabled = false;
    auto* later = GameObject::Create("Cave");
    // Hidden before the component is added, so the flush below passes it over.
    later->SetActive(false);
    auto* dormant = later->AddComponent<AudioSource>();
    dormant->clip = clip;
    dormant->playOnAwake = true;
    Engine::FlushAwake();

    ASSERT_EQ(Audio::Played().size(), 1u);
    EXPECT_EQ(Audio::Played()[0].object, "Forest");
    // The play happens inside this call; no frame is stepped before the second record is expected.
    later->SetActive(true);  // its creation step runs when first shown
    ASSERT_EQ(Audio::Played().size(), 2u);
    EXPECT_EQ(Audio::Played()[1].object, "Cave");
}

TEST_F(AudioTest, OutputSinkSeesEveryPlay) {
    std::vector<std::string> heard;
    Audio::SetOutput([&](const PlayRecord& r) { heard.push_back(r.clip + "@" + r.object); });
    source->clip = MakeClip("reload");
    source->Play();
    source->PlayOneShot(MakeClip("click"));
    EXPECT_EQ(heard, (std::vector<std::string>{"reload@Rifle/Muzzle", "click@Rifle/Muzzle"}));
    // Detaches the callback, which refers to the local `heard`. Plays are still recorded without
    // it, as the last count shows.
    Audio::SetOutput(nullptr);
    source->Play();
    EXPECT_EQ(heard.size(), 2u);
    EXPECT_EQ(Audio::Played().size(), 3u);
}

TEST_F(AudioTest, RecordsNameTheirSourceLoopAndPitchAndSayWhenItIsPaused) {
    source->clip = MakeClip("rain", 30);
    source->loop = true;
    source->pitch = 1.5f;
    source->Play();
    source->PlayOneShot(MakeClip("click"));
    ASSERT_EQ(Audio::Played().size(), 2u);
    const PlayRecord& play = Audio::Played()[0];
    EXPECT_EQ(play.source.get(), source);
    EXPECT_TRUE(play.loop);
    EXPECT_FLOAT_EQ(play.pitch, 1.5f);
    EXPECT_FALSE(Audio::Played()[1].loop) << "a one-shot never loops";
    EXPECT_EQ(Audio::Played()[1].source.get(), source);

    EXPECT_FALSE(source->isPaused());
    source->Pause();
    EXPECT_TRUE(source->isPaused());
    source->UnPause();
    EXPECT_FALSE(source->isPaused());
    source->Pause();
    // Stopping a paused source clears the paused state too, so there is nothing left to resume.
    source->Stop();
    EXPECT_FALSE(source->isPaused()) << "stopped is not paused";

    // A copy of its own, so that the check after the destroy reads this record and not the kept
    // list.
    PlayRecord kept = play;
    Destroy(&source->gameObject());
    // Destroy takes effect at the end of a frame, so the reference empties only after this step.
    Engine::Step(kFrame);
    EXPECT_EQ(kept.source.get(), nullptr) << "the record does not keep a destroyed source";
}

// A long session keeps only the latest plays, a ring as the log's, and counts them all.
TEST_F(AudioTest, ALongSessionKeepsOnlyTheLatestPlays) {
    const auto clip = MakeClip("step", 0.1f);
    const std::size_t kept = Audio::kDefaultKeptPlays;
    // Goes round the ring more than three times and ends part of the way through, so a wrong start
    // index would show.
    const std::size_t plays = 3 * kept + 7;
    // Only the last play has half volume, which lets back() prove that it is the newest.
    for (std::size_t i = 0; i < plays; ++i) source->PlayOneShot(clip, i == plays - 1 ? 0.5f : 1);
    EXPECT_EQ(Audio::Played().size(), kept);
    EXPECT_EQ(Audio::Count(), plays);
    EXPECT_FLOAT_EQ(Audio::Played().back().volume, 0.5f) << "the newest is kept";
    // Counting by name sees just the plays still kept, whereas Count() includes those already
    // dropped.
    EXPECT_EQ(Audio::CountPlayed("step"), static_cast<int>(kept));

    // Shrinking a full list must keep its newest entries. The next play then pushes out one more,
    // leaving one "step" before "last", oldest first.
    Audio::SetKeptPlays(2);
    source->PlayOneShot(MakeClip("last", 0.1f));
    ASSERT_EQ(Audio::Played().size(), 2u);
    EXPECT_EQ(Audio::Played()[0].clip, "step");
    EXPECT_EQ(Audio::Played()[1].clip, "last");
    Audio::SetKeptPlays(0);
    EXPECT_EQ(Audio::KeptPlays(), 1u) << "at least one play is kept";
    // Puts the default back, so that the limit of 1 is not left behind.
    Audio::SetKeptPlays(kept);
    Audio::Clear();
    EXPECT_EQ(Audio::Count(), 0u);
}

TEST_F(AudioTest, BadClipLengthBecomesZero) {
    auto clip = MakeClip("broken", -3);
    EXPECT_EQ(clip->length, 0);
    EXPECT_TRUE(Log::Contains("audio clip broken: bad length, using 0"));
    source->clip = clip;
    // A clip of no length is recorded as played, yet the source is already done before any frame
    // has run.
    source->Play();
    EXPECT_FALSE(source->isPlaying());
    EXPECT_EQ(Audio::CountPlayed("broken"), 1);
}

}  // namespace
}  // namespace engine

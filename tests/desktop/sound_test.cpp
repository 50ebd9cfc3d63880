// Sound: which sound each of the game's clip names gets, what the synthesiser makes, and the
// mixer output following its sources (SDL's dummy audio driver, so no sound card is needed).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <optional>

#include "desktop/audio_output.h"
#include "desktop/clip_synth.h"
#include "platform/engine/engine.h"
#include "platform/engine/world.h"

namespace {

using desktop::KindOfClip;
using desktop::SoundKind;

// The table feeds KindOfClip a name and a length together, since both count: "Menumusic" at 0.3 s
// is expected to be a Click, while "StarMusic" at 1.5 s is Music. Among the gunshots the rest of
// the name sets the weight, and a bare "gunshot" is light.
TEST(ClipSynthTest, TheGamesClipNamesGetTheirSounds) {
    struct Case {
        const char* name;
        float length;
        SoundKind kind;
    };
    const Case cases[] = {
        {"headshot", 1.2f, SoundKind::HeadShotRing},
        {"bodyshot", 0.9f, SoundKind::BodyThud},
        {"deer_hit_thud", 0.3f, SoundKind::BodyThud},
        {"gunshot", 1, SoundKind::GunshotLight},
        {"gunshot starting gun", 1.2f, SoundKind::GunshotLight},
        {"gunshot rifle", 1.2f, SoundKind::GunshotLight},
        {"gunshot dragnov", 1.2f, SoundKind::GunshotMedium},
        {"gunshot hawk", 1.2f, SoundKind::GunshotMedium},
        {"gunshot mk14", 1.2f, SoundKind::GunshotHeavy},
        {"gunshot mini gun", 1.2f, SoundKind::GunshotHeavy},
        {"sniper_shot", 1.5f, SoundKind::Shot},
        {"Stag_bark", 0.8f, SoundKind::DeerCall},
        {"Doe_escape", 2, SoundKind::EscapeCry},
        {"Stag_death", 1.5f, SoundKind::DeerDeath},
        {"thunder2", 3, SoundKind::Thunder},
        {"rain", 30, SoundKind::Rain},
        {"slash", 0.5f, SoundKind::CardFlip},
        {"card_flip", 0.4f, SoundKind::CardFlip},
        {"button_click", 0.1f, SoundKind::Click},
        {"StarMusic", 1.5f, SoundKind::Music},
        {"YouwinMusic", 2, SoundKind::Music},
        {"Menumusic", 0.3f, SoundKind::Click},
        {"gameoverpanel", 1, SoundKind::Blip},
        {"", 1, SoundKind::Blip},
    };
    // The kinds are compared as ints so that a failure prints their numbers.
    for (const Case& c : cases)
        EXPECT_EQ(static_cast<int>(KindOfClip(c.name, c.length)), static_cast<int>(c.kind))
            << c.name;
}

TEST(ClipSynthTest, TheBiggerGunsSoundLouderAndSharper) {
    // Loudness: the energy of the whole report; sharpness: how much of it lies in the first
    // 30 ms (the crack) and how fast the samples change there (its brightness).
    struct Figures {
        // These are plain sums, not averages, so they can be compared between kinds only because
        // measure() asks for the same 1.2 s each time.
        double energy = 0, early = 0, change = 0;
    };
    auto measure = [](SoundKind kind) {
        const auto samples = desktop::Synthesise(kind, 1.2f);
        Figures f;
        // The multiplication comes first because 30 / 1000 on its own is 0 in integer arithmetic.
        const std::size_t crack = desktop::kSynthRate * 30 / 1000;
        for (std::size_t i = 0; i < samples.size(); ++i) {
            // Dividing by a double keeps the fraction: a sample of 16384 becomes 0.5 and adds 0.25
            // to the energy.
            const double v = samples[i] / 32768.0;
            f.energy += v * v;
            if (i < crack) {
                f.early += v * v;
                // The first sample has no neighbour before it. The steps are summed without their
                // sign, so 0, 0.5, 0 gives 1.0 rather than cancelling out.
                if (i > 0) f.change += std::fabs(v - samples[i - 1] / 32768.0);
            }
        }
        return f;
    };
    const Figures light = measure(SoundKind::GunshotLight);
    const Figures medium = measure(SoundKind::GunshotMedium);
    const Figures heavy = measure(SoundKind::GunshotHeavy);
    // Energy and change must rise strictly from light through medium to heavy. The energy of the
    // crack is compared only between the two ends, which leaves the medium gun free there.
    EXPECT_LT(light.energy, medium.energy);
    EXPECT_LT(medium.energy, heavy.energy);
    EXPECT_LT(light.change, medium.change);
    EXPECT_LT(medium.change, heavy.change);
    EXPECT_LT(light.early, heavy.early);
}

TEST(ClipSynthTest, EverySoundIsAudibleFadedAndAsLongAsAsked) {
    // The list is kept by hand: a new SoundKind is checked here only once it is added.
    const SoundKind kinds[] = {
        SoundKind::Shot,         SoundKind::GunshotLight, SoundKind::GunshotMedium,
        SoundKind::GunshotHeavy, SoundKind::HeadShotRing, SoundKind::BodyThud,
        SoundKind::DeerCall,     SoundKind::EscapeCry,    SoundKind::DeerDeath,
        SoundKind::Thunder,      SoundKind::Rain,         SoundKind::Click,
        SoundKind::CardFlip,     SoundKind::Music,        SoundKind::Blip};
    for (SoundKind kind : kinds) {
        const auto samples = desktop::Synthesise(kind, 0.5f);
        const int k = static_cast<int>(kind);
        // This has to be an ASSERT, because front() and back() below are undefined on an empty
        // vector.
        ASSERT_EQ(samples.size(), static_cast<std::size_t>(desktop::kSynthRate / 2)) << k;
        int peak = 0;
        for (auto s : samples) peak = std::max(peak, std::abs(static_cast<int>(s)));
        EXPECT_GT(peak, 1500) << "kind " << k << " is silent";
        EXPECT_LT(std::abs(samples.front()), 200) << "kind " << k << " starts with a click";
        EXPECT_LT(std::abs(samples.back()), 200) << "kind " << k << " ends with a click";
        // A second call with the same arguments must match sample for sample, so anything random
        // in a sound has to start from the same state each time.
        EXPECT_EQ(samples, desktop::Synthesise(kind, 0.5f)) << "kind " << k << " is not repeatable";
    }
    struct Length {
        float asked, seconds;
    };
    // Lengths out of range are pulled to a limit: 0 and -3 give 0.05 s, and 100 gives 8 s. NAN
    // needs its own answer, 1 s, since every ordering comparison with it is false.
    for (Length l : {Length{0, 0.05f}, Length{-3, 0.05f}, Length{100, 8}, Length{NAN, 1}})
        EXPECT_EQ(desktop::Synthesise(SoundKind::Click, l.asked).size(),
                  static_cast<std::size_t>(l.seconds * desktop::kSynthRate))
            << l.asked;
}

class AudioOutputTest : public ::testing::Test {
protected:
    std::optional<engine::World> world_;

    void SetUp() override {
        world_.emplace();
        engine::Log::SetEcho(false);
        // The driver is chosen from the environment when the device opens, so this has to come
        // before the Open() call in each test.
        setenv("SDL_AUDIODRIVER", "dummy", 1);
    }
    void TearDown() override {
        // TearDown runs before the fixture's members are destroyed, so the output closes while the
        // World holding its sources still exists.
        output.Close();
        unsetenv("SDL_AUDIODRIVER");
    }
    engine::AudioSource* Source(const char* name, const char* clip, float length) {
        auto* s = engine::GameObject::Create(name)->AddComponent<engine::AudioSource>();
        s->clip = engine::MakeClip(clip, length);
        s->loop = true;  // keeps sounding however long the test takes
        return s;
    }
    desktop::AudioOutput output;
};

TEST_F(AudioOutputTest, ChannelsFollowTheirSources) {
    if (!output.Open()) GTEST_SKIP() << "SDL's dummy audio driver does not start here";
    engine::AudioSource* rain = Source("Rain", "rain", 30);
    engine::AudioSource* deer = Source("Deer", "Stag_bark", 0.8f);
    rain->Play();
    deer->Play();
    // The one-shot shares its source with the looping bark, so deer has two channels and the total
    // below is three.
    deer->PlayOneShot(engine::MakeClip("headshot", 1.2f), 0.5f);
    output.Update();
    // Finds a channel by its source's address and its one-shot flag. When none matches it returns
    // a record with volume -1 and not paused, which is what the "stopped" step expects.
    auto state = [&](const engine::AudioSource* s, bool oneShot) {
        for (const auto& c : output.Channels())
            if (c.source == s && c.oneShot == oneShot) return c;
        return desktop::AudioOutput::ChannelState{nullptr, -1, false, false, 0};
    };
    EXPECT_EQ(output.Channels().size(), 3u);
    EXPECT_EQ(state(rain, false).volume, MIX_MAX_VOLUME);
    EXPECT_EQ(state(deer, true).volume, MIX_MAX_VOLUME / 2);

    struct Step {
        const char* name;
        std::function<void()> act;
        int rainVolume;  // -1: no channel
        bool rainPaused;
    };
    // The steps build on one another, so their order matters. The volume of 0.25 set first gives
    // 0.25 * 128 = 32 and must survive muting, pausing and playing again.
    const Step steps[] = {
        {"quieter", [&] { rain->volume = 0.25f; }, 32, false},
        {"muted", [&] { rain->mute = true; }, 0, false},
        {"unmuted", [&] { rain->mute = false; }, 32, false},
        {"paused", [&] { rain->Pause(); }, 32, true},
        {"resumed", [&] { rain->UnPause(); }, 32, false},
        {"played again: one channel", [&] { rain->Play(); }, 32, false},
        {"stopped", [&] { rain->Stop(); }, -1, false},
    };
    for (const Step& s : steps) {
        s.act();
        output.Update();
        EXPECT_EQ(state(rain, false).volume, s.rainVolume) << s.name;
        EXPECT_EQ(state(rain, false).paused, s.rainPaused) << s.name;
    }
    // A destroyed source ends its own sound; its one-shot plays out.
    engine::Destroy(&deer->gameObject());
    engine::Engine::Step(0);
    output.Update();
    // The deer pointer is now used only as an address to compare; it must not be read through
    // after the destruction.
    EXPECT_EQ(state(deer, false).volume, -1);
    EXPECT_EQ(output.Channels().size(), 1u) << "the one-shot is left";
}

TEST_F(AudioOutputTest, PitchChangesHowLongTheSoundLasts) {
    if (!output.Open()) GTEST_SKIP() << "SDL's dummy audio driver does not start here";
    struct Case {
        float pitch;
        double share;  // of the sound's length at pitch 1; 0: nothing plays
    };
    // Set by the pitch 1 case, which therefore has to stay first in the list; the other cases are
    // measured against it.
    std::uint32_t normal = 0;
    for (Case c : {Case{1, 1}, Case{2, 0.5}, Case{0.5f, 2}, Case{-2, 0.5}, Case{0, 0}}) {
        engine::AudioSource* s = Source("Deer", "Stag_bark", 0.8f);
        s->pitch = c.pitch;
        s->Play();
        // Read straight after Play(), with no Update() between, so the channel has to show
        // already.
        const auto channels = output.Channels();
        if (c.share == 0) {
            EXPECT_TRUE(channels.empty()) << "pitch " << c.pitch;
        } else {
            ASSERT_EQ(channels.size(), 1u) << "pitch " << c.pitch;
            if (c.pitch == 1) normal = channels[0].bytes;
            // The length goes with one over the pitch's size, so 0.5 doubles the bytes and -2
            // halves them just as 2 does. The 1% margin leaves room for rounding.
            EXPECT_NEAR(channels[0].bytes, normal * c.share, normal * 0.01) << "pitch " << c.pitch;
        }
        // Ends this case's looping sound, or the next case would count two channels.
        s->Stop();
        output.Update();
    }
}

TEST_F(AudioOutputTest, WithoutAnAudioDeviceTheGameGoesOnSilent) {
    // Replaces the dummy driver that SetUp chose.
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    EXPECT_FALSE(output.Open());
    const auto& lines = engine::Log::Lines();
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const auto& l) {
                                return l.text.find("no audio device") != std::string::npos;
                            }),
              1);
    EXPECT_TRUE(engine::Log::Contains("the game goes on silent"));
    engine::AudioSource* rain = Source("Rain", "rain", 30);
    rain->Play();
    // Update() and Channels() must also work on an output that failed to open, as the game keeps
    // calling on it.
    output.Update();
    EXPECT_EQ(engine::Audio::CountPlayed("rain"), 1) << "the play is still recorded";
    EXPECT_TRUE(output.Channels().empty());
}

}  // namespace

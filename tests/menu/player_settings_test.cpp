// The player's settings in the progress store: their defaults, ranges and keys, a damaged value
// falling back to its default with one line, the audio mix they set, and the settings panel's
// handlers and figures.
#include "game/player_settings.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "hud/controls_card.h"
#include "menu/menu_fixture.h"
#include "menu/settings_panel.h"
#include "platform/engine/audio.h"

namespace {

using menu_test::MenuTest;
using progress::Prefs;

// The tests write through the settings functions, the raw store or the panel, then check what the
// other side sees. Whole numbers are held in hundredths within a range: a write is clamped to it,
// whereas a stored value outside it reads as the default. Flags are stored as the words "true" and
// "false". settings::CheckAll plays the part of a new start, reporting each damaged value and
// applying the stored volumes to the audio mix.
class PlayerSettingsTest : public MenuTest {
protected:
    // Counts matching lines instead of just finding one, since several tests need to know that a
    // message came exactly once.
    static int Lines(const std::string& part) {
        int n = 0;
        for (const auto& line : engine::Log::Lines())
            if (line.text.find(part) != std::string::npos) ++n;
        return n;
    }
};

TEST_F(PlayerSettingsTest, AFreshInstallReadsEveryDefault) {
    EXPECT_EQ(settings::Get(settings::kMouseSensitivity), 100);
    EXPECT_EQ(settings::Get(settings::kMasterVolume), 100);
    EXPECT_EQ(settings::Get(settings::kEffectsVolume), 100);
    EXPECT_FALSE(settings::Get(settings::kInvertY));
    EXPECT_FALSE(settings::Get(settings::kFullScreen));
    EXPECT_FALSE(settings::Get(settings::kQuickStart));
    // Music is stored the other way round, under "MusicOff", so an absent key means that it is on.
    EXPECT_TRUE(settings::MusicOn());
    settings::CheckAll();
    EXPECT_EQ(Lines("settings:"), 0) << "absent is not damaged";
    EXPECT_TRUE(Prefs::Store().Entries().empty()) << "reading writes nothing";
}

TEST_F(PlayerSettingsTest, WritesGoToTheirKeysAtOnceAndWholeNumbersStayInRange) {
    struct Case {
        const settings::IntSetting& setting;
        const char* key;
        int written, stored;
    };
    for (const Case& c : {Case{settings::kMouseSensitivity, "SettingsMouseSensitivity", 250, 250},
                          Case{settings::kMouseSensitivity, "SettingsMouseSensitivity", 5, 25},
                          Case{settings::kMouseSensitivity, "SettingsMouseSensitivity", 900, 400},
                          Case{settings::kMasterVolume, "SettingsMasterVolume", 40, 40},
                          Case{settings::kMasterVolume, "SettingsMasterVolume", -3, 0},
                          Case{settings::kEffectsVolume, "SettingsEffectsVolume", 101, 100}}) {
        settings::Set(c.setting, c.written);
        // The store is read directly to see that the clamped number itself was saved. Had 900 been
        // stored as written, Get would find it outside 25..400 and return the default 100 instead
        // of 400.
        EXPECT_EQ(Int(c.key), c.stored) << c.key << " " << c.written;
        EXPECT_EQ(settings::Get(c.setting), c.stored) << c.key << " " << c.written;
    }
    struct Flag {
        const settings::FlagSetting& setting;
        const char* key;
    };
    for (const Flag& f : {Flag{settings::kInvertY, "SettingsInvertY"},
                          Flag{settings::kFullScreen, "SettingsFullScreen"},
                          Flag{settings::kQuickStart, "SettingsQuickStart"}}) {
        settings::Set(f.setting, true);
        EXPECT_EQ(Str(f.key), "true") << f.key;
        EXPECT_TRUE(settings::Get(f.setting)) << f.key;
        settings::Set(f.setting, false);
        EXPECT_EQ(Str(f.key), "false") << f.key;
        EXPECT_FALSE(settings::Get(f.setting)) << f.key;
    }
    settings::SetMusicOn(false);
    EXPECT_EQ(Str("MusicOff"), "true");
    EXPECT_FALSE(settings::MusicOn());
    settings::SetMusicOn(true);
    EXPECT_EQ(Str("MusicOff"), "false");
}

TEST_F(PlayerSettingsTest, ADamagedValueReadsAsTheDefaultWithOneLine) {
    struct Case {
        const char* name;
        // Writes straight to the store, past the clamping in settings::Set, which could not leave
        // such values behind.
        std::function<void()> damage;
        std::function<bool()> readsDefault;
        std::string line;
    };
    // The values 401 and 24 lie one step outside either end of 25..400. Control characters in a
    // stored text are logged as escapes, so the line break after "loud" appears as \x0a.
    const std::vector<Case> cases = {
        {"above the range", [] { Prefs::SetInt("SettingsMouseSensitivity", 401); },
         [] { return settings::Get(settings::kMouseSensitivity) == 100; },
         "settings: \"SettingsMouseSensitivity\" holds 401, outside 25..400; using the default "
         "100"},
        {"below the range", [] { Prefs::SetInt("SettingsMouseSensitivity", 24); },
         [] { return settings::Get(settings::kMouseSensitivity) == 100; },
         "holds 24, outside 25..400"},
        {"the lowest integer", [] { Prefs::SetInt("SettingsEffectsVolume", INT32_MIN); },
         [] { return settings::Get(settings::kEffectsVolume) == 100; },
         "\"SettingsEffectsVolume\" holds -2147483648, outside 0..100"},
        {"a text for a number", [] { Prefs::SetString("SettingsMasterVolume", "loud\n"); },
         [] { return settings::Get(settings::kMasterVolume) == 100; },
         "settings: \"SettingsMasterVolume\" holds the text \"loud\\x0a\", not a whole number; "
         "using the default 100"},
        {"another word for a flag", [] { Prefs::SetString("SettingsInvertY", "True"); },
         [] { return !settings::Get(settings::kInvertY); },
         "settings: \"SettingsInvertY\" holds \"True\", neither \"true\" nor \"false\"; using the "
         "default false"},
        {"a number for a flag", [] { Prefs::SetInt("SettingsQuickStart", 1); },
         [] { return !settings::Get(settings::kQuickStart); },
         "\"SettingsQuickStart\" holds the number 1, not \"true\" or \"false\""},
        {"the music flag", [] { Prefs::SetString("MusicOff", "off"); },
         [] { return settings::MusicOn(); }, "\"MusicOff\" holds \"off\""},
    };
    for (const Case& c : cases) {
        // Each case needs a new store and log, or the counts below would include the lines of
        // earlier cases.
        SetUp();
        c.damage();
        settings::CheckAll();
        EXPECT_EQ(Lines(c.line), 1) << c.name;
        for (int i = 0; i < 5; ++i) EXPECT_TRUE(c.readsDefault()) << c.name;
        EXPECT_EQ(Lines(c.line), 1) << c.name << ": once, however often it is read";
        // Just one setting is damaged in each case, and the absent ones must stay silent.
        EXPECT_EQ(Lines("settings:"), 1) << c.name;
        settings::CheckAll();  // the next start says it again
        EXPECT_EQ(Lines(c.line), 2) << c.name;
    }
}

TEST_F(PlayerSettingsTest, TheVolumesSetTheAudioMixAndMusicKeepsItsOwnVolume) {
    settings::Set(settings::kMasterVolume, 50);
    settings::Set(settings::kEffectsVolume, 40);
    EXPECT_FLOAT_EQ(engine::Audio::masterVolume(), 0.5f);
    EXPECT_FLOAT_EQ(engine::Audio::effectsVolume(), 0.4f);
    engine::GameObject* g = engine::GameObject::Create("Speaker");
    auto* effect = g->AddComponent<engine::AudioSource>();
    auto* music = g->AddComponent<engine::AudioSource>();
    music->music = true;
    effect->volume = music->volume = 0.8f;
    // An effect takes both volumes, 0.8 * 0.5 * 0.4 = 0.16, while the source marked as music skips
    // the effects volume and comes to 0.8 * 0.5 = 0.4.
    EXPECT_FLOAT_EQ(effect->mixedVolume(), 0.8f * 0.5f * 0.4f);
    EXPECT_FLOAT_EQ(music->mixedVolume(), 0.8f * 0.5f);
    // The sources were added without Make, so their creation step is run here before one of them
    // plays.
    engine::Engine::FlushAwake();
    effect->PlayOneShot(engine::MakeClip("click", 0.1f), 0.5f);
    // An assert, not an expect, because calling back() on an empty list is undefined.
    ASSERT_FALSE(engine::Audio::Played().empty());
    // The scale given to PlayOneShot multiplies the mixed volume: 0.16 * 0.5 = 0.08.
    EXPECT_FLOAT_EQ(engine::Audio::Played().back().volume, 0.8f * 0.5f * 0.4f * 0.5f);
    // A new start takes the stored mix; the engine's own reset goes back to the full mix.
    engine::Audio::SetMix(1, 1);
    // The store still holds 50 and 40, and CheckAll puts them over the full mix set just before.
    settings::CheckAll();
    EXPECT_FLOAT_EQ(engine::Audio::masterVolume(), 0.5f);
    engine::Engine::Reset();
    EXPECT_FLOAT_EQ(engine::Audio::masterVolume(), 1);
}

TEST_F(PlayerSettingsTest, ThePanelStoresEachChangeAndShowsTheStoredFigures) {
    auto* panel = Make<SettingsPanel>("SettingsPanel");
    panel->mouseSensitivityValue = Make<engine::Text>("Sensitivity");
    panel->masterVolumeValue = Make<engine::Text>("Master");
    panel->effectsVolumeValue = Make<engine::Text>("Effects");
    // The handler takes a factor and stores it in hundredths: 0.6 becomes 60 and is shown as
    // "0.60x".
    panel->OnMouseSensitivity(0.6f);
    EXPECT_EQ(Int("SettingsMouseSensitivity"), 60);
    EXPECT_EQ(panel->mouseSensitivityValue->text, "0.60x");
    // A factor of 9 would be 900, which is clamped to 400. The label then reads "4.00x", the
    // stored figure and not the one passed in.
    panel->OnMouseSensitivity(9);
    EXPECT_EQ(Int("SettingsMouseSensitivity"), 400);
    EXPECT_EQ(panel->mouseSensitivityValue->text, "4.00x");
    // Only whole percents are kept, so 0.333 is shown as 33%.
    panel->OnMasterVolume(0.333f);
    EXPECT_EQ(panel->masterVolumeValue->text, "33%");
    panel->OnEffectsVolume(0);
    EXPECT_EQ(panel->effectsVolumeValue->text, "0%");
    panel->InvertY(true);
    // Turning the music off stores "true", because the key is the inverted one.
    panel->Music(false);
    panel->FullScreen(true);
    panel->QuickStart(true);
    EXPECT_EQ(Str("SettingsInvertY"), "true");
    EXPECT_EQ(Str("MusicOff"), "true");
    EXPECT_EQ(Str("SettingsFullScreen"), "true");
    EXPECT_EQ(Str("SettingsQuickStart"), "true");
    panel->ShowControls();
    EXPECT_TRUE(hud::ControlsCardShown());
    panel->Close();
    EXPECT_FALSE(panel->gameObject().activeSelf());
    // Written past the panel while it is closed, so the figure below can come only from a new read
    // of the store on opening.
    Prefs::SetInt("SettingsMouseSensitivity", 125);
    panel->Open();
    EXPECT_EQ(panel->mouseSensitivityValue->text, "1.25x") << "shown again, it reads the store";
}

}  // namespace

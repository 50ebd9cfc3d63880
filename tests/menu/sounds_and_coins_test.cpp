// The coin labels, the button sounds, the music-off switch and the background track.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "menu/coin_handler.h"
#include "menu/menu_fixture.h"
#include "menu/my_menuanimationsound.h"
#include "menu/playbackground.h"
#include "menu/sound_off.h"
#include "platform/engine/audio.h"
#include "platform/engine/ui.h"

namespace {

using menu_test::MenuTest;
using progress::Prefs;

using SoundsTest = MenuTest;

// Each test builds components with Make or by hand, sets preferences or fields, and then runs
// frames or calls a handler directly. What it checks afterwards is label text, a source's state,
// or what the engine's static recorders Audio, Log and LinkOpener hold. Where the frame is counted
// matters: coin labels are written on the first frame or by an explicit refresh, the mute flag is
// applied on a frame, and button sounds and the background track act inside the call itself.
TEST_F(SoundsTest, CoinLabelsShowTheBalanceWithTheirPrefix) {
    struct Case {
        const char* name;
        bool stored;
        int balance;
        const char* text;
    };
    for (auto [name, stored, balance, text] :
         {Case{"absent", false, 0, "Coins: 0"}, Case{"zero", true, 0, "Coins: 0"},
          Case{"1250", true, 1250, "Coins: 1250"}, Case{"negative", true, -100, "Coins: -100"}}) {
        // gtest has already run the set-up once before the body; running it again per case keeps a
        // balance or label from the case before out of the next one.
        SetUp();
        // The "absent" case leaves the key unwritten, so a missing balance and a stored 0 are
        // tested apart although both must read "Coins: 0".
        if (stored) Prefs::SetInt("DeerTotalcoin", balance);
        auto* coins = Make<CoinHandler>("Coins");
        auto* a = engine::GameObject::Create("A")->AddComponent<engine::Text>();
        auto* b = engine::GameObject::Create("B")->AddComponent<engine::Text>();
        // The labels are handed over before the frame runs, because that frame is what writes them
        // here. Two labels show that the whole list is filled and not just its first entry.
        coins->allCoinTexts = {a, b};
        Frames(1);
        EXPECT_EQ(a->text, text) << name;
        EXPECT_EQ(b->text, text) << name;
    }
}

TEST_F(SoundsTest, ALabelRefreshFollowsTheBalanceAndAnEmptyListDoesNothing) {
    auto* coins = Make<CoinHandler>("Coins");
    Frames(1);  // no labels: nothing to write, nothing logged
    EXPECT_TRUE(engine::Log::Lines().empty());
    auto* label = engine::GameObject::Create("Label")->AddComponent<engine::Text>();
    label->text = "old";
    coins->allCoinTexts = {label};
    Prefs::SetInt("DeerTotalcoin", 400);
    EXPECT_EQ(label->text, "old") << "only a refresh writes it";
    // No frame runs between storing 400 and this call, so the new text can come only from the
    // refresh.
    coins->refreshCoinTexts();
    EXPECT_EQ(label->text, "Coins: 400");
}

TEST_F(SoundsTest, EachButtonSoundPlaysItsClipOnceOnTheObjectsSource) {
    auto* object = engine::GameObject::Create("Sounds");
    // The source sits on the same object as the sounds component, which is where the handlers find
    // it; the test for a missing source leaves this step out.
    object->AddComponent<engine::AudioSource>();
    auto* sounds = object->AddComponent<MyMenuanimationsound>();
    engine::Engine::FlushAwake();
    sounds->Btn_Sound = engine::MakeClip("btn");
    sounds->LBtn_Sound = engine::MakeClip("lbtn");
    sounds->RBtn_Sound = engine::MakeClip("rbtn");
    sounds->WBtn_Sound = engine::MakeClip("wbtn");
    sounds->MBtn_Sound = engine::MakeClip("mbtn");
    sounds->shoot_playSound = engine::MakeClip("shoot");
    Frames(1);
    struct Case {
        // A pointer to member lets one loop drive all six handlers, each paired with the name of
        // the one clip it must play.
        void (MyMenuanimationsound::*handler)();
        const char* clip;
    };
    for (auto [handler, clip] : {Case{&MyMenuanimationsound::ButtonSound, "btn"},
                                 Case{&MyMenuanimationsound::LButtonSound, "lbtn"},
                                 Case{&MyMenuanimationsound::RDButtonSound, "rbtn"},
                                 Case{&MyMenuanimationsound::WButtonSound, "wbtn"},
                                 Case{&MyMenuanimationsound::MButtonSound, "mbtn"},
                                 Case{&MyMenuanimationsound::shootplay, "shoot"}}) {
        // Played() gathers plays across calls, so it is emptied before each handler. Otherwise the
        // second case would find two entries and fail the size check.
        engine::Audio::Clear();
        Call(sounds, handler);
        // This has to be an ASSERT: the checks below index entry 0, which does not exist if
        // nothing played.
        ASSERT_EQ(engine::Audio::Played().size(), 1u) << clip;
        EXPECT_EQ(engine::Audio::Played()[0].clip, clip);
        EXPECT_TRUE(engine::Audio::Played()[0].oneShot) << clip;
        EXPECT_EQ(engine::Audio::Played()[0].object, "Sounds") << clip;
    }
    sounds->socialURL = "https://deerhunt.example/community";
    // Share opens the address held in socialURL at the moment of the call, and the opener's list
    // must hold exactly that one entry.
    sounds->Share();
    EXPECT_EQ(engine::LinkOpener::Opened(),
              std::vector<std::string>{"https://deerhunt.example/community"});
}

// A button pressed on the menu's very first frame, before the sounds' first-frame step.
TEST_F(SoundsTest, AButtonSoundBeforeTheFirstFramePlaysOnTheObjectsSource) {
    auto* object = engine::GameObject::Create("Sounds");
    object->AddComponent<engine::AudioSource>();
    auto* sounds = object->AddComponent<MyMenuanimationsound>();
    engine::Engine::FlushAwake();
    sounds->RBtn_Sound = engine::MakeClip("rbtn");
    // Awake has been flushed but no frame has run, so the handler must find its source without
    // relying on first-frame work.
    sounds->RDButtonSound();
    ASSERT_EQ(engine::Audio::Played().size(), 1u);
    EXPECT_EQ(engine::Audio::Played()[0].clip, "rbtn");
    EXPECT_FALSE(engine::Log::Contains("no audio source"));
}

TEST_F(SoundsTest, ButtonSoundsWithoutASourceAreSilentWithAnErrorLine) {
    // Only the sounds component is added, so the clip is set but there is no source to play it.
    // The object's name matters because the error line quotes it.
    auto* sounds = Make<MyMenuanimationsound>("NoSource");
    sounds->Btn_Sound = engine::MakeClip("btn");
    Frames(1);
    sounds->ButtonSound();
    EXPECT_TRUE(engine::Audio::Played().empty());
    EXPECT_TRUE(engine::Log::Contains("MyMenuanimationsound: no audio source on NoSource"));
}

TEST_F(SoundsTest, MusicOffMutesTheSourceOnTheNextFrameAndAnythingElseUnmutes) {
    auto* source = Make<engine::AudioSource>("Music");
    auto* off = Make<SoundOFf>("SoundOff");
    off->Clip = source;
    Frames(1);
    EXPECT_FALSE(source->mute) << "absent reads as empty";
    // The "true" rows stand between the others so that every row flips the mute state. Without
    // them "" would follow "TRUE" with the source already unmuted, and the check before the frame
    // would fail. Only the exact lower-case "true" mutes.
    for (auto [flag, muted] : {std::pair{"true", true},
                               {"TRUE", false},
                               {"true", true},
                               {"", false},
                               {"true", true},
                               {"false", false}}) {
        Prefs::SetString("MusicOff", flag);
        EXPECT_NE(source->mute, muted) << "not before the next frame: " << flag;
        Frames(1);
        EXPECT_EQ(source->mute, muted) << flag;
        // Setting the opposite by hand proves that the flag is applied on each frame and not just
        // when its stored value changes.
        source->mute = !muted;  // the flag wins again on every frame
        Frames(1);
        EXPECT_EQ(source->mute, muted) << flag;
    }
}

TEST_F(SoundsTest, LetsPlayStartsTheTrackAtFullVolume) {
    auto* source = Make<engine::AudioSource>("Music");
    // Starting at 0.2 means the final volume of 1 can come only from Letsplay.
    source->volume = 0.2f;
    auto* background = Make<playbackground>("Background");
    background->myaudio = engine::MakeClip("menu track", 30);
    background->mysource = source;
    // No frame runs before or after this call, so the log line, the play and the volume must all
    // be done when it returns.
    background->Letsplay();
    EXPECT_TRUE(engine::Log::Contains("lets play"));
    ASSERT_EQ(engine::Audio::Played().size(), 1u);
    EXPECT_EQ(engine::Audio::Played()[0].clip, "menu track");
    EXPECT_TRUE(source->isPlaying());
    EXPECT_EQ(source->volume, 1);
}

}  // namespace

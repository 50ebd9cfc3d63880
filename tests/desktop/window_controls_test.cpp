// The window's own controls through real SDL events: F11 and Alt+Enter switch full screen and
// the stored setting follows (and the window follows the setting), a mission pauses when the
// window loses the focus, Esc asks "Quit the game?" on the main menu and closes the settings
// panel, QUIT ends the run, and quick start takes a key as a click.
#include "desktop/window_controls.h"

#include <gtest/gtest.h>

#include <string>

#include "desktop_fixture.h"
#include "game/player_settings.h"
#include "hud/pause_manager.h"
#include "platform/engine/application.h"
#include "platform/engine/time.h"
#include "presentation/quick_start.h"

namespace {

using progress::Prefs;

// Zeroing the event first leaves its repeat count, window id and timestamp at 0; only the type,
// key symbol and modifiers carry meaning here.
SDL_Event KeyDown(SDL_Keycode key, Uint16 mod = KMOD_NONE) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = key;
    e.key.keysym.mod = mod;
    return e;
}

// The id is narrowed because SDL stores the window event's kind in a single byte.
SDL_Event WindowEvent(SDL_WindowEventID id) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = static_cast<Uint8>(id);
    return e;
}

// SDL_PushEvent wants a non-const pointer, so the copy lets callers pass a temporary. SDL copies
// the event into its queue, so the local may go away at once; the tests run Frame() afterwards to
// have it handled.
void Push(const SDL_Event& e) {
    SDL_Event copy = e;
    SDL_PushEvent(&copy);
}

// Press and release are queued together at one point, so a single Frame() sees the whole click.
// The shared view is 1280x720, the size of the reference screen, so widget coordinates can be used
// unscaled.
void PushClick(int x, int y) {
    for (Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
        SDL_Event e{};
        e.type = type;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = x;
        e.button.y = y;
        SDL_PushEvent(&e);
    }
}

class WindowControlsTest : public desktop_test::DrawingTest {
protected:
    // Applies the requested load at once and runs one frame, so a test can look objects up as soon
    // as this returns.
    void Load(const char* scene) {
        engine::SceneManager::LoadScene(scene);
        engine::Engine::ApplySceneLoadNow();
        Frame();
    }
    // False both for an object that does not exist and for one that is inactive itself or under an
    // inactive parent, so a mistyped name also passes an EXPECT_FALSE.
    static bool Shown(const char* path) {
        auto* g = engine::FindObjectNamed(path);
        return g && g->activeInHierarchy();
    }
};

TEST_F(WindowControlsTest, F11AndAltEnterSwitchFullScreenAndTheSettingFollows) {
    // A window of its own, so that the shared view keeps its size.
    desktop::FrontEnd own;
    ASSERT_TRUE(own.Open({desktop::WindowMode::Offscreen, 1280, 720, false}));
    int minW = 0, minH = 0;
    SDL_GetWindowMinimumSize(own.window(), &minW, &minH);
    EXPECT_EQ(minW, desktop::WindowControls::kMinWidth);
    EXPECT_EQ(minH, desktop::WindowControls::kMinHeight);
    EXPECT_FALSE(own.controls().fullScreen());
    // Frame() drives the fixture's shared view, so this window needs a frame of its own: its
    // controls run first, then the engine steps.
    auto frame = [&own] {
        own.BeginFrame(1.0f / 60);
        engine::Engine::Step(1.0f / 60);
    };

    // The steps build on each other: each starts from the state the one before left, and "whole"
    // is the full screen state expected after it.
    struct Step {
        const char* name;
        SDL_Event event;
        bool whole;
    };
    const Step steps[] = {
        {"F11", KeyDown(SDLK_F11), true},
        {"Alt+Enter", KeyDown(SDLK_RETURN, KMOD_LALT), false},
        {"right Alt and the keypad's Enter", KeyDown(SDLK_KP_ENTER, KMOD_RALT), true},
        {"F11 again", KeyDown(SDLK_F11), false},
        {"Enter alone", KeyDown(SDLK_RETURN), false},
    };
    for (const Step& s : steps) {
        // Handed straight to this window instead of through SDL's queue, which is common to the
        // whole process.
        own.HandleEvent(s.event);
        frame();
        EXPECT_EQ(own.controls().fullScreen(), s.whole) << s.name;
        EXPECT_EQ(settings::Get(settings::kFullScreen), s.whole) << s.name;
    }
    // The settings panel's choice switches the window too.
    settings::Set(settings::kFullScreen, true);
    // The window follows a changed setting in its next frame, so each change is checked only after
    // one.
    frame();
    EXPECT_TRUE(own.controls().fullScreen());
    settings::Set(settings::kFullScreen, false);
    frame();
    EXPECT_FALSE(own.controls().fullScreen());
    own.Close();
    Frame();
    // The shared view must still draw at its own width after the other window has switched modes
    // and closed.
    EXPECT_EQ(Shot().width, 1280);
}

TEST_F(WindowControlsTest, LosingTheFocusPausesAMissionAndItStaysPausedOnReturn) {
    Prefs::SetInt("NextMissionNum", 1);
    Load("Big Buck 1");
    for (int i = 0; i < 3; ++i) Frame();
    auto* pause = engine::FindObjectOfType<PauseControllerBase>();
    ASSERT_NE(pause, nullptr);
    Push(WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST));
    Frame();
    Frame();
    EXPECT_TRUE(pause->gamePaused);
    EXPECT_TRUE(pause->pausePanel->activeSelf());
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 0);
    EXPECT_TRUE(engine::Log::Contains("desktop: the window lost the focus, the mission is paused"));
    // Regaining the focus must not resume the mission, and a second loss must not toggle the pause
    // off.
    for (SDL_WindowEventID id : {SDL_WINDOWEVENT_FOCUS_GAINED, SDL_WINDOWEVENT_FOCUS_LOST}) {
        Push(WindowEvent(id));
        Frame();
        EXPECT_TRUE(pause->gamePaused) << "focus event " << int(id);
        EXPECT_TRUE(pause->pausePanel->activeSelf());
    }
    // Away from a mission the focus changes nothing.
    Load("MainMenu");
    // The mission was paused at scale 0, so a known 1 is set first; a pause wrongly made on the
    // menu would then show as 0.
    engine::Time::SetTimeScale(1);
    Push(WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST));
    Frame();
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1);
}

TEST_F(WindowControlsTest, EscOnTheMainMenuAsksToQuitAndYesEndsTheGame) {
    Load("MainMenu");
    Frame();
    ASSERT_FALSE(Shown("QuitPrompt"));
    Push(KeyDown(SDLK_ESCAPE));
    Frame();
    ASSERT_TRUE(Shown("QuitPrompt"));
    EXPECT_EQ(engine::FindObjectNamed("QuitPrompt")
                  ->FindChild("Question")
                  ->GetComponent<engine::Text>()
                  ->text,
              "Quit the game?");
    Push(KeyDown(SDLK_ESCAPE));  // Esc again is NO
    Frame();
    EXPECT_FALSE(Shown("QuitPrompt"));
    Push(KeyDown(SDLK_ESCAPE));
    Frame();
    // Unlike Esc, this answers through the button itself; both must hide the prompt without
    // requesting a quit.
    PushClick(750, 435);  // NO
    Frame();
    EXPECT_FALSE(Shown("QuitPrompt"));
    EXPECT_FALSE(engine::Application::quitRequested());

    // Esc closes an open settings panel before anything else.
    PushClick(220, 555);  // SETTINGS
    Frame();
    ASSERT_TRUE(Shown("SettingsPanel"));
    Push(KeyDown(SDLK_ESCAPE));
    Frame();
    EXPECT_FALSE(Shown("SettingsPanel"));
    // One Esc does one thing: the press that closed the panel must not also open the prompt.
    EXPECT_FALSE(Shown("QuitPrompt"));

    Push(KeyDown(SDLK_ESCAPE));
    Frame();
    PushClick(530, 435);  // YES
    Frame();
    EXPECT_TRUE(engine::Application::quitRequested());
    EXPECT_TRUE(engine::Log::Contains("the player quit the game"));
}

// Three presses of Esc walk through the layers: the first pauses, the second closes only the
// settings panel, the third resumes the mission.
TEST_F(WindowControlsTest, EscInAPausedMissionClosesTheSettingsPanelFirst) {
    Prefs::SetInt("NextMissionNum", 1);
    Prefs::SetString("ControlsCardSeen", "true");
    Load("Big Buck 1");
    auto* pause = engine::FindObjectOfType<PauseControllerBase>();
    ASSERT_NE(pause, nullptr);
    Push(KeyDown(SDLK_ESCAPE));
    Frame();
    ASSERT_TRUE(pause->gamePaused);
    PushClick(640, 600);  // SETTINGS on the pause panel
    Frame();
    ASSERT_TRUE(Shown("SettingsPanel"));
    Push(KeyDown(SDLK_ESCAPE));
    Frame();
    EXPECT_FALSE(Shown("SettingsPanel"));
    EXPECT_TRUE(pause->gamePaused) << "the pause panel is still up";
    Push(KeyDown(SDLK_ESCAPE));
    Frame();
    EXPECT_FALSE(pause->gamePaused);
}

TEST_F(WindowControlsTest, QuitEndsTheWindowsRunWithStatusZero) {
    desktop::FrontEnd own;
    ASSERT_TRUE(own.Open({desktop::WindowMode::Offscreen, 640, 360, false}));
    // The quit is requested before Run starts, so the loop ends without a frame, which is why the
    // log line says 0 frames.
    engine::Application::Quit();
    EXPECT_EQ(own.Run(nullptr), 0);
    EXPECT_TRUE(engine::Log::Contains("desktop: the player quit after 0 frames"));
    own.Close();
}

TEST_F(WindowControlsTest, WithQuickStartAKeyEndsTheTitleSequence) {
    settings::Set(settings::kQuickStart, true);
    Load("Splash");
    ASSERT_TRUE(Shown("TouchScreenbtn")) << "with quick start the touch is taken at once";
    PushClick(640, 360);
    Frame();
    Frame();
    ASSERT_TRUE(Shown("gameLogo"));
    // Checked before the key is pressed, so that the panel's appearance below can only come from
    // the key.
    ASSERT_FALSE(Shown("Loadpanel"));
    Push(KeyDown(SDLK_SPACE));
    Frame();
    EXPECT_TRUE(Shown("Loadpanel"));
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1);

    // Without quick start a key ends nothing.
    settings::Set(settings::kQuickStart, false);
    // The scene is loaded afresh after the setting changes, so the title sequence starts over
    // without quick start.
    Load("Splash");
    EXPECT_FALSE(Shown("TouchScreenbtn"));
    Push(KeyDown(SDLK_SPACE));
    Frame();
    EXPECT_FALSE(Shown("gameLogo"));
}

TEST_F(WindowControlsTest, QuickStartsSkipAreaDrawsNothingEvenUnderThePointer) {
    engine::GameObject* root = engine::GameObject::Create("Screen");
    auto* backdrop = root->AddComponent<engine::Image>();
    backdrop->rect = {0, 0, 1280, 720};
    // Comes out as about (51, 102, 153), a plain colour on which any tint from the area would
    // show.
    backdrop->color = {0.2f, 0.4f, 0.6f, 1};
    engine::Engine::FlushAwake();
    Frame();
    // Taken before the area exists, as the picture the hovered one must match.
    const desktop::Picture before = Shot();
    settings::Set(settings::kQuickStart, true);
    int presses = 0;
    quick_start::AddArea(root, [&presses] { ++presses; });
    SDL_Event move{};
    move.type = SDL_MOUSEMOTION;
    move.motion.x = 640;
    move.motion.y = 360;
    SDL_PushEvent(&move);
    Frame();
    const desktop::Picture hovered = Shot();
    // One point under the pointer and two near opposite corners, each allowed to differ by 2 per
    // channel.
    for (auto [x, y] : {std::pair{640, 360}, std::pair{20, 20}, std::pair{1200, 700}})
        EXPECT_TRUE(desktop_test::Near(hovered.At(x, y), before.At(x, y).r, before.At(x, y).g,
                                       before.At(x, y).b, 2))
            << x << "," << y << " " << desktop_test::Describe(hovered.At(x, y));
    // Proves that the invisible area is really there and takes clicks far from the middle; without
    // it the picture check would pass with no area at all.
    PushClick(100, 600);
    Frame();
    EXPECT_EQ(presses, 1);
}

}  // namespace

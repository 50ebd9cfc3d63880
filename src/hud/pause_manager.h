#pragma once
// The mission HUD's pause controller, in the two variants the mission scenes carry. Both freeze
// play by holding the global time scale at 0 every frame while paused, switch the touch input off
// while frozen, show the pause panel, lead back to the menu and can end the mission at once.
// `_mypauseManager` also asks for an advert when it pauses and leaves through the rating bridge.
//
// The game knows the two variants as `_pausemanager` and `_mypauseManager`; names that begin
// with an underscore are reserved to the implementation at global scope in C++, so the classes
// are PauseManager and MyPauseManager and keep the game's names in kSceneName. The handler names
// (`pauseGame`, `GameoverifNo`, ...) are the ones the HUD binds and are kept on purpose.
#include "game/catalogue.h"
#include "platform/engine/engine.h"
#include "platform/sniper_kit/input_controller.h"

// What both variants share; a scene carries one of the two classes below, never this one.
class PauseControllerBase : public engine::Component {
public:
    // Play is frozen while true.
    bool gamePaused = false;
    // Scene settings: the kit's keyboard-and-mouse controller (switched off at start), its touch
    // controller (on while playing, off while frozen) and the HUD's pause panel.
    engine::Ref<sniper::FPSInputController> fPSInputController;
    engine::Ref<sniper::FPSInputControllerMobile> fPSInputControllerMobile;
    engine::Ref<engine::GameObject> pausePanel;

    // Keyboard-and-mouse off, touch on.
    void Start() override;
    // Holds the time scale at 0 while paused, whoever else writes it.
    void Update() override;

    // HUD handlers (names kept as the HUD binds them).
    void pauseGame();
    void resumeGame();
    // Freeze and release play for pop-ups, leaving the pause panel alone.
    void InTimePause();
    void InTimeResume();
    // Resumes, then loads the menu side at once (no loading panel).
    void MainMenu();
    // Ends the mission through the mission controller as a give-up.
    void GameoverifNo();

    // Build index that MainMenu loads.
    int menuSceneIndex() const { return menuSceneIndex_; }

protected:
    PauseControllerBase(bool advertOnPause, int menuSceneIndex)
        : advertOnPause_(advertOnPause), menuSceneIndex_(menuSceneIndex) {}

private:
    void SetTouchInput(bool on);

    bool advertOnPause_;
    int menuSceneIndex_;
};

// Pauses without an advert; its menu button loads the main menu (build index 3).
class PauseManager : public PauseControllerBase {
public:
    static constexpr const char* kSceneName = "_pausemanager";
    static constexpr int kMenuSceneIndex = game::kMenuScene;
    PauseManager() : PauseControllerBase(false, kMenuSceneIndex) {}
};

// Asks the ad controller for an interstitial as the last step of a pause; its menu button loads
// the rating bridge (build index 2), which goes on to the menu.
class MyPauseManager : public PauseControllerBase {
public:
    static constexpr const char* kSceneName = "_mypauseManager";
    static constexpr int kMenuSceneIndex = game::kBridgeScene;
    MyPauseManager() : PauseControllerBase(true, kMenuSceneIndex) {}
};

/*
 * gamePaused drives the freeze: the handlers set or clear it, and Update writes a time scale of 0
 * on each frame while it is set. A pause therefore takes hold at the next Update, whereas a resume
 * has to write 1 itself, because Update leaves the scale alone once the flag is clear.
 */
#include "hud/pause_manager.h"

#include "ads/ad_manager.h"
#include "mission/mission_manager.h"
#include "platform/engine/log.h"
#include "platform/engine/scene_manager.h"
#include "platform/engine/time.h"

using engine::Log;
using engine::Time;

void PauseControllerBase::Start() {
    // Missing references are scene faults: say so once here, the handlers then skip them.
    if (fPSInputController)
        fPSInputController->enabled = false;
    else
        Log::Error("pause: no keyboard-and-mouse input controller set");
    if (!fPSInputControllerMobile) Log::Error("pause: no touch input controller set");
    if (!pausePanel) Log::Error("pause: no pause panel set");
    SetTouchInput(true);
}

void PauseControllerBase::Update() {
    if (gamePaused) Time::SetTimeScale(0);
}

void PauseControllerBase::pauseGame() {
    if (pausePanel) pausePanel->SetActive(true);
    gamePaused = true;
    SetTouchInput(false);
    if (!advertOnPause_) return;
    if (AdManager* ads = engine::FindObjectOfType<AdManager>())
        ads->show_interstitial();
    else
        Log::Debug("pause: no ad controller, advert skipped");
}

void PauseControllerBase::resumeGame() {
    gamePaused = false;
    SetTouchInput(true);
    // The scale from before the pause is not remembered; play goes on at 1.
    Time::SetTimeScale(1);
    if (pausePanel) pausePanel->SetActive(false);
}

// Unlike pauseGame, this asks for no advert in either variant.
void PauseControllerBase::InTimePause() {
    gamePaused = true;
    SetTouchInput(false);
}

void PauseControllerBase::InTimeResume() {
    gamePaused = false;
    SetTouchInput(true);
    Time::SetTimeScale(1);
}

void PauseControllerBase::MainMenu() {
    // The time scale is global, so leaving while paused without this step would carry the 0 over
    // into the next scene.
    resumeGame();
    engine::SceneManager::LoadScene(menuSceneIndex_);
}

void PauseControllerBase::GameoverifNo() {
    MissionManager* controller = engine::FindObjectOfType<MissionManager>();
    // Without a mission controller in the scene the press does nothing.
    if (!controller) return;
    // A second game over would count a win twice and queue a second hand-off.
    if (controller->isGameOver) {
        Log::Debug("pause: the mission is already over, give-up ignored");
        return;
    }
    controller->Gameover();
    Log::Debug("Game over vich aya  ");
}

void PauseControllerBase::SetTouchInput(bool on) {
    if (fPSInputControllerMobile) fPSInputControllerMobile->enabled = on;
}

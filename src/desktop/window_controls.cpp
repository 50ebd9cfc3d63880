/*
 * Handles the window's own keys and focus changes, and keeps the window and the stored full-screen
 * setting in step. Attach records both states; Handle then takes each event and tells whether it
 * was used up, and BeginFrame picks up a setting changed elsewhere. Whatever acts on game objects
 * or writes the setting is posted as engine input instead of being run inside the event handler.
 */
#include "desktop/window_controls.h"

#include <string>

#include "desktop/advert_overlay.h"
#include "game/player_settings.h"
#include "hud/pause_manager.h"
#include "menu/quit_game.h"
#include "menu/settings_panel.h"
#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "presentation/quick_start.h"

namespace desktop {
namespace {

// Enter without Alt is not taken here and counts as an ordinary key in Handle.
bool IsFullScreenKey(const SDL_KeyboardEvent& key) {
    if (key.keysym.sym == SDLK_F11) return true;
    const bool enter = key.keysym.sym == SDLK_RETURN || key.keysym.sym == SDLK_KP_ENTER;
    return enter && (key.keysym.mod & KMOD_ALT) != 0;
}

// Keeps a modifier pressed on its own, such as the Alt of Alt+Enter, from ending the quick start
// wait.
bool IsModifier(SDL_Keycode key) {
    switch (key) {
        case SDLK_LSHIFT:
        case SDLK_RSHIFT:
        case SDLK_LCTRL:
        case SDLK_RCTRL:
        case SDLK_LALT:
        case SDLK_RALT:
        case SDLK_LGUI:
        case SDLK_RGUI:
        case SDLK_MODE:
            return true;
        default:
            return false;
    }
}

// Esc, between frames: an open settings panel closes first; on the main menu the quit
// question comes up or goes away. False when neither is on screen (a mission's pause then).
bool EscapeInGame() {
    if (AdvertOverlay::Shown()) return false;  // the advert has the game until it is closed
    if (auto* panel = engine::FindObjectOfType<SettingsPanel>()) {
        // Captures a Ref, as the panel may be gone by the time the posted call runs; the test
        // inside then skips it.
        engine::Engine::PostInput([panel = engine::Ref<SettingsPanel>(panel)] {
            if (panel) panel->Close();
        });
        return true;
    }
    if (auto* quit = engine::FindObjectOfType<QuitGame>()) {
        engine::Engine::PostInput([quit = engine::Ref<QuitGame>(quit)] {
            if (quit) quit->EscapePressed();
        });
        return true;
    }
    return false;
}

// The lookup runs inside the posted call, so it sees the scene of that moment. Without a pause
// controller, or when already paused, nothing happens.
void PauseRunningMission() {
    engine::Engine::PostInput([] {
        auto* pause = engine::FindObjectOfType<PauseControllerBase>();
        if (!pause || pause->gamePaused) return;
        engine::Log::Debug("desktop: the window lost the focus, the mission is paused");
        pause->pauseGame();
    });
}

}  // namespace

void WindowControls::Attach(SDL_Window* window) {
    window_ = window;
    seen_ = settings::Get(settings::kFullScreen);
    // Read from the window itself, not from the setting; a difference between the two stays until
    // the setting changes.
    whole_ = window_ && (SDL_GetWindowFlags(window_) &
                         (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_FULLSCREEN_DESKTOP)) != 0;
    if (window_) SDL_SetWindowMinimumSize(window_, kMinWidth, kMinHeight);
}

void WindowControls::ApplyFullScreen(bool whole) {
    if (!window_ || whole == fullScreen()) return;
    if (SDL_SetWindowFullscreen(window_, whole ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        engine::Log::Error(std::string("desktop: cannot switch to ") +
                           (whole ? "full screen" : "a window") + ": " + SDL_GetError());
        return;
    }
    // Set only after SDL succeeded, so a failed switch leaves fullScreen() at the old state.
    whole_ = whole;
    engine::Log::Debug(whole ? "desktop: full screen" : "desktop: in a window");
}

bool WindowControls::Handle(const SDL_Event& e) {
    if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
        PauseRunningMission();
        return false;
    }
    // Without the repeat test, a held F11 would keep switching back and forth.
    if (e.type != SDL_KEYDOWN || e.key.repeat) return false;
    if (IsFullScreenKey(e.key)) {
        const bool whole = !fullScreen();
        ApplyFullScreen(whole);
        seen_ = whole;
        // Makes the next BeginFrame skip its comparison. The store may still hold the old value
        // then, which would differ from seen_ and switch the window back.
        ownWritePending_ = true;
        engine::Engine::PostInput([whole] { settings::Set(settings::kFullScreen, whole); });
        return true;
    }
    if (e.key.keysym.sym == SDLK_ESCAPE) return EscapeInGame();
    if (!IsModifier(e.key.keysym.sym) && e.key.keysym.sym != SDLK_F3 && !AdvertOverlay::Shown())
        engine::Engine::PostInput([] { QuickStartArea::PressShown(); });
    return false;
}

void WindowControls::BeginFrame() {
    if (ownWritePending_) {
        ownWritePending_ = false;
        return;
    }
    const bool stored = settings::Get(settings::kFullScreen);
    if (stored == seen_) return;
    seen_ = stored;
    ApplyFullScreen(stored);
}

}  // namespace desktop

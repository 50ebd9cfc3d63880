/*
 * Ends the game at once, or shows and hides a confirmation prompt whose own active state is the
 * only record that the question is up.
 */
#include "menu/quit_game.h"

#include "menu/menu_common.h"
#include "platform/engine/application.h"

namespace {
constexpr std::string_view kName = "QuitGame";
}  // namespace

void QuitGame::Quit() { engine::Application::Quit(); }

void QuitGame::AskToQuit() { menu::SetShown(prompt, kName, "prompt", true); }

void QuitGame::StayInGame() { menu::SetShown(prompt, kName, "prompt", false); }

void QuitGame::EscapePressed() {
    // An empty prompt goes to AskToQuit, where SetShown logs the error.
    if (prompt && prompt->activeSelf())
        StayInGame();
    else
        AskToQuit();
}

#pragma once
// Leaving the game from the main menu: the QUIT button ends the game at once, and Esc asks
// first ("Quit the game?" with YES and NO). Ending the game saves and exits with status 0, as
// closing the window does.
#include "platform/engine/engine.h"

class QuitGame : public engine::Component {
public:
    // Scene setting: the "Quit the game?" prompt.
    engine::Ref<engine::GameObject> prompt;

    // Handlers: the QUIT button and the prompt's YES end the game; Esc asks or, with the prompt
    // up, takes it back as NO does.
    void Quit();
    void AskToQuit();
    void StayInGame();
    void EscapePressed();
};

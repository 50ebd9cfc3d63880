#pragma once
// The menu's button sounds, played as one-shots on the audio source of the component's own
// object, and the link to the maker's social page.
#include <string>

#include "menu/menu_settings.h"
#include "platform/engine/audio.h"
#include "platform/engine/engine.h"

// Names kept on purpose, spelt as the scenes and scenarios know them: `MyMenuanimationsound`.
class MyMenuanimationsound : public engine::Component {
public:
    // Scene settings: the button sounds and the social page opened by Share.
    engine::ClipRef Btn_Sound, LBtn_Sound, RBtn_Sound, WBtn_Sound, MBtn_Sound, shoot_playSound;
    std::string socialURL = menu::Settings{}.socialPageUrl;

    // The source on this object, looked up on the first frame.
    engine::Ref<engine::AudioSource> playmusic;

    void Start() override;

    // Button handlers.
    void ButtonSound();
    void LButtonSound();
    void RDButtonSound();
    void WButtonSound();
    void MButtonSound();
    void shootplay();
    void Share();

private:
    void Play(const engine::ClipRef& clip, const char* field);
};

/*
 * Plays the menu's button sounds through one audio source on the component's own object. The sound
 * handlers hand their clip and its field name to a shared method, which checks the source and then
 * the clip and logs the name when one is missing. Share only opens a link and needs no source.
 */
#include "menu/my_menuanimationsound.h"

#include "platform/engine/link_opener.h"
#include "platform/engine/log.h"

void MyMenuanimationsound::Start() {
    playmusic = GetComponent<engine::AudioSource>();
    if (!playmusic)
        engine::Log::Error("MyMenuanimationsound: no audio source on " + gameObject().Path() +
                           ", button sounds are silent");
}

void MyMenuanimationsound::Play(const engine::ClipRef& clip, const char* field) {
    // A button pressed on the scene's first frame comes before Start has found the source.
    if (!playmusic && !started()) playmusic = GetComponent<engine::AudioSource>();
    // Once Start has run without finding a source the lookup is not repeated, so later presses end
    // here too.
    if (!playmusic) {
        engine::Log::Error(std::string("MyMenuanimationsound: no audio source for ") + field);
        return;
    }
    if (!clip) {
        engine::Log::Error(std::string("MyMenuanimationsound: ") + field + " is not set");
        return;
    }
    playmusic->PlayOneShot(clip);
}

void MyMenuanimationsound::ButtonSound() { Play(Btn_Sound, "Btn_Sound"); }
void MyMenuanimationsound::LButtonSound() { Play(LBtn_Sound, "LBtn_Sound"); }
void MyMenuanimationsound::RDButtonSound() { Play(RBtn_Sound, "RBtn_Sound"); }
void MyMenuanimationsound::WButtonSound() { Play(WBtn_Sound, "WBtn_Sound"); }
void MyMenuanimationsound::MButtonSound() { Play(MBtn_Sound, "MBtn_Sound"); }
void MyMenuanimationsound::shootplay() { Play(shoot_playSound, "shoot_playSound"); }
void MyMenuanimationsound::Share() { engine::LinkOpener::Open(socialURL); }

#pragma once
// The firing sniper's gun in the intro cinematic: it plays its shooting clip when it is shown.
#include <string>

#include "platform/engine/animation.h"
#include "platform/engine/engine.h"

// Names kept on purpose, spelt as the scenes and scenarios know them: `gunplayanim`.
class gunplayanim : public engine::Component {
public:
    // Scene setting: the shooting clip.
    std::string shoot = "shoot";
    // Its own animation player, fetched at creation.
    engine::Ref<engine::Animation> anim;

    // Fetches the player and plays the shot.
    void Awake() override;
    // Cross-fades to `shoot`.
    void ShootDeerPromo();
};

#pragma once
// Two buttons that set one choice either way (MUSIC ON and MUSIC OFF, WINDOW and FULL SCREEN):
// every frame the one in force is shown chosen, with its plate at full colour and its "Chosen"
// mark shown, while the other is dimmed and its mark hidden. The stored setting decides, so the
// pair follows a change made anywhere (another panel, a key, a scenario).
#include <functional>

#include "platform/engine/engine.h"
#include "platform/engine/ui.h"

class ChoicePair : public engine::Component {
public:
    // Scene settings: the two buttons' objects, each with its plate Image, caption Text and a
    // child named "Chosen"; and whether the first one is the choice in force.
    engine::Ref<engine::GameObject> first;
    engine::Ref<engine::GameObject> second;
    std::function<bool()> firstChosen;

    // How much of its colour an unchosen button's plate and caption keep.
    static constexpr float kDimmed = 0.45f;

    void Start() override;
    void Update() override;
    // Shows the choice in force now.
    void Show();

private:
    void ShowButton(engine::GameObject* button, bool chosen, const engine::Color& plate,
                    const engine::Color& caption);

    bool remembered_ = false;
    engine::Color plates_[2];
    engine::Color captions_[2];
};

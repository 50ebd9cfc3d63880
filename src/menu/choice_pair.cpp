/*
 * Repaints both buttons every frame from what firstChosen reports, working from remembered colours
 * so that dimming does not build up.
 */
#include "menu/choice_pair.h"

namespace {

// Scales the colour channels and keeps alpha, so the plate darkens without turning transparent.
engine::Color Dim(engine::Color c, float keep) { return {c.r * keep, c.g * keep, c.b * keep, c.a}; }

}  // namespace

void ChoicePair::Start() { Show(); }

void ChoicePair::Update() { Show(); }

void ChoicePair::Show() {
    engine::GameObject* buttons[2] = {first.get(), second.get()};
    // Must come before the first ShowButton, or an already dimmed colour would be remembered as
    // the chosen look.
    if (!remembered_) {
        // The colours the scene gave the buttons are their chosen look.
        for (int i = 0; i < 2; ++i) {
            if (!buttons[i]) continue;
            if (auto* plate = buttons[i]->GetComponent<engine::Image>()) plates_[i] = plate->color;
            if (auto* text = buttons[i]->GetComponent<engine::Text>()) captions_[i] = text->color;
        }
        remembered_ = true;
    }
    // Calling an empty std::function throws, so an unset firstChosen leaves the buttons as they
    // are.
    if (!firstChosen || !buttons[0] || !buttons[1]) return;
    const bool firstOn = firstChosen();
    for (int i = 0; i < 2; ++i)
        ShowButton(buttons[i], (i == 0) == firstOn, plates_[i], captions_[i]);
}

void ChoicePair::ShowButton(engine::GameObject* button, bool chosen, const engine::Color& plate,
                            const engine::Color& caption) {
    if (auto* image = button->GetComponent<engine::Image>())
        image->color = chosen ? plate : Dim(plate, kDimmed);
    // The caption fades by alpha instead: its colour stays and its alpha becomes kDimmed, whatever
    // it was.
    if (auto* text = button->GetComponent<engine::Text>())
        text->color = chosen ? caption : engine::Color{caption.r, caption.g, caption.b, kDimmed};
    if (engine::GameObject* mark = button->FindChild("Chosen")) mark->SetActive(chosen);
}

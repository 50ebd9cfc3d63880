#pragma once
// The loading cards: every loading panel of the game is an opaque card over the whole screen, so
// nothing of the screen it leaves shows through. A card shows a world's landscape or the game's
// title art, the world's or the game's name with a line under it, the "LOADING." label and a bar
// in a frame. The card takes every click it covers.
#include <string>

#include "platform/engine/engine.h"
#include "platform/engine/ui.h"

namespace scenes {

struct CardLook {
    const char* art;    // the picture's sprite
    const char* name;   // the big name, also the name of its object
    std::string title;  // the name's text
    std::string line;   // the line under it
};

// The card of a world of the catalogue, 1 on (its landscape, its name, its missions), and the
// game's own card.
CardLook WorldCard(int world);
CardLook GameCard(std::string line);

// Where a card puts its picture and its words.
struct CardLayout {
    engine::Rect art{0, 0, 1280, 720};
    float textTop = 396;  // the top of the name; the line, the label and the bar follow under it
};

struct LoadingCard {
    engine::GameObject* panel = nullptr;
    engine::Image* bar = nullptr;   // "Rifle": its fill is the bar's share
    engine::Text* label = nullptr;  // "Loading", showing `labelText` until its loader changes it
};

// Builds a card named `name` under `parent` (a root when null), shown; its loader is the
// caller's to add. `barSprite` gives the bar's look ("loadcard_bar" fills from the left,
// "loadcard_sweep" runs a block to and fro).
LoadingCard BuildLoadingCard(engine::GameObject* parent, const char* name, const CardLook& look,
                             std::string labelText = "LOADING.", CardLayout layout = {},
                             const char* barSprite = "loadcard_bar");

}  // namespace scenes

/*
 * Turns a world number or a line of text into a CardLook, then lays that look out as objects under
 * one panel. BuildLoadingCard creates them back to front, since later objects draw over earlier
 * ones: backdrop, picture, shades, words, bar. The bar and label it returns are what a caller's
 * loader animates.
 */
#include "scenes/loading_card.h"

#include <algorithm>
#include <utility>

#include "game/catalogue.h"
#include "scenes/menu_widgets.h"
#include "scenes/mission_scene.h"

namespace scenes {

using engine::Color;
using engine::GameObject;
using engine::Rect;

namespace {

constexpr Color kNight{0.02f, 0.02f, 0.02f, 1};
constexpr Color kShadow{0, 0, 0, 0.7f};

engine::Text* Words(GameObject* parent, const char* name, Rect rect, std::string text, int fontSize,
                    Color color) {
    auto* label = GameObject::Create(name, parent)->AddComponent<engine::Text>();
    label->rect = rect;
    label->text = std::move(text);
    label->fontSize = fontSize;
    label->color = color;
    // Words take no clicks, so a press on them falls to the card's base image.
    label->raycastTarget = false;
    return label;
}

}  // namespace

CardLook WorldCard(int world) {
    // Out-of-range numbers get the nearest world: 0 becomes 1, and anything past the last becomes
    // the last.
    const int n = std::clamp(world, 1, game::kWorldCount);
    return {WorldSettingsOf(n).loadingArt, "World", game::WorldAt(n).caption,
            game::MissionRangeCaption(n)};
}

CardLook GameCard(std::string line) {
    return {"loadcard_title", "Title", "DEER HUNT", std::move(line)};
}

LoadingCard BuildLoadingCard(GameObject* parent, const char* name, const CardLook& look,
                             std::string labelText, CardLayout layout, const char* barSprite) {
    LoadingCard card;
    card.panel = GameObject::Create(name, parent);
    // The card itself: opaque over the whole screen, and it takes the clicks there.
    auto* base = card.panel->AddComponent<engine::Image>();
    base->rect = {0, 0, 1280, 720};
    base->color = kNight;
    base->raycastTarget = true;

    Decoration(card.panel, "Art", layout.art, look.art, {1, 1, 1, 1});
    const float top = layout.textTop;
    // A shade under the words, deepening down to them and even below, so they read over any
    // sky or snow.
    constexpr Color kShade{0.02f, 0.03f, 0.02f, 0.78f};
    // The two shades meet at top + 60 without overlapping, which would show as a darker band. With
    // top at 396 they cover 256 to 456 and 456 to 720.
    Decoration(card.panel, "Shade", {0, top - 140, 1280, 200}, "loadcard_fade", kShade);
    Decoration(card.panel, "ShadeBelow", {0, top + 60, 1280, 720 - (top + 60)}, "", kShade);
    Words(card.panel, "Shadow", {193, top + 4, 900, 100}, look.title, 84, kShadow);
    Words(card.panel, look.name, {190, top, 900, 100}, look.title, 84, menu_look::kWheat);
    Words(card.panel, "Line", {290, top + 100, 700, 44}, look.line, 28, {0.88f, 0.86f, 0.80f, 1});
    card.label = Words(card.panel, "Loading", {490, top + 150, 300, 44}, std::move(labelText), 26,
                       {1, 1, 1, 1});
    // The bar ends at top + 230, so a textTop above 490 would push it off the 720-high screen.
    card.bar = Decoration(card.panel, "Rifle", {340, top + 200, 600, 30}, barSprite, {1, 1, 1, 1});
    card.bar->SetFillAmount(0);
    return card;
}

}  // namespace scenes

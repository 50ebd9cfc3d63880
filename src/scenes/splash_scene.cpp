#include "scenes/splash_scene.h"

#include <string>

#include "platform/engine/audio.h"
#include "platform/engine/engine.h"
#include "platform/engine/renderer.h"
#include "platform/engine/ui.h"
#include "platform/engine/ui_placement.h"
#include "presentation/company_name.h"
#include "presentation/loading_manager.h"
#include "presentation/logo_aniamtion.h"
#include "scenes/loading_card.h"
#include "scenes/ui_builders.h"

namespace scenes {

namespace {

using engine::Color;
using engine::GameObject;
using engine::Rect;
using engine::Vec3;

// The maker's name's canvas: 100 pixels a unit, world y = 0 at 560 px from the top.
constexpr float kNameCanvasX = 640;
constexpr float kNameCanvasY = 560;
constexpr float kNameCanvasUnit = 100;

// A piece placed by its transform on the pixel canvas: an image, with a caption when given.
GameObject* Piece(GameObject* parent, const char* name, Rect rect, Color color,
                  const char* caption = nullptr, int fontSize = 24) {
    auto* g = GameObject::Create(name, parent);
    auto* image = g->AddComponent<engine::Image>();
    image->color = color;
    image->sprite = name;
    image->raycastTarget = false;
    if (caption) {
        auto* text = g->AddComponent<engine::Text>();
        text->text = caption;
        text->fontSize = fontSize;
        text->raycastTarget = false;
    }
    engine::PlaceOnScreen(g, rect);
    return g;
}

// A caption placed by its transform, with no image.
GameObject* Caption(GameObject* parent, const char* name, Rect rect, const char* text, int fontSize,
                    Color color) {
    auto* g = GameObject::Create(name, parent);
    auto* label = g->AddComponent<engine::Text>();
    label->text = text;
    label->fontSize = fontSize;
    label->color = color;
    label->raycastTarget = false;
    engine::PlaceOnScreen(g, rect);
    return g;
}

void Scale(GameObject* g, Vec3 scale) {
    g->transform().localScale = scale;
    engine::UiPlacement::ApplyTree(*g);
}

// Sets the world height of a placed piece, where its tween starts from.
void StartAtHeight(GameObject* g, float y) {
    Vec3 p = g->transform().position();
    p.y = y;
    g->transform().SetPosition(p);
    engine::UiPlacement::ApplyTree(*g);
}

// The title's loading card, over the whole title once shown.
void BuildLoadPanel(GameObject* group) {
    LoadingCard card = BuildLoadingCard(group, "Loadpanel", GameCard("THE HUNT BEGINS"));
    auto* loader = card.panel->AddComponent<LoadingManager>();
    loader->rifleImage = card.bar;
    loader->loading_txt = card.label;
    card.panel->SetActive(false);
}

// The title group, drawn over the splash once shown: the title on its ribbon at the top with the
// star badge on its corner, the rifle under it with the muzzle flash at its barrel's end, the
// year and the caption below, and a flame on either side of them.
GameObject* BuildTitle(GameObject* root) {
    GameObject* group = GameObject::Create("gameLogo", root);
    engine::PlaceOnScreen(group, {0, 0, 1280, 720});
    group->AddComponent<engine::AudioSource>();
    auto* title = group->AddComponent<LogoAniamtion>();

    Piece(group, "TitleBackdrop", {0, 0, 1280, 720}, {0.09f, 0.07f, 0.05f, 1});
    GameObject* fire[3];
    const Rect fireAt[3] = {{60, 400, 170, 210}, {985, 280, 100, 90}, {1050, 400, 170, 210}};
    const char* fireNames[3] = {"FireSprinkle", "FireSprinkle1", "FireSprinkle2"};
    for (int i = 0; i < 3; ++i) {
        fire[i] = Piece(group, fireNames[i], fireAt[i], {1.0f, 0.55f, 0.12f, 0.9f});
        fire[i]->SetActive(false);
    }
    GameObject* guns = Piece(group, "guns", {290, 255, 700, 130}, {0.62f, 0.50f, 0.36f, 1});
    Scale(guns, {0, 0, 1});
    GameObject* name =
        Piece(group, "title", {240, 60, 800, 170}, {0.50f, 0.12f, 0.07f, 1}, "DEER HUNT", 96);
    name->GetComponent<engine::Text>()->color = {0.98f, 0.92f, 0.78f, 1};
    Scale(name, {3, 3, 1});
    GameObject* year =
        Caption(group, "year", {540, 405, 200, 50}, "2026", 40, {0.95f, 0.85f, 0.55f, 1});
    year->SetActive(false);
    GameObject* extra = Piece(group, "extra", {340, 475, 600, 60}, {0.20f, 0.32f, 0.18f, 1},
                              "Thirty hunts in three wild worlds", 28);
    Scale(extra, {0, 0, 1});
    GameObject* star =
        Piece(group, "star", {965, 25, 130, 130}, {1.0f, 0.80f, 0.15f, 1}, "NEW", 26);
    star->GetComponent<engine::Text>()->color = {0.45f, 0.10f, 0.05f, 1};
    star->SetActive(false);
    BuildLoadPanel(group);

    title->title = name;
    title->guns = guns;
    title->year = year;
    title->extra = extra;
    title->star = star;
    title->FireSprinkle = fire[0];
    title->FireSprinkle1 = fire[1];
    title->FireSprinkle2 = fire[2];
    title->Loadpanel = group->FindChild("Loadpanel");
    title->title_Sound = engine::MakeClip("title_whoosh", 1.5f);
    title->guns_Sound = engine::MakeClip("guns_cock", 0.8f);
    title->year_Sound = engine::MakeClip("year_chime", 0.6f);
    title->star_Sound = engine::MakeClip("star_sparkle", 1.0f);
    group->SetActive(false);
    return group;
}

}  // namespace

void BuildSplashScene() {
    // No camera: the window clears to this background behind the widgets.
    auto* look = GameObject::Create("SceneLook")->AddComponent<engine::SceneLook>();
    look->background = {0.03f, 0.04f, 0.05f, 1};

    GameObject* root = GameObject::Create("Splash");
    root->AddComponent<engine::AudioSource>();
    auto* splash = root->AddComponent<CompanyName>();

    // The touch button covers the whole screen. It lies under the artwork, so that it never
    // hides it, and every piece drawn over it lets clicks through (no raycast target), so it
    // takes every touch; the title group is drawn over it once shown, when a further touch
    // would change nothing anyway.
    GameObject* touch = GameObject::Create("TouchScreenbtn", root);
    auto* button = touch->AddComponent<engine::Button>();
    button->rect = {0, 0, 1280, 720};
    button->AddListener(Bind(splash, &CompanyName::onToucStart));
    touch->SetActive(false);

    Piece(root, "Backdrop", {0, 0, 1280, 720}, {0.05f, 0.06f, 0.08f, 1});

    // The splash's pieces, each where its tween starts: the logo below the screen, the name
    // under it, the eclipse and the lines with no width. The eclipse opens behind the logo into
    // a dark disc whose glowing rim rings it; the lines frame the name above and below.
    GameObject* eclipse =
        Piece(root, "eclipse", {635.2f, 100, 9.6f, 240}, {0.95f, 0.55f, 0.20f, 1});
    Scale(eclipse, {0, 1, 1});
    GameObject* logo =
        Piece(root, "logo", {540, 120, 200, 200}, {0.86f, 0.50f, 0.20f, 1}, "CF", 96);
    StartAtHeight(logo, -150);
    Scale(logo, {0.8f, 0.8f, 1});

    auto* nameObject = GameObject::Create("comanyName", root);
    auto* nameText = nameObject->AddComponent<engine::Text>();
    nameText->text = kStudioName;
    nameText->fontSize = 48;
    nameText->color = {0.95f, 0.92f, 0.86f, 1};
    nameText->raycastTarget = false;
    engine::PlaceOnScreen(nameObject, {340, 375, 600, 70}, kNameCanvasX, kNameCanvasY,
                          kNameCanvasUnit);
    StartAtHeight(nameObject, -2.5f);  // below the screen's bottom edge

    GameObject* line = Piece(root, "line", {390, 362, 500, 4}, {0.86f, 0.50f, 0.20f, 1});
    Scale(line, {0, 1, 1});
    GameObject* line2 = Piece(root, "line2", {390, 454, 500, 4}, {0.86f, 0.50f, 0.20f, 1});
    Scale(line2, {0, 1, 1});

    GameObject* prompt =
        Caption(root, "touchIndicater", {440, 600, 400, 50}, "TOUCH TO START", 32, {1, 1, 1, 1});
    prompt->SetActive(false);

    splash->gameLogo = BuildTitle(root);
    splash->logo = logo;
    splash->comanyName = nameObject;
    splash->eclipse = eclipse;
    splash->line = line;
    splash->line2 = line2;
    splash->touchIndicater = prompt;
    splash->TouchScreenbtn = touch;
    splash->logosound = engine::MakeClip("logo_rise", 1.2f);
    splash->logosound2 = engine::MakeClip("logo_pop", 0.4f);
    splash->eclipsesound = engine::MakeClip("eclipse_swell", 1.0f);
    splash->line1sound = engine::MakeClip("line_swish", 0.5f);
}

engine::SceneEntry SplashSceneEntry() { return {kSplashIndex, kSplashName, BuildSplashScene}; }

}  // namespace scenes

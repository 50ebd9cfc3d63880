#pragma once
// The game's own figures on top of the engine's generic shapes: the deer in their kinds and the
// carried rifle. A scene gives a renderer one of these looks (SetLook), which makes it the
// engine's Shape::Figure with the look's number; a front end asks LookOf what to draw for it.
// A new figure is one entry here plus its drawing in the front end.
#include <array>
#include <cstddef>

#include "platform/engine/renderer.h"

namespace game {

// Which deer figure. A reindeer's palmate antlers are larger with a higher renderer variant
// (0: a cow's, 1: a bull's, 2: an old bull's).
enum class DeerKind { Stag, BareHorn, Doe, Grey, Reindeer };

// What a front end draws for a look.
enum class FigureKind {
    Deer,  // a low-poly deer of `deer`, posed from the object's Animation clip; it stands on
           // the object's origin
    Gun,   // the carried rifle seen from the shooter's eyes (drawn when not scoped)
};

struct LookEntry {
    FigureKind figure;
    DeerKind deer;  // for FigureKind::Deer
};

// The looks, numbered by their place in kLooks (MeshRenderer::figure holds the number).
enum class Look { Stag, BareHorn, Doe, Grey, Reindeer, Gun };

inline constexpr std::array<LookEntry, 6> kLooks = {{
    {FigureKind::Deer, DeerKind::Stag},
    {FigureKind::Deer, DeerKind::BareHorn},
    {FigureKind::Deer, DeerKind::Doe},
    {FigureKind::Deer, DeerKind::Grey},
    {FigureKind::Deer, DeerKind::Reindeer},
    {FigureKind::Gun, DeerKind::Doe},
}};

inline constexpr Look DeerLook(DeerKind kind) { return static_cast<Look>(kind); }

inline void SetLook(engine::MeshRenderer& renderer, Look look) {
    renderer.shape = engine::Shape::Figure;
    renderer.figure = static_cast<int>(look);
}

// The look of a renderer drawn as one of the game's figures; nullptr for the engine's own
// shapes and for a number that names no look.
inline const LookEntry* LookOf(const engine::MeshRenderer& renderer) {
    if (renderer.shape != engine::Shape::Figure || renderer.figure < 0 ||
        static_cast<std::size_t>(renderer.figure) >= kLooks.size())
        return nullptr;
    return &kLooks[static_cast<std::size_t>(renderer.figure)];
}

inline bool IsDeer(const engine::MeshRenderer& renderer) {
    const LookEntry* look = LookOf(renderer);
    return look && look->figure == FigureKind::Deer;
}

inline bool IsGun(const engine::MeshRenderer& renderer) {
    const LookEntry* look = LookOf(renderer);
    return look && look->figure == FigureKind::Gun;
}

// The deer kind of a deer's renderer (a doe for anything else).
inline DeerKind DeerKindOf(const engine::MeshRenderer& renderer) {
    return IsDeer(renderer) ? LookOf(renderer)->deer : DeerKind::Doe;
}

}  // namespace game

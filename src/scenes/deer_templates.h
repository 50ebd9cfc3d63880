#pragma once
// The four deer of the mission scenes and the ragdolls that take their place when they are shot.
//
// A deer is one root object tagged "Enemy" with a solid hull collider on a kinematic body (so that
// it touches destroyers and leaves the escape area), a navigation agent, an animation player with
// the five clips, an audio source, its behaviour, its damage receiver and the destroyer contact;
// under it sit the two hit zones "Head" and "Body". Its ragdoll has parts of the same names, so
// the dead body takes the deer's pose.
#include <array>
#include <string_view>
#include <vector>

#include "platform/engine/engine.h"

namespace scenes {

// What sets one kind of deer apart.
struct DeerKind {
    std::string_view name;  // the template's name and the kind name its behaviour matches
    float scale;            // body size relative to a doe
    float normalSpeed;      // metres per second while walking
    float runningSpeed;     // metres per second while fleeing
};

// The kinds in the order the spawn points list their templates.
inline constexpr int kDeerKindCount = 4;
inline constexpr std::array<DeerKind, kDeerKindCount> kDeerKinds = {{
    {"Deer_World", 1.0f, 1.6f, 8.0f},
    {"Stag", 1.2f, 1.8f, 8.5f},
    {"Deer_male_prefab", 1.1f, 1.7f, 8.0f},
    {"Deer_BareHorn", 1.05f, 2.0f, 8.0f},
}};

// One animation clip of every deer.
struct DeerClip {
    std::string_view name;
    float length;  // seconds
    bool loop;
};
inline constexpr std::array<DeerClip, 5> kDeerClips = {{
    {"walk", 1.0f, true},
    {"idle", 2.0f, true},
    {"run", 0.7f, true},
    {"lay", 2.5f, false},
    {"up", 1.5f, false},
}};

// Names of the deer's parts; the ragdoll carries parts of the same names.
inline constexpr std::string_view kHeadPart = "Head";
inline constexpr std::string_view kBodyPart = "Body";

// The kind at `kind` (0..3); any other index logs an error and gives the first kind.
const DeerKind& DeerKindAt(int kind);

// Builds one deer or one ragdoll of a kind in the scene being built (templates call these).
// `reindeer` draws it as a reindeer of the snowy upland; it behaves the same.
engine::GameObject* BuildDeer(int kind, bool reindeer = false);
engine::GameObject* BuildRagdoll(int kind, bool reindeer = false);

// Templates named after the kind; the ragdoll's name ends in "_Ragdoll".
engine::Template DeerTemplate(int kind, bool reindeer = false);
engine::Template RagdollTemplate(int kind, bool reindeer = false);
// The four deer templates in spawn-point order.
std::vector<engine::Template> DeerTemplates(bool reindeer = false);

}  // namespace scenes

#pragma once
// The opening components in the test's fresh world: placeholder scenes at the game's indices,
// frames of 1/100 s (every time of the timetables falls on a frame), and helpers to run to a moment
// and to read what was played.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/engine/audio.h"
#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/engine/random.h"
#include "platform/engine/time.h"
#include "platform/engine/world.h"
#include "platform/tween/tween.h"

namespace opening_test {

using engine::Engine;
using engine::GameObject;
using engine::Ref;

inline constexpr float kFrame = 0.01f;

class OpeningTest : public ::testing::Test {
protected:
    std::optional<engine::World> world_;

    // A world of its own, a quiet log and the placeholder scenes, the host scene loaded.
    void SetUp() override {
        world_.emplace();
        engine::Log::SetEcho(false);
        std::vector<engine::SceneEntry> list;
        const char* names[] = {"IntroCinematic", "Splash", "RateCheck", "MainMenu"};
        for (int i = 0; i < 4; ++i) {
            std::string name = names[i];
            list.push_back({i, name, [name] { GameObject::Create(name); }});
        }
        list.push_back({9, "Host", [] { GameObject::Create("Host"); }});
        engine::SceneManager::SetBuildList(list);
        engine::SceneManager::LoadScene(9);
        Engine::ApplySceneLoadNow();
        start = engine::Time::frameCount();
    }

    // The frame on which something `seconds` after the start happens.
    static std::int64_t FrameAt(double seconds) { return std::llround(seconds / kFrame); }
    // Steps until `seconds` of frames have run since the start (never backwards).
    void RunTo(double seconds) {
        while (engine::Time::frameCount() - start < FrameAt(seconds)) Engine::Step(kFrame);
    }
    // Frames since the start.
    std::int64_t Now() const { return engine::Time::frameCount() - start; }

    // (clip, frame since the start) of every sound played on `object` (a path) so far.
    std::vector<std::pair<std::string, std::int64_t>> Played(const std::string& object) const {
        std::vector<std::pair<std::string, std::int64_t>> out;
        for (const auto& r : engine::Audio::Played())
            if (r.object == object) out.emplace_back(r.clip, r.frame - start);
        return out;
    }

    std::int64_t start = 0;
};

// Shown in the hierarchy, and alive.
inline bool Shown(const GameObject* g) { return g && g->alive() && g->activeInHierarchy(); }

}  // namespace opening_test

#pragma once
// Shared set-up for the menu component tests, each in a fresh world (an empty store as on a fresh
// install, no links opened, default menu settings): helpers to build objects and step frames.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "menu/menu_settings.h"
#include "menu/rate_us_to_get_rid_ads.h"
#include "platform/engine/audio.h"
#include "platform/engine/engine.h"
#include "platform/engine/link_opener.h"
#include "platform/engine/log.h"
#include "platform/engine/world.h"
#include "platform/progress_store/memory_store.h"
#include "platform/progress_store/prefs.h"

namespace menu_test {

inline constexpr float kFrame = 1.0f / 60;

class MenuTest : public ::testing::Test {
protected:
    // A world of its own and a quiet log.
    void SetUp() override {
        world_.emplace();
        engine::Log::SetEcho(false);
    }
    std::optional<engine::World> world_;

    static void Frames(int n) {
        for (int i = 0; i < n; ++i) engine::Engine::Step(kFrame);
    }
    static void Seconds(float s) { Frames(static_cast<int>(std::lround(s / kFrame))); }

    // A shown object with one component of kind T, its creation step run.
    template <class T>
    static T* Make(const char* name) {
        T* c = engine::GameObject::Create(name)->AddComponent<T>();
        engine::Engine::FlushAwake();
        return c;
    }
    // A hidden object, as the scene's panels start.
    static engine::GameObject* Hidden(const char* name, engine::GameObject* parent = nullptr) {
        engine::GameObject* g = engine::GameObject::Create(name, parent);
        g->SetActive(false);
        return g;
    }

    static std::string Str(const char* key) { return progress::Prefs::GetString(key, "<none>"); }
    static int Int(const char* key) { return progress::Prefs::GetInt(key, 0); }
    // Runs a handler of `target` taken from a table of cases.
    template <class T>
    static void Call(T* target, void (T::*handler)()) {
        (target->*handler)();
    }
    // True when a log line reads exactly `text`.
    static bool LoggedLine(std::string_view text) {
        for (const auto& line : engine::Log::Lines())
            if (line.text == text) return true;
        return false;
    }
};

}  // namespace menu_test

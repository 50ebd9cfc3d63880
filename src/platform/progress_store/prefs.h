#pragma once
// The process-wide store the game's components read and write through, as a static facade.
// It starts as a MemoryStore; the game installs its SqliteStore at start-up and tests install a
// fresh MemoryStore. Not thread-safe: the game touches it from its one thread only.
#include <memory>

#include "platform/progress_store/store.h"

namespace progress {

class Prefs {
public:
    static int32_t GetInt(std::string_view key, int32_t def = 0);
    static void SetInt(std::string_view key, int32_t value);
    static std::string GetString(std::string_view key, std::string_view def = "");
    static void SetString(std::string_view key, std::string_view value);
    // Replaces (and destroys) the current store; a null store installs an empty MemoryStore.
    static void Use(std::unique_ptr<ProgressStore> store);
    static ProgressStore& Store();
};

}  // namespace progress

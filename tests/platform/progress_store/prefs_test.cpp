// The static facade and the default save folder.
#include "platform/progress_store/prefs.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/log.h"
#include "platform/engine/world.h"
#include "platform/progress_store/memory_store.h"
#include "platform/progress_store/save_dir.h"
#include "platform/progress_store/sqlite_store.h"
#include "platform/progress_store/test_support.h"

namespace progress {
namespace {

// Checks that the static Prefs calls reach whichever store was last installed with Use, and that
// the default save folder follows the environment. The Prefs tests run in a new engine world made
// by SetUp, install a memory or SQLite store, and compare what Prefs returns with what the store
// or a reopened file holds. Replacing the store also ends the old one, which the SQLite test needs
// before it reopens the file. The folder test changes environment variables through a scoped
// helper that puts them back.
class PrefsTest : public ::testing::Test {
protected:
    std::optional<engine::World> world_;

    void SetUp() override {
        world_.emplace();
        // Comes after the world is made, so that the setting applies to this test's world.
        engine::Log::SetEcho(false);
    }
};

TEST_F(PrefsTest, ReadsAndWritesTheStoreGivenWithUse) {
    auto owned = std::make_unique<MemoryStore>();
    // Use takes ownership, so a plain pointer is kept for looking inside the store. It is not used
    // after the next Use replaces that store.
    MemoryStore* store = owned.get();
    store->SetString("seeded", "by the test");
    Prefs::Use(std::move(owned));
    EXPECT_EQ(&Prefs::Store(), store);

    Prefs::SetInt("level", 4);
    Prefs::SetString("name", "doe");
    EXPECT_EQ(store->GetInt("level", 0), 4);
    EXPECT_EQ(store->GetString("name", ""), "doe");
    EXPECT_EQ(Prefs::GetString("seeded"), "by the test");
    EXPECT_EQ(Prefs::GetInt("missing"), 0) << "default default";
    EXPECT_EQ(Prefs::GetString("missing"), "");
    EXPECT_EQ(Prefs::GetInt("missing", 11), 11);

    Prefs::Use(std::make_unique<MemoryStore>());
    EXPECT_EQ(Prefs::GetInt("level", -1), -1) << "a new store starts empty";
}

TEST_F(PrefsTest, NullStoreInstallsAnEmptyMemoryStore) {
    Prefs::SetInt("old", 1);
    Prefs::Use(nullptr);
    // The pointer form of dynamic_cast gives null for any other kind of store, so this checks the
    // type without throwing.
    EXPECT_NE(dynamic_cast<MemoryStore*>(&Prefs::Store()), nullptr);
    EXPECT_EQ(Prefs::GetInt("old", 0), 0);
    Prefs::SetInt("new", 2);
    EXPECT_EQ(Prefs::GetInt("new", 0), 2);
}

TEST_F(PrefsTest, WritesThroughAnInstalledSqliteStoreReachTheFile) {
    progress_test::TempDir dir;
    Prefs::Use(SqliteStore::Open(dir.path()));
    Prefs::SetInt("deer.count", 12);
    Prefs::SetString("rifle", "scout");
    Prefs::Use(nullptr);  // closes the file

    auto reopened = SqliteStore::Open(dir.path());
    EXPECT_EQ(reopened->GetInt("deer.count", 0), 12);
    EXPECT_EQ(reopened->GetString("rifle", ""), "scout");
}

// Sets or clears environment variables for one scope and restores them afterwards.
class EnvOverride {
public:
    void Set(const char* name, std::optional<std::string> value) {
        const char* old = getenv(name);
        // The old value is copied before Apply runs, since setenv may invalidate the pointer from
        // getenv. An empty optional records "not set", which differs from set to an empty string.
        saved_.push_back({name, old ? std::optional<std::string>(old) : std::nullopt});
        Apply(name, value);
    }
    ~EnvOverride() {
        // Going backwards makes the earliest saved value win when a name was set twice: unset,
        // then "a", then "b" is undone to "a" and then to unset.
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) Apply(it->first, it->second);
    }

private:
    static void Apply(const char* name, const std::optional<std::string>& value) {
        if (value)
            setenv(name, value->c_str(), 1);
        else
            unsetenv(name);
    }
    // Holds the name pointers without copying them, so names must outlive this object; string
    // literals do.
    std::vector<std::pair<const char*, std::optional<std::string>>> saved_;
};

TEST(DefaultSaveDirTest, FollowsXdgDataHomeElseHome) {
    struct Case {
        std::string name;
        std::optional<std::string> xdg;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"XDG_DATA_HOME set", "/data/xdg", "/data/xdg/deerhunt"},
        {"XDG_DATA_HOME unset", std::nullopt, "/home/hunter/.local/share/deerhunt"},
        {"XDG_DATA_HOME empty", "", "/home/hunter/.local/share/deerhunt"},
        {"XDG_DATA_HOME relative (ignored)", "data", "/home/hunter/.local/share/deerhunt"},
    };
    for (const auto& c : cases) {
        // Made inside the loop, so each case's changes are undone before the next case begins.
        EnvOverride env;
        env.Set("HOME", "/home/hunter");
        env.Set("XDG_DATA_HOME", c.xdg);
        EXPECT_EQ(DefaultSaveDir(), c.expected) << c.name;
    }
}

}  // namespace
}  // namespace progress

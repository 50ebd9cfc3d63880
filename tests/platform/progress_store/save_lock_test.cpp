// One game owns a save folder at a time: the lock file, a lock held by another process, and
// the kernel letting go of it when that process dies.
#include "platform/progress_store/save_lock.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/progress_store/test_support.h"

namespace progress {
namespace {

namespace fs = std::filesystem;
using progress_test::LockHolder;
using progress_test::TempDir;
using progress_test::WriteFile;
using ::testing::HasSubstr;

TEST(SaveLockTest, TakesTheFolderCreatingItAndTheLockFile) {
    TempDir root;
    const std::string dir = root.path() + "/a/b";
    SaveLock lock = SaveLock::Acquire(dir);
    EXPECT_EQ(lock.state(), SaveLock::State::Held);
    EXPECT_TRUE(fs::is_regular_file(dir + "/progress.lock"));
    EXPECT_EQ(SaveLock::PathFor(dir), dir + "/progress.lock");
    EXPECT_FALSE(SaveLock::HeldElsewhere(dir)) << "this process's own lock";

    // Moving the lock keeps it held; releasing lets go of the folder.
    SaveLock moved = std::move(lock);
    EXPECT_TRUE(moved.held());
    EXPECT_FALSE(lock.held());
    moved.Release();
    EXPECT_FALSE(moved.held());
    LockHolder other(dir);
    EXPECT_TRUE(other.holding()) << "released for good";
}

TEST(SaveLockTest, AFolderHeldByAnotherProcessIsInUseUntilThatProcessDies) {
    TempDir dir;
    LockHolder other(dir.path());
    ASSERT_TRUE(other.holding());
    EXPECT_TRUE(SaveLock::HeldElsewhere(dir.path()));
    for (int attempt = 0; attempt < 2; ++attempt) {
        SaveLock lock = SaveLock::Acquire(dir.path());
        EXPECT_EQ(lock.state(), SaveLock::State::InUse) << "attempt " << attempt;
        EXPECT_EQ(lock.message(), "the save folder " + dir.path() +
                                      " is in use by another copy of the game; close it and "
                                      "try again")
            << "attempt " << attempt;
    }
    // SIGKILL gives the process no chance to clean up: the kernel releases the lock.
    other.Kill();
    EXPECT_FALSE(SaveLock::HeldElsewhere(dir.path()));
    SaveLock lock = SaveLock::Acquire(dir.path());
    EXPECT_TRUE(lock.held());
    LockHolder third(dir.path());
    EXPECT_FALSE(third.holding()) << "now this process holds it";
}

TEST(SaveLockTest, NoLockWhereNoFolderCanBeMade) {
    TempDir root;
    WriteFile(root.path() + "/blocker", "x");
    SaveLock lock = SaveLock::Acquire(root.path() + "/blocker/saves");
    EXPECT_EQ(lock.state(), SaveLock::State::Unavailable);
    EXPECT_THAT(lock.message(), HasSubstr("cannot create save folder " + root.path()));
    EXPECT_FALSE(SaveLock::HeldElsewhere(root.path() + "/blocker/saves"));
}

}  // namespace
}  // namespace progress

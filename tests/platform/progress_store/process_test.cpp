// Values written by one process are there for the next, even when the writer is killed with
// SIGKILL at an arbitrary moment. The writer is this test program re-executed (store_child.cpp).
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "platform/engine/log.h"
#include "platform/progress_store/sqlite_store.h"
#include "platform/progress_store/test_support.h"

namespace progress {
namespace {

namespace fs = std::filesystem;
using progress_test::AckReader;
using progress_test::DamagedFiles;
using progress_test::ErrorsSince;
using progress_test::SpawnWriter;
using progress_test::TempDir;

// Runs writers as separate processes on one save folder and checks that whatever they acknowledged
// can be read back. A test spawns a writer with a folder, a first value and a count, reads its
// acknowledgements, reaps it with waitpid, and only then opens the store itself. Log marks taken
// just before that open limit the error check to the reopening. The three tests cover a writer
// that ends normally, two that start together on a new folder, and one killed at random points
// over 20 rounds.
std::string DescribeStatus(int status) {
    if (WIFEXITED(status)) return "exited with " + std::to_string(WEXITSTATUS(status));
    if (WIFSIGNALED(status)) return "killed by signal " + std::to_string(WTERMSIG(status));
    return "status " + std::to_string(status);
}

TEST(ProcessTest, ValuesWrittenByAnotherProcessAreReadBack) {
    engine::Log::SetEcho(false);
    TempDir dir;
    auto child = SpawnWriter(dir.path(), 1, 50);
    AckReader acks(child.out);
    int64_t last = 0;
    int count = 0;
    while (acks.Next(&last)) ++count;
    close(child.out);
    int status = 0;
    ASSERT_EQ(waitpid(child.pid, &status, 0), child.pid);
    // Both parts are needed: WEXITSTATUS means something only for a process that exited by itself.
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << DescribeStatus(status);
    EXPECT_EQ(count, 50);
    EXPECT_EQ(last, 50);

    const std::size_t mark = engine::Log::Count();
    auto store = SqliteStore::Open(dir.path());
    // Open can fall back to a memory store, so the type is checked before the values are read.
    ASSERT_NE(dynamic_cast<SqliteStore*>(store.get()), nullptr);
    EXPECT_EQ(store->GetInt("k", 0), 50);
    EXPECT_EQ(store->GetString("k.text", ""), "50");
    EXPECT_EQ(ErrorsSince(mark), std::vector<std::string>{});
}

// Waits for a writer child and reads all its acknowledgements; the last acknowledged value.
int64_t Finish(progress_test::WriterChild child, int* status) {
    AckReader acks(child.out);
    int64_t last = 0;
    // Next fills v, and last takes it only after a successful read. With no acknowledgement at all
    // the result is 0.
    for (int64_t v = 0; acks.Next(&v);) last = v;
    close(child.out);
    waitpid(child.pid, status, 0);
    return last;
}

TEST(ProcessTest, TwoGamesStartingAtOnceOnAFreshFolderBothKeepTheirWrites) {
    engine::Log::SetEcho(false);
    constexpr int kRounds = 50;
    for (int round = 0; round < kRounds; ++round) {
        TempDir root;
        // This folder does not exist yet, so both writers may try to create it, the save file and
        // its table at the same time.
        const std::string dir = root.path() + "/fresh";
        // Both writers are started before either is waited for, so that they overlap. Separate
        // keys let each one's final 5 be checked on its own.
        auto first = SpawnWriter(dir, 1, 5, "first");
        auto second = SpawnWriter(dir, 1, 5, "second");
        int firstStatus = 0, secondStatus = 0;
        EXPECT_EQ(Finish(first, &firstStatus), 5) << "round " << round;
        EXPECT_EQ(Finish(second, &secondStatus), 5) << "round " << round;
        ASSERT_TRUE(WIFEXITED(firstStatus) && WEXITSTATUS(firstStatus) == 0)
            << "round " << round << ": first writer " << DescribeStatus(firstStatus);
        ASSERT_TRUE(WIFEXITED(secondStatus) && WEXITSTATUS(secondStatus) == 0)
            << "round " << round << ": second writer " << DescribeStatus(secondStatus);

        const std::size_t mark = engine::Log::Count();
        auto store = SqliteStore::Open(dir);
        ASSERT_NE(dynamic_cast<SqliteStore*>(store.get()), nullptr) << "round " << round;
        EXPECT_EQ(store->GetInt("first", 0), 5) << "round " << round;
        EXPECT_EQ(store->GetInt("second", 0), 5) << "round " << round;
        EXPECT_EQ(ErrorsSince(mark), std::vector<std::string>{}) << "round " << round;
        // Neither writer may take the other's half-made file for a damaged one and move it aside.
        ASSERT_EQ(DamagedFiles(dir), std::vector<std::string>{}) << "round " << round;
    }
}

TEST(ProcessTest, KilledWriterNeverLosesAnAcknowledgedWrite) {
    engine::Log::SetEcho(false);
    TempDir dir;
    // The fixed seed repeats the same sequence of counts from run to run, though the exact instant
    // of each kill still varies.
    std::mt19937 rng(20240613);
    std::uniform_int_distribution<int> acksBeforeKill(1, 1500);
    constexpr int kRounds = 20;
    constexpr int32_t kMaxWrites = 100'000'000;  // far more than any round acknowledges
    int32_t next = 1;
    for (int round = 0; round < kRounds; ++round) {
        const int wanted = acksBeforeKill(rng);
        auto child = SpawnWriter(dir.path(), next, kMaxWrites);
        AckReader acks(child.out);
        int64_t acked = 0;
        int got = 0;
        while (got < wanted && acks.Next(&acked)) ++got;
        kill(child.pid, SIGKILL);
        int status = 0;
        // The writer is reaped before the store is opened, so it cannot still be writing, and its
        // status is ready for the message below.
        ASSERT_EQ(waitpid(child.pid, &status, 0), child.pid);
        close(child.out);
        ASSERT_EQ(got, wanted) << "round " << round << ": writer " << DescribeStatus(status);
        // SQLite normally removes the -wal file when the last connection closes, so a non-empty
        // one shows that the writer was cut off without closing.
        const std::string wal = dir.DbPath() + "-wal";
        EXPECT_GT(fs::exists(wal) ? fs::file_size(wal) : 0u, 0u)
            << "round " << round << ": the killed writer leaves its WAL for the reopen to recover";

        const std::size_t mark = engine::Log::Count();
        auto store = SqliteStore::Open(dir.path());
        ASSERT_NE(dynamic_cast<SqliteStore*>(store.get()), nullptr) << "round " << round;
        ASSERT_EQ(ErrorsSince(mark), std::vector<std::string>{}) << "round " << round;
        ASSERT_EQ(DamagedFiles(dir.path()), std::vector<std::string>{}) << "round " << round;
        const int32_t k = store->GetInt("k", -1);
        // At least, not equal: the writer may go on between the last acknowledgement read here and
        // the kill. With 700 acknowledged, finding 703 is fine and 699 is a lost write.
        EXPECT_GE(k, acked) << "round " << round << " after " << wanted << " acknowledgements";
        // The text is written right after the number, so it lags by at most one step.
        const std::string text = store->GetString("k.text", "");
        // Killed between the two writes, the save may hold k 703 with text "702"; a larger gap
        // fails.
        EXPECT_TRUE(text == std::to_string(k) || text == std::to_string(k - 1))
            << "round " << round << ": k " << k << ", k.text \"" << text << '"';
        // Numbers keep rising across rounds, so a save that slipped back to an earlier round's
        // value would fall below the next acknowledgement and be noticed.
        next = k + 1;
    }
}

}  // namespace
}  // namespace progress

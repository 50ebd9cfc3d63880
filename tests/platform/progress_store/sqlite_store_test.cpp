// The SQLite store's own duties: file format, damaged and foreign files, bad rows, failed
// writes, a save file deleted while the game runs, and the fall back to memory.
#include "platform/progress_store/sqlite_store.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/engine/log.h"
#include "platform/progress_store/memory_store.h"
#include "platform/progress_store/test_support.h"

namespace progress {
namespace {

namespace fs = std::filesystem;
using progress_test::DamagedFiles;
using progress_test::ErrorsSince;
using progress_test::QueryText;
using progress_test::ReadFile;
using progress_test::RunSql;
using progress_test::TempDir;
using progress_test::WriteFile;

using ::testing::HasSubstr;

// Drives SqliteStore through its public calls and then looks at the outcome from outside: the
// files in the folder, the rows read by a separate connection, and the lines in the log. A typical
// test prepares a folder, calls MarkLog, opens or writes, and checks Errors for what was logged
// since the mark. Stores are then closed and opened again, so that values have to come from the
// file and not from the cache. The tests cover new, damaged, foreign, locked, deleted, read-only
// and full places, including when the store must fall back to memory and when it must save later.
class SqliteStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Log::SetEcho(false);
        MarkLog();
    }
    // Moves the starting point for Errors, so a test can ignore lines logged while it was setting
    // things up.
    void MarkLog() { logMark_ = engine::Log::Count(); }
    std::vector<std::string> Errors() const { return ErrorsSince(logMark_); }

    // Opens the store in the temp folder and insists that it is backed by the file.
    std::unique_ptr<ProgressStore> OpenFileStore() {
        auto store = SqliteStore::Open(dir_.path());
        // An EXPECT rather than an ASSERT, since an ASSERT cannot be used in a function that
        // returns a value; the test goes on with whatever store it got.
        EXPECT_NE(dynamic_cast<SqliteStore*>(store.get()), nullptr) << "fell back to memory";
        return store;
    }

    // Belongs to the fixture, so it outlives the stores that test bodies hold as local variables.
    TempDir dir_;
    std::size_t logMark_ = 0;
};

// A genuine save in `dir` with `count` string values of 100 bytes each, closed again.
void MakeSave(const std::string& dir, int count) {
    auto store = SqliteStore::Open(dir);
    ASSERT_NE(dynamic_cast<SqliteStore*>(store.get()), nullptr);
    // The letter cycles through the alphabet, so entry 27 is filled with 'b'. With 300 entries the
    // values alone take 30,000 bytes, enough to spread over several database pages.
    for (int i = 0; i < count; ++i)
        store->SetString("entry." + std::to_string(i), std::string(100, 'a' + i % 26));
}

bool AnyContains(const std::vector<std::string>& lines, const std::string& text) {
    for (const auto& l : lines)
        if (l.find(text) != std::string::npos) return true;
    return false;
}

TEST_F(SqliteStoreTest, CreatesTheFolderAndAWalFileMarkedAsOurs) {
    // None of the three levels exists yet, so opening has to create them all.
    const std::string nested = dir_.path() + "/a/b/c";
    auto store = SqliteStore::Open(nested);
    ASSERT_NE(dynamic_cast<SqliteStore*>(store.get()), nullptr);
    store->SetInt("k", 1);
    const std::string db = nested + "/progress.db";
    EXPECT_EQ(dynamic_cast<SqliteStore&>(*store).Path(), db);
    EXPECT_EQ(QueryText(db, "PRAGMA journal_mode"), "wal");
    // SQLite keeps application_id and user_version in the file header for programs to use. The
    // store marks its files with this pair, and the damaged-file cases below show that other
    // values are refused.
    EXPECT_EQ(QueryText(db, "PRAGMA application_id"), "1145589843");
    EXPECT_EQ(QueryText(db, "PRAGMA user_version"), "1");
    EXPECT_EQ(QueryText(db, "SELECT int_value FROM progress WHERE key = 'k'"), "1")
        << "a returned write is already in the file";
    EXPECT_EQ(Errors(), std::vector<std::string>{});
}

TEST_F(SqliteStoreTest, EmptyFileIsTakenAsANewSave) {
    // SQLite itself treats a file of zero bytes as a new database, so this must not count as
    // damage.
    WriteFile(dir_.DbPath(), "");
    auto store = OpenFileStore();
    store->SetInt("k", 4);
    // The new store is opened before the assignment destroys the old one, so two connections to
    // the same file exist for a moment.
    store = OpenFileStore();
    EXPECT_EQ(store->GetInt("k", 0), 4);
    EXPECT_EQ(DamagedFiles(dir_.path()), std::vector<std::string>{});
    EXPECT_EQ(Errors(), std::vector<std::string>{});
}

struct DamagedCase {
    std::string name;
    // Puts the bad file in place; it gets both paths because some cases first make a real save in
    // the folder and then spoil it.
    std::function<void(const std::string& dir, const std::string& db)> make;
};

TEST_F(SqliteStoreTest, DamagedOrForeignFileIsMovedAsideAndAFreshStoreStarts) {
    // Holds the row k = 1, so a store that wrongly accepted the file would return 1 where the test
    // expects the default of -1.
    const std::string ourTable =
        "CREATE TABLE progress(key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, "
        "int_value INTEGER, text_value TEXT) WITHOUT ROWID; "
        "INSERT INTO progress VALUES('k', 0, 1, NULL);";
    const std::vector<DamagedCase> cases = {
        {"garbage bytes",
         [](const std::string&, const std::string& db) {
             std::string bytes(8192, '\0');
             // Gives a fixed pattern that is the same in each run: 7, 138, then 269 cut to 13, and
             // so on.
             for (std::size_t i = 0; i < bytes.size(); ++i)
                 bytes[i] = static_cast<char>((i * 131 + 7) & 0xff);
             WriteFile(db, bytes);
         }},
        {"short text file",
         [](const std::string&, const std::string& db) { WriteFile(db, "not a save\n"); }},
        {"truncated save",
         [](const std::string& dir, const std::string& db) {
             MakeSave(dir, 300);
             // The first half, with the file header, stays as it was, so the file still begins
             // like a real save.
             fs::resize_file(db, fs::file_size(db) / 2);
         }},
        {"save with a broken page header",
         [](const std::string& dir, const std::string& db) {
             MakeSave(dir, 300);
             std::string bytes = ReadFile(db);
             // Makes sure there is a second page to spoil. A failure here leaves only this
             // function, not the whole test.
             ASSERT_GT(bytes.size(), 8192u);
             // With 4096-byte pages this is the start of the second page, where SQLite keeps that
             // page's own header. The file header on the first page is untouched.
             for (std::size_t i = 4096; i < 4096 + 12; ++i) bytes[i] = '\xAB';
             WriteFile(db, bytes);
         }},
        {"save whose free-page count is off (only the integrity check sees it)",
         [](const std::string& dir, const std::string& db) {
             MakeSave(dir, 300);
             std::string bytes = ReadFile(db);
             bytes[39] = static_cast<char>(bytes[39] + 1);  // low byte of the count at 36..39
             WriteFile(db, bytes);
         }},
        {"foreign SQLite file",
         [](const std::string&, const std::string& db) {
             RunSql(db,
                    "CREATE TABLE scores(name TEXT, points INTEGER);"
                    "INSERT INTO scores VALUES('someone', 10);");
         }},
        {"our table without the marker",
         [&](const std::string&, const std::string& db) { RunSql(db, ourTable); }},
        {"another application's marker",
         [&](const std::string&, const std::string& db) {
             // The table is right but the marker belongs to someone else, so the layout alone must
             // not be enough.
             RunSql(db, "PRAGMA application_id = 1234; " + ourTable);
         }},
        {"newer layout version",
         [&](const std::string&, const std::string& db) {
             // The marker and table match, but version 2 is above the 1 that this store writes.
             RunSql(db, "PRAGMA application_id = 1145589843; PRAGMA user_version = 2; " + ourTable);
         }},
        {"marker without our table",
         [](const std::string&, const std::string& db) {
             // The marker and version are right, yet the table of that name has different columns,
             // so the columns must be checked too.
             RunSql(db,
                    "PRAGMA application_id = 1145589843; PRAGMA user_version = 1; "
                    "CREATE TABLE progress(key TEXT PRIMARY KEY, value INTEGER);");
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string db = dir.DbPath();
        c.make(dir.path(), db);
        // Read before the store is opened, to compare with the file that is moved aside.
        const std::string original = ReadFile(db);
        // Marked after the case is prepared, so that only lines from the opening below are
        // counted.
        MarkLog();

        auto store = SqliteStore::Open(dir.path());
        EXPECT_NE(dynamic_cast<SqliteStore*>(store.get()), nullptr) << c.name;
        ASSERT_TRUE(store) << c.name;
        EXPECT_EQ(store->GetInt("k", -1), -1) << c.name;
        EXPECT_TRUE(store->Entries().empty()) << c.name;

        const auto damaged = DamagedFiles(dir.path());
        // Must stop here on a mismatch, because the next line uses the first element.
        ASSERT_EQ(damaged.size(), 1u) << c.name;
        const std::string aside = dir.path() + "/" + damaged[0];
        EXPECT_EQ(ReadFile(aside), original) << c.name << ": the old bytes are kept";
        const auto errors = Errors();
        ASSERT_EQ(errors.size(), 1u) << c.name;
        EXPECT_THAT(errors[0], HasSubstr(db + " is damaged")) << c.name;
        EXPECT_THAT(errors[0], HasSubstr(aside)) << c.name;

        store->SetInt("after", 5);
        // Closes the store, so the value read next comes from the file. The second opening must
        // also find a good save and move nothing more aside.
        store.reset();
        MarkLog();
        store = SqliteStore::Open(dir.path());
        EXPECT_EQ(store->GetInt("after", 0), 5) << c.name;
        EXPECT_EQ(DamagedFiles(dir.path()).size(), 1u) << c.name;
        EXPECT_EQ(Errors(), std::vector<std::string>{}) << c.name;
    }
}

TEST_F(SqliteStoreTest, DamagedFileTakesItsWalAlong) {
    // A foreign WAL-mode file whose last commits are still only in its -wal file.
    TempDir source;
    const std::string sourceDb = source.DbPath();
    sqlite3* writer = nullptr;
    ASSERT_EQ(sqlite3_open(sourceDb.c_str(), &writer), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(writer,
                           "PRAGMA journal_mode = WAL; CREATE TABLE scores(points INTEGER);"
                           "INSERT INTO scores VALUES(1);",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    // Copied while the writer is still open: closing the last connection would move the WAL's
    // contents into the main file and delete the WAL.
    fs::copy_file(sourceDb, dir_.DbPath());
    fs::copy_file(sourceDb + "-wal", dir_.DbPath() + "-wal");
    sqlite3_close(writer);
    const std::string original = ReadFile(dir_.DbPath());
    const std::string wal = ReadFile(dir_.DbPath() + "-wal");
    ASSERT_FALSE(wal.empty());

    auto store = OpenFileStore();
    const auto damaged = DamagedFiles(dir_.path());
    ASSERT_EQ(damaged.size(), 2u);
    // SQLite finds a WAL by adding -wal to the database's name, so keeping that pairing lets the
    // moved files still be opened together.
    EXPECT_EQ(damaged[1], damaged[0] + "-wal");
    EXPECT_EQ(ReadFile(dir_.path() + "/" + damaged[0]), original) << "moved as found";
    EXPECT_EQ(ReadFile(dir_.path() + "/" + damaged[1]), wal);
    // One line covers the pair; the WAL does not get an error of its own.
    EXPECT_EQ(Errors().size(), 1u);
    store->SetInt("k", 1);
    store = OpenFileStore();
    EXPECT_EQ(store->GetInt("k", 0), 1);
    EXPECT_EQ(store->Entries().size(), 1u) << "nothing of the foreign file came back";
}

TEST(DamagedPathTest, NamesTheUtcTimeAndCountsUpWhileTaken) {
    struct Case {
        std::string name;
        std::time_t utc;
        std::string stamp;
    };
    // 1718280000 is noon UTC, so adding 3 hours, 25 minutes and 9 seconds gives the time 152509 in
    // the last stamp.
    const std::vector<Case> cases = {
        {"epoch", 0, "19700101T000000Z"},
        {"leap day", 951782400, "20000229T000000Z"},
        {"afternoon", 1718280000 + 3 * 3600 + 25 * 60 + 9, "20240613T152509Z"},
    };
    for (const auto& c : cases) {
        TempDir dir;
        const std::string db = dir.DbPath();
        const std::string base = db + ".damaged-" + c.stamp;
        // DamagedPath only picks a name and creates nothing, so the test writes each file itself
        // to make the next call count up.
        EXPECT_EQ(DamagedPath(db, c.utc), base) << c.name;
        WriteFile(base, "x");
        EXPECT_EQ(DamagedPath(db, c.utc), base + "-1") << c.name;
        WriteFile(base + "-1", "x");
        EXPECT_EQ(DamagedPath(db, c.utc), base + "-2") << c.name;
    }
}

TEST_F(SqliteStoreTest, BadRowsAreSkippedWithAnErrorAndTheRestLoads) {
    {
        auto store = OpenFileStore();
        store->SetInt("good.int", 1);
        store->SetString("good.text", "x");
        store->SetInt("good.max", 2147483647);
    }
    // Each row breaks one rule: a number one step outside the 32-bit range on either side, a
    // fraction, an unknown kind, a kind that is text, or a value missing from the column that its
    // kind calls for.
    RunSql(dir_.DbPath(),
           "INSERT INTO progress VALUES"
           "('too.big', 0, 2147483648, NULL), ('too.small', 0, -2147483649, NULL),"
           "('real.number', 0, 1.5, NULL), ('odd.kind', 7, 1, NULL),"
           "('text.kind', 'int', 1, NULL), ('int.without', 0, NULL, 'x'),"
           "('text.without', 1, 5, NULL);");
    const std::vector<std::string> badKeys = {"too.big",   "too.small",   "real.number", "odd.kind",
                                              "text.kind", "int.without", "text.without"};
    MarkLog();
    auto store = OpenFileStore();
    // Entries come back sorted by key. The largest 32-bit value is still good, which puts the
    // boundary exactly between 2147483647 and 2147483648.
    const std::vector<Entry> good = {{"good.int", true, 1, ""},
                                     {"good.max", true, 2147483647, ""},
                                     {"good.text", false, 0, "x"}};
    EXPECT_EQ(store->Entries(), good);
    const auto errors = Errors();
    // Seven bad rows give seven lines, one for each key.
    EXPECT_EQ(errors.size(), badKeys.size());
    for (const auto& key : badKeys) EXPECT_TRUE(AnyContains(errors, "\"" + key + "\"")) << key;
    // A bad row costs only itself; the file is not treated as damaged.
    EXPECT_EQ(DamagedFiles(dir_.path()), std::vector<std::string>{});

    // Writing the key again replaces the bad row.
    store->SetInt("too.big", 3);
    store.reset();
    MarkLog();
    store = OpenFileStore();
    EXPECT_EQ(store->GetInt("too.big", 0), 3);
    EXPECT_FALSE(AnyContains(Errors(), "\"too.big\""));
    // The row just rewritten no longer complains, which leaves six of the seven.
    EXPECT_EQ(Errors().size(), badKeys.size() - 1);
}

TEST_F(SqliteStoreTest, UnusablePlaceFallsBackToAWorkingMemoryStore) {
    struct Case {
        std::string name;
        std::string dir;
        std::function<void()> make;
    };
    const std::string root = dir_.path();
    // In the first case a plain file stands where a folder is needed. In the second a folder
    // stands where the save file belongs, and its inner folder keeps it from being removed as an
    // empty one.
    const std::vector<Case> cases = {
        {"folder path runs through a file", root + "/blocker/saves",
         [&] { WriteFile(root + "/blocker", "x"); }},
        {"save file path is a folder", root + "/saves",
         [&] { fs::create_directories(root + "/saves/progress.db/inner"); }},
    };
    for (const auto& c : cases) {
        c.make();
        MarkLog();
        auto store = SqliteStore::Open(c.dir);
        ASSERT_TRUE(store) << c.name;
        EXPECT_NE(dynamic_cast<MemoryStore*>(store.get()), nullptr) << c.name;
        store->SetInt("k", 8);
        store->SetString("s", "kept");
        EXPECT_EQ(store->GetInt("k", 0), 8) << c.name;
        EXPECT_EQ(store->GetString("s", ""), "kept") << c.name;
        const auto errors = Errors();
        // Writing to the memory store adds no lines, so the single error is the one from opening.
        ASSERT_EQ(errors.size(), 1u) << c.name;
        EXPECT_THAT(errors[0], HasSubstr(c.dir)) << c.name;
        EXPECT_THAT(errors[0], HasSubstr("kept in memory only")) << c.name;
    }
    // A folder in the save file's place is not a damaged save, so it must be neither moved nor
    // emptied.
    EXPECT_TRUE(fs::is_directory(root + "/saves/progress.db/inner")) << "left untouched";
    EXPECT_EQ(DamagedFiles(root + "/saves"), std::vector<std::string>{});
}

// Lowers this process's file size limit so that writes past `bytes` fail as on a full disk.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        // By default this signal ends the process when a write passes the limit; once it is
        // ignored, the write fails with an error that SQLite can report.
        oldHandler_ = signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &old_);
        rlimit lowered = old_;
        // Only the soft limit changes. An ordinary process cannot raise a lowered hard limit
        // again, so the destructor could not have put that back.
        lowered.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &lowered);
    }
    ~FileSizeLimit() {
        // The limit goes back before the handler, so no write can meet the low limit while the
        // signal is deadly again.
        setrlimit(RLIMIT_FSIZE, &old_);
        signal(SIGXFSZ, oldHandler_);
    }

private:
    rlimit old_{};
    sighandler_t oldHandler_ = SIG_DFL;
};

TEST_F(SqliteStoreTest, FailedWriteKeepsTheValueAndSavesItLater) {
    struct Case {
        std::string name;
        bool writeAgain;  // false: the store is closed right after the failure
    };
    // At 512 KiB the value is eight times the 64 KiB limit set below, so it cannot fit.
    const std::string big(512 * 1024, 'b');
    for (const Case& c : {Case{"next write", true}, Case{"closing", false}}) {
        TempDir dir;
        auto store = SqliteStore::Open(dir.path());
        store->SetInt("before", 1);
        MarkLog();
        {
            // The limit holds for the whole process, so it is kept to the one failing write.
            FileSizeLimit limit(64 * 1024);
            store->SetString("big", big);
        }
        const auto errors = Errors();
        ASSERT_EQ(errors.size(), 1u) << c.name;
        EXPECT_THAT(errors[0], HasSubstr("could not save \"big\"")) << c.name;
        // Compared inside EXPECT_TRUE so that a failure does not print half a megabyte of text.
        EXPECT_TRUE(store->GetString("big", "") == big) << c.name << ": cached value";

        MarkLog();
        // Two ways to save the waiting value: a later write takes "big" along, or, without one,
        // closing the store makes the last attempt.
        if (c.writeAgain) store->SetInt("after", 2);
        store.reset();
        store = SqliteStore::Open(dir.path());
        EXPECT_EQ(Errors(), std::vector<std::string>{}) << c.name;
        EXPECT_EQ(store->GetInt("before", 0), 1) << c.name;
        EXPECT_TRUE(store->GetString("big", "") == big) << c.name << ": saved later";
        EXPECT_EQ(store->GetInt("after", 0), c.writeAgain ? 2 : 0) << c.name;
    }
}

TEST_F(SqliteStoreTest, SaveFileDeletedWhileRunningIsWrittenAgainFromMemory) {
    struct Case {
        std::string name;
        std::function<void(const std::string& dir)> remove;
        bool writeAgain;
    };
    // Leaves the -wal and -shm files behind, so the store meets journals without their database.
    const auto dropDb = [](const std::string& dir) { fs::remove(dir + "/progress.db"); };
    const auto dropAll = [](const std::string& dir) {
        for (const char* f : {"/progress.db", "/progress.db-wal", "/progress.db-shm"})
            fs::remove(dir + f);
    };
    const auto dropFolder = [](const std::string& dir) { fs::remove_all(dir); };
    const std::vector<Case> cases = {
        {"file deleted, then a write", dropDb, true},
        {"file and journals deleted, then a write", dropAll, true},
        {"folder deleted, then a write", dropFolder, true},
        {"file deleted, then closed", dropDb, false},
        {"folder deleted, then closed", dropFolder, false},
    };
    for (const auto& c : cases) {
        TempDir root;
        // A folder below the temporary one, so that the cases that delete the whole folder leave
        // the root in place.
        const std::string dir = root.path() + "/saves";
        auto store = SqliteStore::Open(dir);
        store->SetInt("a", 1);
        store->SetString("b", "two");
        c.remove(dir);
        MarkLog();
        // The test never sets "a" and "b" again after the removal, so finding them later means
        // that the store wrote its whole cache and not just "c".
        if (c.writeAgain) store->SetInt("c", 3);
        store.reset();
        // Checked after closing, since in the cases without a write the close is the store's last
        // chance to notice the loss.
        EXPECT_TRUE(AnyContains(Errors(), "was removed or replaced")) << c.name;

        MarkLog();
        store = SqliteStore::Open(dir);
        EXPECT_EQ(Errors(), std::vector<std::string>{}) << c.name;
        EXPECT_EQ(store->GetInt("a", 0), 1) << c.name;
        EXPECT_EQ(store->GetString("b", ""), "two") << c.name;
        EXPECT_EQ(store->GetInt("c", 0), c.writeAgain ? 3 : 0) << c.name;
    }
}

}  // namespace
}  // namespace progress

namespace progress {
namespace {

using progress_test::FullableDisk;
using progress_test::LockHolder;
using progress_test::Tmpfs;

// Every file in `dir` with its bytes, to show that nothing was changed.
std::vector<std::pair<std::string, std::string>> Snapshot(const std::string& dir) {
    std::vector<std::pair<std::string, std::string>> files;
    for (const auto& e : fs::directory_iterator(dir))
        files.emplace_back(e.path().filename().string(), ReadFile(e.path().string()));
    // A directory is listed in no particular order, so two snapshots can be compared only once
    // they are sorted.
    std::sort(files.begin(), files.end());
    return files;
}

TEST_F(SqliteStoreTest, RetryAfterALockedWriteSavesOnlyTheUnsavedKeys) {
    SqliteStoreOptions noWait;
    // Without a wait the locked write fails at once, instead of trying again until a timeout runs
    // out.
    noWait.busyTimeoutMs = 0;
    auto store = SqliteStore::Open(dir_.path(), noWait);
    ASSERT_NE(dynamic_cast<SqliteStore*>(store.get()), nullptr);
    store->SetInt("a", 1);
    store->SetInt("b", 1);

    // Another writer holds the write lock while the game writes "a" ...
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(dir_.DbPath().c_str(), &other), SQLITE_OK);
    // IMMEDIATE takes the write lock right away, before this connection has written anything.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    MarkLog();
    store->SetInt("a", 2);
    const auto errors = Errors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_THAT(errors[0], HasSubstr("could not save \"a\""));
    EXPECT_THAT(errors[0], HasSubstr("database is locked"));
    // The failed value stays in the cache and is marked as not yet in the file.
    EXPECT_TRUE(dynamic_cast<SqliteStore&>(*store).HasUnsaved());
    // ... and commits its own value of "b".
    ASSERT_EQ(sqlite3_exec(other, "INSERT OR REPLACE INTO progress VALUES('b', 0, 5, NULL); COMMIT",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(other);

    // The next write retries "a" with itself, and leaves "b" as the other writer left it.
    MarkLog();
    // This store last wrote b = 1, while the file now holds 5. Saving the whole cache would undo
    // the other writer's 5, so only "a" and "c" may be written.
    store->SetInt("c", 3);
    EXPECT_FALSE(dynamic_cast<SqliteStore&>(*store).HasUnsaved());
    EXPECT_EQ(Errors(), std::vector<std::string>{});
    EXPECT_EQ(QueryText(dir_.DbPath(), "SELECT int_value FROM progress WHERE key = 'b'"), "5");
    store = OpenFileStore();
    EXPECT_EQ(store->GetInt("a", 0), 2);
    EXPECT_EQ(store->GetInt("b", 0), 5);
    EXPECT_EQ(store->GetInt("c", 0), 3);
}

TEST_F(SqliteStoreTest, FullDiskAtStartStillLoadsAndSavesOnceSpaceReturns) {
    FullableDisk disk;
    SqliteStoreOptions options;
    // The disk may be a real small file system or one whose failures are injected; opening through
    // its own vfs lets the same test run on either.
    options.vfs = disk.vfs();
    const std::string dir = disk.path() + "/save";
    {
        auto store = SqliteStore::Open(dir, options);
        ASSERT_NE(dynamic_cast<SqliteStore*>(store.get()), nullptr);
        store->SetInt("coins", 7);
    }
    // Filled after the first store has closed, so the save with coins = 7 is complete on disk.
    disk.Fill();
    MarkLog();
    auto store = SqliteStore::Open(dir, options);
    ASSERT_NE(dynamic_cast<SqliteStore*>(store.get()), nullptr)
        << "a store that saves once space returns";
    // Having no room to write must not prevent reading: the old value has to be there, not the
    // default of 0.
    EXPECT_EQ(store->GetInt("coins", 0), 7) << (disk.real() ? "tmpfs" : "injected");
    auto errors = Errors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_THAT(errors[0], HasSubstr("cannot write save file " + dir + "/progress.db"));
    EXPECT_THAT(errors[0], HasSubstr("loaded its 1 values read-only"));

    // Still full: the new value lives in memory, without another error line per write.
    MarkLog();
    store->SetInt("coins", 8);
    store->SetInt("deer", 1);
    EXPECT_EQ(store->GetInt("coins", 0), 8);
    EXPECT_TRUE(dynamic_cast<SqliteStore&>(*store).HasUnsaved());
    // The opening has already reported the problem, so further failed writes stay quiet.
    EXPECT_EQ(Errors(), std::vector<std::string>{});

    disk.Free();
    // This write also carries the waiting coins = 8. For "deer" the 1 that never reached the disk
    // is simply replaced by 2.
    store->SetInt("deer", 2);
    EXPECT_FALSE(dynamic_cast<SqliteStore&>(*store).HasUnsaved());
    store.reset();
    // Opened again with the same options, because the file has to be reached through the same vfs.
    store = SqliteStore::Open(dir, options);
    EXPECT_EQ(store->GetInt("coins", 0), 8);
    EXPECT_EQ(store->GetInt("deer", 0), 2);
    EXPECT_EQ(Errors(), std::vector<std::string>{});
}

TEST_F(SqliteStoreTest, FullDiskDuringPlayKeepsValuesAndSavesThemOnceSpaceReturns) {
    struct Case {
        std::string name;
        bool writeAgain;  // false: space returns and the store is closed
    };
    const std::string big(64 * 1024, 'b');
    for (const Case& c : {Case{"next write", true}, Case{"closing", false}}) {
        FullableDisk disk;
        SqliteStoreOptions options;
        options.vfs = disk.vfs();
        auto store = SqliteStore::Open(disk.path(), options);
        ASSERT_NE(dynamic_cast<SqliteStore*>(store.get()), nullptr) << c.name;
        store->SetInt("before", 1);
        disk.Fill();
        MarkLog();
        // Both writes fail, but just the first one is reported, so the single error names "big"
        // and not "coins".
        store->SetString("big", big);
        store->SetInt("coins", 3);
        const auto errors = Errors();
        ASSERT_EQ(errors.size(), 1u) << c.name;
        EXPECT_THAT(errors[0], HasSubstr("could not save \"big\"")) << c.name;
        EXPECT_TRUE(store->GetString("big", "") == big) << c.name;
        EXPECT_TRUE(dynamic_cast<SqliteStore&>(*store).HasUnsaved()) << c.name;

        disk.Free();
        MarkLog();
        // Checked here only for the case that writes again; in the other one the values stay
        // unsaved until the store closes.
        if (c.writeAgain) {
            store->SetInt("after", 2);
            EXPECT_FALSE(dynamic_cast<SqliteStore&>(*store).HasUnsaved()) << c.name;
        }
        store.reset();
        store = SqliteStore::Open(disk.path(), options);
        EXPECT_EQ(Errors(), std::vector<std::string>{}) << c.name;
        EXPECT_EQ(store->GetInt("before", 0), 1) << c.name;
        EXPECT_TRUE(store->GetString("big", "") == big) << c.name << ": saved later";
        // "coins" failed without a line of its own, so this shows that the quiet failure was
        // remembered as well.
        EXPECT_EQ(store->GetInt("coins", 0), 3) << c.name;
        EXPECT_EQ(store->GetInt("after", 0), c.writeAgain ? 2 : 0) << c.name;
    }
}

TEST_F(SqliteStoreTest, ReadOnlySaveIsLoadedAndLeftAsItIs) {
    Tmpfs tmpfs(1 << 20);
    // Uses the small file system when it could be mounted, and the fixture's ordinary folder
    // otherwise.
    const std::string dir = (tmpfs.mounted() ? tmpfs.path() : dir_.path()) + "/save";
    {
        auto store = SqliteStore::Open(dir);
        ASSERT_NE(dynamic_cast<SqliteStore*>(store.get()), nullptr);
        store->SetInt("coins", 7);
        store->SetString("GunOneBuyed", "true");
    }
    if (geteuid() == 0) {
        // Permissions do not stop root: a read-only file system does.
        if (!tmpfs.RemountReadOnly())
            GTEST_SKIP() << "running as root without a tmpfs to make read-only";
    } else {
        // Mode 0444 stops writes to the save, and 0555 on the folder stops new files beside it,
        // such as a WAL.
        fs::permissions(dir + "/progress.db", fs::perms(0444));
        fs::permissions(dir, fs::perms(0555));
    }
    // Taken after the save has been made read-only and before it is opened, so any change the
    // store makes would show.
    const auto before = Snapshot(dir);
    MarkLog();
    auto store = SqliteStore::Open(dir);
    EXPECT_EQ(store->GetInt("coins", 0), 7);
    EXPECT_EQ(store->GetString("GunOneBuyed", ""), "true");
    const auto errors = Errors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_THAT(errors[0], HasSubstr("save file " + dir + "/progress.db is read-only"));
    EXPECT_THAT(errors[0], HasSubstr("loaded its 2 values"));
    EXPECT_THAT(errors[0], HasSubstr("progress of this run will not be saved"));

    // Play goes on in memory, quietly.
    MarkLog();
    store->SetInt("coins", 9);
    EXPECT_EQ(store->GetInt("coins", 0), 9);
    // Closing must neither try to save coins = 9 nor log another line; the snapshot below confirms
    // that the files kept their bytes.
    store.reset();
    EXPECT_EQ(Errors(), std::vector<std::string>{});
    EXPECT_EQ(Snapshot(dir), before) << "nothing in the folder changed";
    // Gives back write permission on the folder, without which an ordinary user could not delete
    // the files in it.
    if (geteuid() != 0) fs::permissions(dir, fs::perms(0755));
}

TEST_F(SqliteStoreTest, LongFolderPathsWorkUpToTheLimitAndSayWhenTooLong) {
    struct Case {
        std::string name;
        std::size_t pathLength;  // of <dir>/progress.db
        bool onDisk;
    };
    const std::size_t max = MaxSavePathLength();
    // Makes sure that the 300-character case really lies well within the limit.
    ASSERT_GE(max, 500u);
    for (const Case& c : {Case{"well within", 300, true}, Case{"at the limit", max, true},
                          Case{"one over", max + 1, false}, Case{"far over", 3000, false}}) {
        TempDir root;
        std::string dir = root.path();
        // The limit counts the whole file path, so the 12 characters of "/progress.db" come off
        // first: a path of 300 needs a folder of 288.
        const std::size_t want = c.pathLength - std::strlen("/progress.db");
        // Adds parts of at most 200 characters, since file systems commonly allow 255 in one name.
        // From a root of 20 towards 288, the first round adds 201 and the second 67, which lands
        // exactly on the target.
        while (dir.size() < want)
            dir += "/" + std::string(std::min<std::size_t>(200, want - dir.size() - 1), 'd');
        ASSERT_EQ(dir.size(), want) << c.name;
        MarkLog();
        auto store = SqliteStore::Open(dir);
        EXPECT_EQ(dynamic_cast<SqliteStore*>(store.get()) != nullptr, c.onDisk) << c.name;
        // The write is made in both kinds of store; with the memory store it must add nothing to
        // the single error from opening.
        store->SetInt("k", 1);
        store.reset();
        if (c.onDisk) {
            EXPECT_EQ(Errors(), std::vector<std::string>{}) << c.name;
            // The store made here is a temporary that lasts until the end of this statement, long
            // enough for the read.
            EXPECT_EQ(SqliteStore::Open(dir)->GetInt("k", 0), 1) << c.name;
        } else {
            const auto errors = Errors();
            ASSERT_EQ(errors.size(), 1u) << c.name;
            // The message gives the length of the full file path, not that of the folder alone.
            EXPECT_THAT(errors[0],
                        HasSubstr("is too long (" + std::to_string(c.pathLength) + " characters"))
                << c.name;
            EXPECT_THAT(errors[0], HasSubstr("kept in memory only")) << c.name;
        }
    }
}

TEST_F(SqliteStoreTest, DamagedLookingFileInUseByAnotherGameIsNotMovedAside) {
    // The same bytes as the "short text file" case, which is moved aside when nobody else holds
    // the folder.
    WriteFile(dir_.DbPath(), "not a save\n");
    LockHolder other(dir_.path());
    ASSERT_TRUE(other.holding());
    MarkLog();
    auto store = SqliteStore::Open(dir_.path());
    // The file can be neither used nor moved, which leaves memory as the only place for this run's
    // values.
    EXPECT_NE(dynamic_cast<MemoryStore*>(store.get()), nullptr);
    EXPECT_EQ(DamagedFiles(dir_.path()), std::vector<std::string>{});
    EXPECT_EQ(ReadFile(dir_.DbPath()), "not a save\n");
    const auto errors = Errors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_THAT(errors[0], HasSubstr("another copy of the game is using it"));

    // Once that game has ended the file is moved aside as usual.
    other.Kill();
    store = OpenFileStore();
    EXPECT_EQ(DamagedFiles(dir_.path()).size(), 1u);
}

}  // namespace
}  // namespace progress

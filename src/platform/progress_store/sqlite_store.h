#pragma once
// The store every run of the game uses: an SQLite file `<dir>/progress.db` in WAL mode, with all
// values cached in memory so that reads never touch the disk and each write is one small
// committed transaction.
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "platform/progress_store/memory_store.h"
#include "platform/progress_store/store.h"

struct sqlite3;
struct sqlite3_stmt;

namespace progress {

struct SqliteStoreOptions {
    // How long a write waits for another connection's lock before it counts as failed.
    int busyTimeoutMs = 2000;
    // The SQLite VFS the file is opened through; null is SQLite's default. Tests pass a VFS of
    // their own to make the disk look full.
    const char* vfs = nullptr;
};

class SqliteStore : public ProgressStore {
public:
    // Opens or creates `<dir>/progress.db`, creating `dir` with its parents. A damaged or foreign
    // file is moved aside to `progress.db.damaged-<UTC time>` and a fresh store is started,
    // unless another copy of the game holds the folder. A save that cannot be written (a full
    // disk, a read-only file or folder) is still loaded, read-only: a read-only save keeps this
    // run's progress in memory only, any other failure keeps the unsaved values in memory and
    // saves them with a later write once the file can be written again. When no file can be
    // opened at all the returned store keeps this run's progress in memory. Every such case
    // logs one error line. Never returns null.
    static std::unique_ptr<ProgressStore> Open(const std::string& dir,
                                               const SqliteStoreOptions& options = {});
    ~SqliteStore() override;
    SqliteStore(const SqliteStore&) = delete;
    SqliteStore& operator=(const SqliteStore&) = delete;

    int32_t GetInt(std::string_view key, int32_t def) override;
    void SetInt(std::string_view key, int32_t value) override;
    std::string GetString(std::string_view key, std::string_view def) override;
    void SetString(std::string_view key, std::string_view value) override;
    std::vector<Entry> Entries() override;

    const std::string& Path() const { return path_; }
    // True while some value set in memory is not yet in the file.
    bool HasUnsaved() const { return !unsaved_.empty(); }

private:
    SqliteStore(std::string dir, const SqliteStoreOptions& options);
    // Opens the file at path_ for writing (loading its rows into `loaded` when given). On
    // failure returns false with the reason in `reason` and whether it was a read-only file
    // in `readOnly`; only damage is logged here.
    bool Attach(MemoryStore* loaded, std::string* reason, bool* readOnly);
    void Detach();
    // True when the file at path_ is no longer the one this connection writes to.
    bool FileMoved();
    // Keeps a connection to the file at path_, making a new file when the old one vanished.
    bool EnsureFile();
    // Marks `key` unsaved (latest set last) and writes every unsaved key.
    void Save(std::string_view key, bool isInt, int32_t intValue, std::string_view text);
    int StepUpsert(std::string_view key, bool isInt, int32_t intValue, std::string_view text);
    // Writes the unsaved keys, in the order they were set, in one transaction; after an earlier
    // failure the write-ahead log is checkpointed first, so that space it holds is given back.
    bool WriteUnsaved();
    void MarkUnsaved(std::string_view key);
    // Logs the first failure of a run of failed writes (later ones are quiet until one works).
    void WriteFailed(const std::string& what, const std::string& reason);

    std::string dir_;
    std::string path_;
    SqliteStoreOptions options_;
    sqlite3* db_ = nullptr;  // null after the file vanished, or while it cannot be written
    sqlite3_stmt* upsert_ = nullptr;
    MemoryStore cache_;
    // Keys whose value in memory is newer than the file's, oldest set first.
    std::vector<std::string> unsaved_;
    // Set while writes fail; cleared by the first write that works.
    bool failing_ = false;
};

// A free name beside `dbPath` for moving a damaged file aside:
// `<dbPath>.damaged-<yyyymmddThhmmssZ>` for the UTC time `utc`, with `-1`, `-2`, ... appended
// while that name is taken.
std::string DamagedPath(const std::string& dbPath, std::time_t utc);

// The longest save file path (`<dir>/progress.db`, made absolute) that SQLite can open.
std::size_t MaxSavePathLength();

}  // namespace progress

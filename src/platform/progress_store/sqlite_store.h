#pragma once
// The store every run of the game uses: an SQLite file `<dir>/progress.db` in WAL mode, with all
// values cached in memory so that reads never touch the disk and each write is one small
// committed transaction.
#include <ctime>
#include <memory>
#include <string>

#include "platform/progress_store/memory_store.h"
#include "platform/progress_store/store.h"

struct sqlite3;
struct sqlite3_stmt;

namespace progress {

class SqliteStore : public ProgressStore {
public:
    // Opens or creates `<dir>/progress.db`, creating `dir` with its parents. A damaged or foreign
    // file is moved aside to `progress.db.damaged-<UTC time>` and a fresh store is started; when
    // no file can be opened or created the returned store keeps this run's progress in memory.
    // Every such case logs one error line. Never returns null.
    static std::unique_ptr<ProgressStore> Open(const std::string& dir);
    ~SqliteStore() override;
    SqliteStore(const SqliteStore&) = delete;
    SqliteStore& operator=(const SqliteStore&) = delete;

    int32_t GetInt(std::string_view key, int32_t def) override;
    void SetInt(std::string_view key, int32_t value) override;
    std::string GetString(std::string_view key, std::string_view def) override;
    void SetString(std::string_view key, std::string_view value) override;
    std::vector<Entry> Entries() override;

    const std::string& Path() const { return path_; }

private:
    explicit SqliteStore(std::string dir);
    // Opens the file at path_ (loading its rows into `loaded` when given); false when the file
    // cannot be used, which has been logged.
    bool Attach(MemoryStore* loaded);
    void Detach();
    // True when the file at path_ is no longer the one this connection writes to.
    bool FileMoved();
    // Keeps a connection to the file at path_, making a new file when the old one vanished.
    bool EnsureFile();
    void Save(std::string_view key, bool isInt, int32_t intValue, std::string_view text);
    int StepUpsert(std::string_view key, bool isInt, int32_t intValue, std::string_view text);
    bool WriteAll();

    std::string dir_;
    std::string path_;
    sqlite3* db_ = nullptr;  // null after the file vanished and could not be made again
    sqlite3_stmt* upsert_ = nullptr;
    MemoryStore cache_;
    // Set after a failed write: the next write saves the whole cache, so nothing stays unsaved.
    bool resave_ = false;
};

// A free name beside `dbPath` for moving a damaged file aside:
// `<dbPath>.damaged-<yyyymmddThhmmssZ>` for the UTC time `utc`, with `-1`, `-2`, ... appended
// while that name is taken.
std::string DamagedPath(const std::string& dbPath, std::time_t utc);

}  // namespace progress

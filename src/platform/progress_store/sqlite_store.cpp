#include "platform/progress_store/sqlite_store.h"

#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <system_error>
#include <utility>

#include "platform/engine/log.h"
#include "platform/progress_store/save_lock.h"

namespace progress {
namespace fs = std::filesystem;
namespace {

// PRAGMA application_id marks a file as this game's save ("DHPS"); PRAGMA user_version is the
// layout of its one table.
constexpr int64_t kApplicationId = 0x44485053;
constexpr int64_t kSchemaVersion = 1;
constexpr int kKindInt = 0;
constexpr int kKindText = 1;

constexpr const char* kCreateTable =
    "CREATE TABLE IF NOT EXISTS progress(key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, "
    "int_value INTEGER, text_value TEXT) WITHOUT ROWID";
constexpr const char* kSelectAll = "SELECT key, kind, int_value, text_value FROM progress";
constexpr const char* kUpsert =
    "INSERT OR REPLACE INTO progress(key, kind, int_value, text_value) VALUES(?1, ?2, ?3, ?4)";

struct DbCloser {
    void operator()(sqlite3* db) const { sqlite3_close(db); }
};
using Db = std::unique_ptr<sqlite3, DbCloser>;

struct StmtFinalizer {
    void operator()(sqlite3_stmt* st) const { sqlite3_finalize(st); }
};
using Stmt = std::unique_ptr<sqlite3_stmt, StmtFinalizer>;

// What a file at the save path turned out to be.
enum class FileState { Empty, Ours, Damaged, Failed };

bool IsDamage(int rc) {
    int primary = rc & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

// Classifies a failed call: damage codes mean the file is not usable as a save, anything else
// (locked, I/O, permissions) leaves the file alone.
FileState FailureState(int rc) { return IsDamage(rc) ? FileState::Damaged : FileState::Failed; }

Stmt Prepare(sqlite3* db, const char* sql, int* rc) {
    sqlite3_stmt* st = nullptr;
    *rc = sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
    return Stmt(st);
}

// Runs a statement whose first row holds one integer.
int QueryInt(sqlite3* db, const char* sql, int64_t* out) {
    int rc = SQLITE_OK;
    Stmt st = Prepare(db, sql, &rc);
    if (rc != SQLITE_OK) return rc;
    rc = sqlite3_step(st.get());
    if (rc == SQLITE_ROW) {
        *out = sqlite3_column_int64(st.get(), 0);
        return SQLITE_OK;
    }
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

std::string ColumnText(sqlite3_stmt* st, int col) {
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st, col));
    return p ? std::string(p, static_cast<std::size_t>(sqlite3_column_bytes(st, col)))
             : std::string();
}

// Why a row cannot be used, or "" when it is a good entry (then stored in `entry`).
std::string ReadRow(sqlite3_stmt* st, Entry* entry) {
    entry->key = ColumnText(st, 0);
    if (sqlite3_column_type(st, 1) != SQLITE_INTEGER) return "kind is not an integer";
    int64_t kind = sqlite3_column_int64(st, 1);
    if (kind == kKindInt) {
        if (sqlite3_column_type(st, 2) != SQLITE_INTEGER) return "integer entry without integer";
        int64_t v = sqlite3_column_int64(st, 2);
        if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max())
            return "integer " + std::to_string(v) + " out of 32-bit range";
        entry->isInt = true;
        entry->intValue = static_cast<int32_t>(v);
        return "";
    }
    if (kind == kKindText) {
        if (sqlite3_column_type(st, 3) != SQLITE_TEXT) return "string entry without text";
        entry->isInt = false;
        entry->text = ColumnText(st, 3);
        return "";
    }
    return "unknown kind " + std::to_string(kind);
}

// Checks marker, integrity and table of an opened file and, for our own file, loads its rows
// into `rows` (when given). Bad rows are skipped with an error line.
FileState Examine(sqlite3* db, const std::string& path, MemoryStore* rows, std::string* reason) {
    int64_t appId = 0, version = 0, objects = 0;
    int rc = QueryInt(db, "PRAGMA application_id", &appId);
    if (rc == SQLITE_OK) rc = QueryInt(db, "PRAGMA user_version", &version);
    if (rc == SQLITE_OK) rc = QueryInt(db, "SELECT count(*) FROM sqlite_schema", &objects);
    if (rc != SQLITE_OK) {
        *reason = sqlite3_errmsg(db);
        return FailureState(rc);
    }
    if (appId == 0 && version == 0 && objects == 0) return FileState::Empty;
    if (appId != kApplicationId) {
        *reason = "not a save file of this game";
        return FileState::Damaged;
    }
    if (version != kSchemaVersion) {
        *reason = "unknown save layout version " + std::to_string(version);
        return FileState::Damaged;
    }

    Stmt check = Prepare(db, "PRAGMA quick_check", &rc);
    if (rc == SQLITE_OK) rc = sqlite3_step(check.get());
    if (rc != SQLITE_ROW) {
        *reason = sqlite3_errmsg(db);
        return FailureState(rc);
    }
    if (std::string verdict = ColumnText(check.get(), 0); verdict != "ok") {
        *reason = "integrity check failed: " + verdict;
        return FileState::Damaged;
    }
    check.reset();

    Stmt select = Prepare(db, kSelectAll, &rc);
    if (rc != SQLITE_OK) {
        // A missing table or column is a foreign layout; other failures leave the file alone.
        *reason = sqlite3_errmsg(db);
        return (rc & 0xff) == SQLITE_ERROR ? FileState::Damaged : FailureState(rc);
    }
    while (rows && (rc = sqlite3_step(select.get())) == SQLITE_ROW) {
        Entry entry;
        if (std::string bad = ReadRow(select.get(), &entry); !bad.empty()) {
            engine::Log::Error("progress store: skipped a bad row for key \"" + entry.key +
                               "\" in " + path + " (" + bad + ")");
            continue;
        }
        rows->Put(std::move(entry));
    }
    if (rows && rc != SQLITE_DONE) {
        *reason = sqlite3_errmsg(db);
        return FailureState(rc);
    }
    return FileState::Ours;
}

// How a connection is opened.
struct Connect {
    const SqliteStoreOptions* options;
    bool readOnly = false;
    bool immutable = false;  // read-only without any locking or shared memory
};

// `path` as an SQLite URI (file:...), for opening a file with query parameters.
std::string FileUri(const std::string& path, const char* query) {
    std::string uri = "file:";
    for (char c : path) {
        if (c == '%' || c == '?' || c == '#') {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", static_cast<unsigned char>(c));
            uri += hex;
        } else {
            uri += c;
        }
    }
    return uri + "?" + query;
}

std::string Reason(sqlite3* db, int rc) { return db ? sqlite3_errmsg(db) : sqlite3_errstr(rc); }

// Opens the file at `path` and checks it inside one transaction: a write transaction (BEGIN
// IMMEDIATE) for a connection that may write, so that checking an empty file and creating the
// table happen while no other connection can write. A file found empty gets the table and the
// marker in that same transaction, and it is committed before the file goes into WAL mode, so
// the file is never empty while its first rows are only in a write-ahead log (a second opener
// would take such a file for a new one and drop the log).
FileState OpenAndExamine(const std::string& path, const Connect& how, Db* db, MemoryStore* rows,
                         std::string* reason) {
    sqlite3* raw = nullptr;
    int flags = SQLITE_OPEN_NOMUTEX;
    flags |= how.readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
    const std::string name = how.immutable ? FileUri(path, "immutable=1") : path;
    if (how.immutable) flags |= SQLITE_OPEN_URI;
    int rc = sqlite3_open_v2(name.c_str(), &raw, flags, how.options->vfs);
    db->reset(raw);  // a failed open still hands back a handle that must be closed
    if (rc != SQLITE_OK) {
        *reason = Reason(raw, rc);
        return FailureState(rc);
    }
    sqlite3_extended_result_codes(raw, 1);
    sqlite3_busy_timeout(raw, how.options->busyTimeoutMs);
    // Until the file is known to be ours, closing must not fold its WAL into it: a damaged or
    // foreign file is moved aside exactly as it was found.
    sqlite3_db_config(raw, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    if (!how.readOnly && sqlite3_db_readonly(raw, "main") == 1) {
        *reason = "the file is read-only";
        return FileState::Failed;
    }
    rc = sqlite3_exec(raw, how.readOnly ? "BEGIN" : "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        *reason = sqlite3_errmsg(raw);
        return FailureState(rc);
    }
    MemoryStore found;
    FileState state = Examine(raw, path, rows ? &found : nullptr, reason);
    if (state == FileState::Empty && !how.readOnly) {
        const std::string sql = std::string(kCreateTable) +
                                "; PRAGMA application_id = " + std::to_string(kApplicationId) +
                                "; PRAGMA user_version = " + std::to_string(kSchemaVersion);
        if (sqlite3_exec(raw, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) {
            *reason = sqlite3_errmsg(raw);
            state = FileState::Failed;
        }
    }
    const bool keep = state == FileState::Ours || state == FileState::Empty;
    if (keep && (rc = sqlite3_exec(raw, "COMMIT", nullptr, nullptr, nullptr)) != SQLITE_OK) {
        *reason = sqlite3_errmsg(raw);
        state = FailureState(rc);
    }
    if (!sqlite3_get_autocommit(raw)) sqlite3_exec(raw, "ROLLBACK", nullptr, nullptr, nullptr);
    if (rows && (state == FileState::Ours || state == FileState::Empty)) *rows = std::move(found);
    return state;
}

bool Exec(sqlite3* db, const std::string& sql, std::string* reason) {
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK) return true;
    *reason = sqlite3_errmsg(db);
    return false;
}

// WAL with synchronous=NORMAL: a commit has reached the WAL file through write(2) when it
// returns, so it survives the process being killed at any moment; only a power cut or kernel
// crash can roll back the last few commits (never corrupt the file). FULL would add an fsync to
// every write, milliseconds on a real disk, for protection against power loss only.
bool Configure(sqlite3* db, const std::string& path, std::string* reason) {
    int rc = SQLITE_OK;
    Stmt st = Prepare(db, "PRAGMA journal_mode = WAL", &rc);
    if (rc == SQLITE_OK) rc = sqlite3_step(st.get());
    if (rc != SQLITE_ROW) {
        *reason = sqlite3_errmsg(db);
        return false;
    }
    if (std::string mode = ColumnText(st.get(), 0); mode != "wal")
        engine::Log::Error("progress store: " + path + " stays in journal mode " + mode +
                           " (WAL is not available there); saving still works, more slowly");
    st.reset();
    return Exec(db, "PRAGMA synchronous = NORMAL", reason);
}

// Moves the damaged file and its journals aside. The shared-memory index is only a cache of the
// WAL and an empty journal holds nothing, so those are dropped; a journal that cannot be moved is
// deleted too, as it must not be replayed into the fresh file.
bool MoveAside(const std::string& path, const std::string& aside, std::string* reason) {
    std::error_code ec;
    fs::rename(path, aside, ec);
    if (ec) {
        *reason = ec.message();
        return false;
    }
    for (const char* suffix : {"-wal", "-journal"}) {
        std::string from = path + suffix;
        if (!fs::exists(fs::symlink_status(from, ec))) continue;
        if (fs::is_regular_file(from, ec) && fs::file_size(from, ec) == 0)
            fs::remove(from, ec);
        else
            fs::rename(from, aside + suffix, ec);
        if (ec && !fs::remove(from, ec)) {
            *reason = "cannot move or delete " + from + ": " + ec.message();
            return false;
        }
    }
    fs::remove(path + "-shm", ec);
    return true;
}

void LogMemoryOnly(const std::string& what) {
    engine::Log::Error("progress store: " + what + "; progress of this run is kept in memory only");
}

bool IsReadOnlyErrno(int e) { return e == EACCES || e == EROFS || e == EPERM; }

// Why `path` cannot be written because of its permissions or file system, or "" when it can
// (as far as access(2) tells; a full disk shows only when writing).
std::string NotWritable(const std::string& path) {
    if (access(path.c_str(), W_OK) == 0 || !IsReadOnlyErrno(errno)) return "";
    return std::strerror(errno);
}

// Opens the save file ready for writing: creates folder and file when missing and moves a
// damaged one aside. Returns null with the reason, and `readOnly` set when the save is
// read-only; logs only a damaged file's move.
Db OpenFile(const std::string& dir, const std::string& path, const SqliteStoreOptions& options,
            MemoryStore* rows, std::string* reason, bool* readOnly) {
    *readOnly = false;
    const std::string folder = dir.empty() ? std::string(".") : dir;
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) {
        *reason = "cannot create save folder " + dir + ": " + ec.message();
        return nullptr;
    }
    std::string denied = NotWritable(folder);
    if (denied.empty() && fs::exists(path, ec)) denied = NotWritable(path);
    if (!denied.empty()) {
        *reason = denied;
        *readOnly = true;
        return nullptr;
    }
    const Connect how{&options};
    Db db;
    MemoryStore loaded;
    FileState state = OpenAndExamine(path, how, &db, rows ? &loaded : nullptr, reason);
    if (state == FileState::Failed && db && sqlite3_db_readonly(db.get(), "main") == 1)
        *readOnly = true;
    if (state == FileState::Damaged) {
        db.reset();
        if (SaveLock::HeldElsewhere(dir)) {
            *reason = "it looks damaged (" + *reason +
                      ") but another copy of the game is using it, so it is left as it is";
            return nullptr;
        }
        std::string aside = DamagedPath(path, std::time(nullptr));
        std::string moveError;
        if (!MoveAside(path, aside, &moveError)) {
            *reason =
                "it is damaged (" + *reason + ") and cannot be moved aside (" + moveError + ")";
            return nullptr;
        }
        engine::Log::Error("progress store: save file " + path + " is damaged (" + *reason +
                           "); moved it to " + aside + " and started a fresh store");
        state = OpenAndExamine(path, how, &db, nullptr, reason);
        if (state != FileState::Empty && state != FileState::Ours) state = FileState::Failed;
        loaded = MemoryStore();
    }
    if (state == FileState::Failed) return nullptr;
    sqlite3_db_config(db.get(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    if (!Configure(db.get(), path, reason)) return nullptr;
    if (state == FileState::Empty)
        engine::Log::Debug("progress store: created " + path);
    else if (rows)
        engine::Log::Debug("progress store: opened " + path + " with " +
                           std::to_string(loaded.Size()) + " values");
    else
        engine::Log::Debug("progress store: reopened " + path);
    if (rows) *rows = std::move(loaded);
    return db;
}

// Reads a save that cannot be written: a plain read-only connection first, then, when even that
// needs to write (a WAL file's shared memory in a read-only folder), the file as immutable.
// False when there is no save of ours to read (the reason in `reason`).
bool LoadReadOnly(const std::string& path, const SqliteStoreOptions& options, MemoryStore* rows,
                  std::string* reason) {
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) return false;
    for (bool immutable : {false, true}) {
        Db db;
        std::string why;
        const FileState state =
            OpenAndExamine(path, Connect{&options, true, immutable}, &db, rows, &why);
        if (state == FileState::Ours) return true;
        if (state == FileState::Empty) return true;  // a new, empty save: nothing to load
        if (state == FileState::Damaged) {
            *reason += "; it is damaged too (" + why + ")";
            return false;
        }
    }
    return false;
}

}  // namespace

std::string DamagedPath(const std::string& dbPath, std::time_t utc) {
    std::tm tm{};
    gmtime_r(&utc, &tm);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%dT%H%M%SZ", &tm);
    const std::string base = dbPath + ".damaged-" + stamp;
    std::string name = base;
    std::error_code ec;
    for (int n = 1; fs::exists(fs::symlink_status(name, ec)); ++n)
        name = base + "-" + std::to_string(n);
    return name;
}

std::size_t MaxSavePathLength() {
    // SQLite builds the names of the journals from the file's absolute path in buffers of the
    // VFS's path limit, and "-journal" is the longest of their suffixes.
    const sqlite3_vfs* vfs = sqlite3_vfs_find(nullptr);
    const std::size_t limit = vfs ? static_cast<std::size_t>(vfs->mxPathname) : 512;
    return limit - std::strlen("-journal");
}

std::unique_ptr<ProgressStore> SqliteStore::Open(const std::string& dir,
                                                 const SqliteStoreOptions& options) {
    std::unique_ptr<SqliteStore> store(new SqliteStore(dir, options));
    std::error_code ec;
    const std::size_t length = fs::absolute(store->path_, ec).string().size();
    if (length > MaxSavePathLength()) {
        LogMemoryOnly("the save file path " + store->path_ + " is too long (" +
                      std::to_string(length) + " characters made absolute; SQLite opens at most " +
                      std::to_string(MaxSavePathLength()) + ")");
        return std::make_unique<MemoryStore>();
    }
    MemoryStore loaded;
    std::string reason;
    bool readOnly = false;
    // Two games starting on one fresh folder can meet while one of them turns the new file to
    // WAL; SQLite then answers "database is locked" at once, without waiting. Such a moment
    // passes quickly, so the open is tried again for up to two seconds before the save is taken
    // as unwritable (a lock that SQLite did wait for has used its own time limit already).
    constexpr int kLockedRetryMs = 50;
    const auto retryUntil = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    for (;;) {
        if (store->Attach(&loaded, &reason, &readOnly)) {
            store->cache_ = std::move(loaded);
            return store;
        }
        if (readOnly || std::chrono::steady_clock::now() >= retryUntil ||
            reason.find("database is locked") == std::string::npos)
            break;
        loaded = MemoryStore();
        reason.clear();
        sqlite3_sleep(kLockedRetryMs);
    }
    if (!LoadReadOnly(store->path_, options, &loaded, &reason)) {
        LogMemoryOnly("cannot open save file " + store->path_ + " (" + reason + ")");
        return std::make_unique<MemoryStore>();
    }
    const std::string count = std::to_string(loaded.Size()) + " values";
    if (readOnly) {
        engine::Log::Error("progress store: save file " + store->path_ + " is read-only (" +
                           reason + "); loaded its " + count +
                           ", but progress of this run will not be saved");
        return std::make_unique<MemoryStore>(std::move(loaded));
    }
    engine::Log::Error("progress store: cannot write save file " + store->path_ + " (" + reason +
                       "); loaded its " + count +
                       " read-only; new progress is kept in memory and saved once the file can "
                       "be written again");
    store->cache_ = std::move(loaded);
    store->failing_ = true;
    return store;
}

SqliteStore::SqliteStore(std::string dir, const SqliteStoreOptions& options)
    : dir_(std::move(dir)),
      path_((dir_.empty() ? std::string(".") : dir_) + "/progress.db"),
      options_(options) {}

SqliteStore::~SqliteStore() {
    // Last chance for values whose write failed, or for a file deleted since the last write.
    if ((db_ || !unsaved_.empty()) && EnsureFile() && !unsaved_.empty()) WriteUnsaved();
    if (!unsaved_.empty())
        engine::Log::Error("progress store: " + std::to_string(unsaved_.size()) +
                           " values of this run could not be saved to " + path_);
    Detach();
}

int32_t SqliteStore::GetInt(std::string_view key, int32_t def) { return cache_.GetInt(key, def); }

void SqliteStore::SetInt(std::string_view key, int32_t value) {
    cache_.SetInt(key, value);
    Save(key, true, value, {});
}

std::string SqliteStore::GetString(std::string_view key, std::string_view def) {
    return cache_.GetString(key, def);
}

void SqliteStore::SetString(std::string_view key, std::string_view value) {
    cache_.SetString(key, value);
    Save(key, false, 0, value);
}

std::vector<Entry> SqliteStore::Entries() { return cache_.Entries(); }

bool SqliteStore::Attach(MemoryStore* loaded, std::string* reason, bool* readOnly) {
    Db db = OpenFile(dir_, path_, options_, loaded, reason, readOnly);
    if (!db) return false;
    int rc = SQLITE_OK;
    Stmt upsert = Prepare(db.get(), kUpsert, &rc);
    if (rc != SQLITE_OK) {
        *reason = "cannot prepare writes: " + std::string(sqlite3_errmsg(db.get()));
        return false;
    }
    upsert_ = upsert.release();
    db_ = db.release();
    return true;
}

void SqliteStore::Detach() {
    sqlite3_finalize(upsert_);
    upsert_ = nullptr;
    sqlite3_close(db_);
    db_ = nullptr;
}

bool SqliteStore::FileMoved() {
    int moved = 0;
    return sqlite3_file_control(db_, "main", SQLITE_FCNTL_HAS_MOVED, &moved) == SQLITE_OK &&
           moved != 0;
}

bool SqliteStore::EnsureFile() {
    if (db_ && FileMoved()) {
        engine::Log::Error("progress store: save file " + path_ +
                           " was removed or replaced while the game ran; writing a new one "
                           "from the values in memory");
        Detach();
        // The new file starts empty: everything in memory is unsaved.
        for (const Entry& e : cache_.Entries()) MarkUnsaved(e.key);
    }
    if (db_) return true;
    std::string reason;
    bool readOnly = false;
    if (Attach(nullptr, &reason, &readOnly)) return true;
    WriteFailed("cannot open " + path_ + " for writing", reason);
    return false;
}

void SqliteStore::MarkUnsaved(std::string_view key) {
    // Few keys are ever unsaved at once, so a linear search is cheap.
    auto it = std::find(unsaved_.begin(), unsaved_.end(), key);
    if (it != unsaved_.end()) unsaved_.erase(it);
    unsaved_.emplace_back(key);
}

void SqliteStore::WriteFailed(const std::string& what, const std::string& reason) {
    if (!failing_)
        engine::Log::Error("progress store: " + what + " (" + reason +
                           "); kept in memory and saved with a later write");
    failing_ = true;
}

void SqliteStore::Save(std::string_view key, bool isInt, int32_t intValue, std::string_view text) {
    MarkUnsaved(key);
    if (!EnsureFile()) return;
    if (unsaved_.size() > 1 || failing_) {
        WriteUnsaved();
        return;
    }
    if (int rc = StepUpsert(key, isInt, intValue, text); rc != SQLITE_DONE) {
        WriteFailed("could not save \"" + std::string(key) + "\" to " + path_, sqlite3_errmsg(db_));
        return;
    }
    unsaved_.clear();
}

int SqliteStore::StepUpsert(std::string_view key, bool isInt, int32_t intValue,
                            std::string_view text) {
    // SQLITE_STATIC: the bound text only has to live until the step below; every step binds
    // all four parameters afresh. An empty view may have a null data pointer, which SQLite
    // would store as NULL instead of "".
    sqlite3_bind_text64(upsert_, 1, key.data() ? key.data() : "", key.size(), SQLITE_STATIC,
                        SQLITE_UTF8);
    sqlite3_bind_int(upsert_, 2, isInt ? kKindInt : kKindText);
    if (isInt) {
        sqlite3_bind_int(upsert_, 3, intValue);
        sqlite3_bind_null(upsert_, 4);
    } else {
        sqlite3_bind_null(upsert_, 3);
        sqlite3_bind_text64(upsert_, 4, text.data() ? text.data() : "", text.size(), SQLITE_STATIC,
                            SQLITE_UTF8);
    }
    int rc = sqlite3_step(upsert_);
    sqlite3_reset(upsert_);
    return rc;
}

bool SqliteStore::WriteUnsaved() {
    // After a failure (a full disk above all) fold the write-ahead log back into the file and
    // cut it to nothing, so the space it took is free again before the retry.
    if (failing_)
        sqlite3_wal_checkpoint_v2(db_, "main", SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
    int rc = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    for (std::size_t i = 0; rc == SQLITE_OK && i < unsaved_.size(); ++i) {
        const std::optional<Entry> e = cache_.Find(unsaved_[i]);
        if (!e) continue;
        rc = StepUpsert(e->key, e->isInt, e->intValue, e->text);
        if (rc == SQLITE_DONE) rc = SQLITE_OK;
    }
    if (rc == SQLITE_OK) rc = sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK) {
        if (failing_)
            engine::Log::Debug("progress store: saved " + std::to_string(unsaved_.size()) +
                               " values kept in memory to " + path_);
        failing_ = false;
        unsaved_.clear();
        return true;
    }
    std::string reason = sqlite3_errmsg(db_);
    if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    WriteFailed("could not save " + std::to_string(unsaved_.size()) + " values to " + path_,
                reason);
    return false;
}

}  // namespace progress

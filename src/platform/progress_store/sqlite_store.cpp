#include "platform/progress_store/sqlite_store.h"

#include <sqlite3.h>

#include <filesystem>
#include <limits>
#include <system_error>
#include <utility>

#include "platform/engine/log.h"

namespace progress {
namespace fs = std::filesystem;
namespace {

// PRAGMA application_id marks a file as this game's save ("DHPS"); PRAGMA user_version is the
// layout of its one table.
constexpr int64_t kApplicationId = 0x44485053;
constexpr int64_t kSchemaVersion = 1;
constexpr int kKindInt = 0;
constexpr int kKindText = 1;
// Another copy of the game writing the same file holds its lock for microseconds; give up after
// a while rather than hang the run.
constexpr int kBusyTimeoutMs = 2000;

constexpr const char* kCreateTable =
    "CREATE TABLE progress(key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, "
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

FileState OpenAndExamine(const std::string& path, Db* db, MemoryStore* rows, std::string* reason) {
    sqlite3* raw = nullptr;
    int rc =
        sqlite3_open_v2(path.c_str(), &raw,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    db->reset(raw);  // a failed open still hands back a handle that must be closed
    if (rc != SQLITE_OK) {
        *reason = raw ? sqlite3_errmsg(raw) : sqlite3_errstr(rc);
        return FailureState(rc);
    }
    sqlite3_extended_result_codes(raw, 1);
    sqlite3_busy_timeout(raw, kBusyTimeoutMs);
    // Until the file is known to be ours, closing must not fold its WAL into it: a damaged or
    // foreign file is moved aside exactly as it was found.
    sqlite3_db_config(raw, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    return Examine(raw, path, rows, reason);
}

bool Exec(sqlite3* db, const std::string& sql, std::string* reason) {
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK) return true;
    *reason = sqlite3_errmsg(db);
    return false;
}

bool CreateSchema(sqlite3* db, std::string* reason) {
    std::string sql = "BEGIN IMMEDIATE; " + std::string(kCreateTable) +
                      "; PRAGMA application_id = " + std::to_string(kApplicationId) +
                      "; PRAGMA user_version = " + std::to_string(kSchemaVersion) + "; COMMIT";
    if (Exec(db, sql, reason)) return true;
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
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

// Opens the save file ready for writing: creates folder and file when missing and moves a
// damaged one aside. Logs and returns null when no usable file can be had.
Db OpenFile(const std::string& dir, const std::string& path, MemoryStore* rows) {
    std::error_code ec;
    fs::create_directories(dir.empty() ? fs::path(".") : fs::path(dir), ec);
    if (ec) {
        LogMemoryOnly("cannot create save folder " + dir + " (" + ec.message() + ")");
        return nullptr;
    }
    Db db;
    std::string reason;
    MemoryStore loaded;
    FileState state = OpenAndExamine(path, &db, rows ? &loaded : nullptr, &reason);
    if (state == FileState::Damaged) {
        db.reset();
        std::string aside = DamagedPath(path, std::time(nullptr));
        std::string moveError;
        if (!MoveAside(path, aside, &moveError)) {
            LogMemoryOnly("save file " + path + " is damaged (" + reason +
                          ") and cannot be moved aside (" + moveError + ")");
            return nullptr;
        }
        engine::Log::Error("progress store: save file " + path + " is damaged (" + reason +
                           "); moved it to " + aside + " and started a fresh store");
        state = OpenAndExamine(path, &db, nullptr, &reason);
        if (state != FileState::Empty) state = FileState::Failed;
    }
    if (state == FileState::Failed) {
        LogMemoryOnly("cannot open save file " + path + " (" + reason + ")");
        return nullptr;
    }
    sqlite3_db_config(db.get(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    if (!Configure(db.get(), path, &reason) ||
        (state == FileState::Empty && !CreateSchema(db.get(), &reason))) {
        LogMemoryOnly("cannot set up save file " + path + " (" + reason + ")");
        return nullptr;
    }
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

std::unique_ptr<ProgressStore> SqliteStore::Open(const std::string& dir) {
    std::unique_ptr<SqliteStore> store(new SqliteStore(dir));
    MemoryStore loaded;
    if (!store->Attach(&loaded)) return std::make_unique<MemoryStore>();
    store->cache_ = std::move(loaded);
    return store;
}

SqliteStore::SqliteStore(std::string dir)
    : dir_(std::move(dir)), path_((dir_.empty() ? std::string(".") : dir_) + "/progress.db") {}

SqliteStore::~SqliteStore() {
    // Last chance for values whose write failed, or for a file deleted since the last write.
    // (A store whose first open failed has neither and does nothing here.)
    if ((db_ || resave_) && EnsureFile() && resave_) WriteAll();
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

bool SqliteStore::Attach(MemoryStore* loaded) {
    Db db = OpenFile(dir_, path_, loaded);
    if (!db) return false;
    int rc = SQLITE_OK;
    Stmt upsert = Prepare(db.get(), kUpsert, &rc);
    if (rc != SQLITE_OK) {
        LogMemoryOnly("cannot prepare writes to " + path_ + " (" + sqlite3_errmsg(db.get()) + ")");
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
    }
    if (db_) return true;
    if (!Attach(nullptr)) {
        resave_ = true;
        return false;
    }
    resave_ = true;
    return true;
}

void SqliteStore::Save(std::string_view key, bool isInt, int32_t intValue, std::string_view text) {
    if (!EnsureFile()) return;
    if (resave_) {
        resave_ = !WriteAll();
        return;
    }
    if (int rc = StepUpsert(key, isInt, intValue, text); rc != SQLITE_DONE) {
        engine::Log::Error("progress store: could not save \"" + std::string(key) + "\" to " +
                           path_ + " (" + sqlite3_errmsg(db_) +
                           "); the value is kept in memory and saved with the next write");
        resave_ = true;
    }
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

bool SqliteStore::WriteAll() {
    const std::vector<Entry> entries = cache_.Entries();
    int rc = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    for (std::size_t i = 0; rc == SQLITE_OK && i < entries.size(); ++i) {
        const Entry& e = entries[i];
        rc = StepUpsert(e.key, e.isInt, e.intValue, e.text);
        if (rc == SQLITE_DONE) rc = SQLITE_OK;
    }
    if (rc == SQLITE_OK) rc = sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK) return true;
    std::string reason = sqlite3_errmsg(db_);
    if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    engine::Log::Error("progress store: could not save " + std::to_string(entries.size()) +
                       " values to " + path_ + " (" + reason +
                       "); they are kept in memory and saved with the next write");
    return false;
}

}  // namespace progress

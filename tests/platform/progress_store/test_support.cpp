/*
 * Gives the store tests real conditions to run against: scratch directories, disks that fill up or
 * turn read-only, a lock held by another process, and a writer process that can be followed from
 * outside. A full disk is produced either by a small tmpfs or, where mounting fails, by a SQLite
 * VFS that refuses writes while a process-wide flag is set. The writer is this same program
 * started again with special environment variables, and it reports each finished write as a line
 * on a pipe that AckReader parses. The remaining helpers look at or alter files and databases
 * without going through the store.
 */
#include "platform/progress_store/test_support.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string_view>

#include "platform/engine/log.h"
#include "platform/progress_store/save_lock.h"

extern char** environ;

namespace progress_test {
namespace fs = std::filesystem;

TempDir::TempDir() {
    std::string pattern = (fs::temp_directory_path() / "progress_store_test.XXXXXX").string();
    // mkdtemp replaces the six X characters in place, so pattern holds the real directory name
    // afterwards.
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempDir::~TempDir() {
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    fs::remove_all(path_, ec);
}

// Pass the log's line count from before the action under test. With 4 lines logged then and 6 now,
// only indexes 4 and 5 are examined; a mark at or past the end gives an empty list.
std::vector<std::string> ErrorsSince(std::size_t from) {
    std::vector<std::string> out;
    for (std::size_t i = from; i < engine::Log::Count(); ++i)
        if (const engine::LogLine* line = engine::Log::At(i);
            line && line->stream == engine::LogStream::Error)
            out.push_back(line->text);
    return out;
}

Tmpfs::Tmpfs(std::size_t bytes) {
    const std::string options = "size=" + std::to_string(bytes) + ",mode=0755";
    // Mounting normally needs privileges, so failure is an expected outcome: it is recorded in
    // mounted_ rather than thrown, and callers can choose another way.
    mounted_ = mount("tmpfs", dir_.path().c_str(), "tmpfs", 0, options.c_str()) == 0;
}

Tmpfs::~Tmpfs() {
    // A lazy unmount succeeds even while files on the mount are open. It runs before dir_ is
    // destroyed, so TempDir then removes the directory underneath.
    if (mounted_) umount2(dir_.path().c_str(), MNT_DETACH);
}

void Tmpfs::Fill() {
    const int fd = open((path() + "/filler").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) return;
    static const std::string block(4096, 'f');
    // Whole blocks use up most of the space quickly; the loop ends when write reports an error
    // because nothing more fits.
    while (write(fd, block.data(), block.size()) > 0) {
    }
    // A last partial block may still fit.
    while (write(fd, block.data(), 1) > 0) {
    }
    close(fd);
}

void Tmpfs::Free() {
    std::error_code ec;
    fs::remove(path() + "/filler", ec);
}

bool Tmpfs::RemountReadOnly() {
    return mounted_ &&
           mount("tmpfs", path().c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr) == 0;
}

namespace {

// Shared by every file opened through the VFS, in whichever test, which is why FullableDisk's
// destructor clears it. Atomic because SQLite may write on a different thread from the one that
// sets it.
std::atomic<bool> diskFull{false};
sqlite3_vfs* baseVfs = nullptr;

// A file of the full-disk VFS: our header, then the default VFS's file right behind it.
struct ShimFile {
    sqlite3_file base;
    // Points just past this struct, into the same block that SQLite allocated, so it needs no
    // freeing of its own.
    sqlite3_file* real;
};

sqlite3_file* Real(sqlite3_file* f) { return reinterpret_cast<ShimFile*>(f)->real; }

int ShimClose(sqlite3_file* f) { return Real(f)->pMethods->xClose(Real(f)); }
int ShimRead(sqlite3_file* f, void* p, int n, sqlite3_int64 off) {
    return Real(f)->pMethods->xRead(Real(f), p, n, off);
}
int ShimWrite(sqlite3_file* f, const void* p, int n, sqlite3_int64 off) {
    // Only writes and index growth are refused. Reads, syncs, locks, truncation and deletion still
    // reach the real file, so existing data stays readable while the disk is "full".
    if (diskFull) return SQLITE_FULL;
    return Real(f)->pMethods->xWrite(Real(f), p, n, off);
}
int ShimTruncate(sqlite3_file* f, sqlite3_int64 size) {
    return Real(f)->pMethods->xTruncate(Real(f), size);
}
int ShimSync(sqlite3_file* f, int flags) { return Real(f)->pMethods->xSync(Real(f), flags); }
int ShimFileSize(sqlite3_file* f, sqlite3_int64* size) {
    return Real(f)->pMethods->xFileSize(Real(f), size);
}
int ShimLock(sqlite3_file* f, int level) { return Real(f)->pMethods->xLock(Real(f), level); }
int ShimUnlock(sqlite3_file* f, int level) { return Real(f)->pMethods->xUnlock(Real(f), level); }
int ShimCheckReserved(sqlite3_file* f, int* out) {
    return Real(f)->pMethods->xCheckReservedLock(Real(f), out);
}
int ShimFileControl(sqlite3_file* f, int op, void* arg) {
    return Real(f)->pMethods->xFileControl(Real(f), op, arg);
}
int ShimSectorSize(sqlite3_file* f) { return Real(f)->pMethods->xSectorSize(Real(f)); }
int ShimDeviceCharacteristics(sqlite3_file* f) {
    return Real(f)->pMethods->xDeviceCharacteristics(Real(f));
}
int ShimShmMap(sqlite3_file* f, int region, int size, int extend, void volatile** out) {
    // Growing the shared-memory index needs disk space too.
    if (diskFull && extend) return SQLITE_FULL;
    return Real(f)->pMethods->xShmMap(Real(f), region, size, extend, out);
}
int ShimShmLock(sqlite3_file* f, int offset, int n, int flags) {
    return Real(f)->pMethods->xShmLock(Real(f), offset, n, flags);
}
void ShimShmBarrier(sqlite3_file* f) { Real(f)->pMethods->xShmBarrier(Real(f)); }
int ShimShmUnmap(sqlite3_file* f, int deleteFlag) {
    return Real(f)->pMethods->xShmUnmap(Real(f), deleteFlag);
}

// Without memory mapping (version 2), so every write goes through ShimWrite.
const sqlite3_io_methods kShimMethods = {
    2,
    ShimClose,
    ShimRead,
    ShimWrite,
    ShimTruncate,
    ShimSync,
    ShimFileSize,
    ShimLock,
    ShimUnlock,
    ShimCheckReserved,
    ShimFileControl,
    ShimSectorSize,
    ShimDeviceCharacteristics,
    ShimShmMap,
    ShimShmLock,
    ShimShmBarrier,
    ShimShmUnmap,
    nullptr,
    nullptr,
};

int ShimOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags) {
    auto* shim = reinterpret_cast<ShimFile*>(f);
    // SQLite allocates szOsFile bytes for each file, which Name sets to the header plus the
    // default VFS's own size. On a 64-bit build the header is 16 bytes, so a base size of 120
    // would give 136, with the real file starting at offset 16.
    shim->real = reinterpret_cast<sqlite3_file*>(shim + 1);
    int rc = baseVfs->xOpen(baseVfs, name, shim->real, flags, outFlags);
    // SQLite calls xClose whenever pMethods is set, even after a failed open. Copying the null
    // case keeps it from closing a real file that was never opened.
    shim->base.pMethods = shim->real->pMethods ? &kShimMethods : nullptr;
    return rc;
}
int ShimDelete(sqlite3_vfs*, const char* name, int sync) {
    return baseVfs->xDelete(baseVfs, name, sync);
}
int ShimAccess(sqlite3_vfs*, const char* name, int flags, int* out) {
    return baseVfs->xAccess(baseVfs, name, flags, out);
}
int ShimFullPathname(sqlite3_vfs*, const char* name, int n, char* out) {
    return baseVfs->xFullPathname(baseVfs, name, n, out);
}
int ShimRandomness(sqlite3_vfs*, int n, char* out) { return baseVfs->xRandomness(baseVfs, n, out); }
int ShimSleep(sqlite3_vfs*, int us) { return baseVfs->xSleep(baseVfs, us); }
int ShimCurrentTime(sqlite3_vfs*, double* out) { return baseVfs->xCurrentTime(baseVfs, out); }
int ShimGetLastError(sqlite3_vfs*, int n, char* out) {
    return baseVfs->xGetLastError(baseVfs, n, out);
}

}  // namespace

// The first call builds and registers the VFS; later calls reuse the result. Returns null if
// registration fails.
const char* FullDiskVfs::Name() {
    // Static because SQLite keeps the pointer after registration. The initializer also sets
    // baseVfs, which every forwarding function needs before the first open.
    static sqlite3_vfs vfs = [] {
        baseVfs = sqlite3_vfs_find(nullptr);
        sqlite3_vfs v{};
        v.iVersion = 1;
        v.szOsFile = static_cast<int>(sizeof(ShimFile)) + baseVfs->szOsFile;
        v.mxPathname = baseVfs->mxPathname;
        v.zName = "deerhunt-full-disk";
        v.xOpen = ShimOpen;
        v.xDelete = ShimDelete;
        v.xAccess = ShimAccess;
        v.xFullPathname = ShimFullPathname;
        v.xRandomness = ShimRandomness;
        v.xSleep = ShimSleep;
        v.xCurrentTime = ShimCurrentTime;
        v.xGetLastError = ShimGetLastError;
        return v;
    }();
    // The 0 leaves the default VFS in place, so only connections that ask for this name are
    // affected.
    static const bool registered = sqlite3_vfs_register(&vfs, 0) == SQLITE_OK;
    return registered ? vfs.zName : nullptr;
}

void FullDiskVfs::SetFull(bool full) { diskFull = full; }

// 1 << 20 is 1048576 bytes, small enough for Fill to use up quickly.
FullableDisk::FullableDisk() : tmpfs_(1 << 20) {}

FullableDisk::~FullableDisk() { FullDiskVfs::SetFull(false); }

// The choice depends only on whether the mount succeeded, so the path stays the same for the
// object's lifetime, and Fill and Free act on the matching mechanism.
const std::string& FullableDisk::path() const {
    return tmpfs_.mounted() ? tmpfs_.path() : fallback_.path();
}

void FullableDisk::Fill() {
    if (tmpfs_.mounted())
        tmpfs_.Fill();
    else
        FullDiskVfs::SetFull(true);
}

void FullableDisk::Free() {
    if (tmpfs_.mounted())
        tmpfs_.Free();
    else
        FullDiskVfs::SetFull(false);
}

LockHolder::LockHolder(const std::string& dir) {
    int fds[2];
    if (pipe(fds) != 0) return;
    // The lock is taken in a separate process, so the test meets it as it would another running
    // program. The child answers one byte, 'y' or 'n', and then sleeps with the lock object still
    // alive.
    pid_ = fork();
    if (pid_ == 0) {
        close(fds[0]);
        progress::SaveLock lock = progress::SaveLock::Acquire(dir);
        const char ok = lock.held() ? 'y' : 'n';
        if (write(fds[1], &ok, 1) != 1) _exit(1);
        // pause returns after a handled signal, hence the loop; the child ends only when it is
        // killed.
        for (;;) pause();
    }
    // The parent's copy of the write end must be closed first. Otherwise read would wait forever
    // if the child died without answering, instead of seeing end of file and leaving holding_
    // false.
    close(fds[1]);
    char answer = 0;
    holding_ = pid_ > 0 && read(fds[0], &answer, 1) == 1 && answer == 'y';
    close(fds[0]);
}

LockHolder::~LockHolder() { Kill(); }

// SIGKILL gives the child no chance to run destructors, as in a crash. Waiting for it means the
// process has really ended before this returns, and resetting pid_ makes a second call, such as
// the destructor's, do nothing.
void LockHolder::Kill() {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    holding_ = false;
}

std::vector<std::string> DamagedFiles(const std::string& dir) {
    std::vector<std::string> out;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir, ec)) {
        std::string name = e.path().filename().string();
        if (name.starts_with("progress.db.damaged-")) out.push_back(name);
    }
    // Directory iteration has no defined order, so sorting makes the result comparable. A
    // directory that can't be opened gives an empty list.
    std::sort(out.begin(), out.end());
    return out;
}

// A file that can't be opened reads as an empty string, the same as an empty file.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A failed ASSERT returns only from this function, so the calling test carries on unless it checks
// for the failure itself.
void RunSql(const std::string& path, const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK) << path;
    char* err = nullptr;
    int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err);
    // Copied before sqlite3_free releases the text, since the final assertion still prints it.
    std::string message = err ? err : "";
    sqlite3_free(err);
    sqlite3_close(db);
    ASSERT_EQ(rc, SQLITE_OK) << sql << ": " << message;
}

// Returns the first column of the first row. "<error>" stands for a failed open, a statement that
// doesn't compile or a query with no row, while SQL NULL gives "".
std::string QueryText(const std::string& path, const std::string& sql) {
    sqlite3* db = nullptr;
    std::string out = "<error>";
    if (sqlite3_open(path.c_str(), &db) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) == SQLITE_OK &&
            sqlite3_step(st) == SQLITE_ROW) {
            const unsigned char* text = sqlite3_column_text(st, 0);
            // The column text belongs to the statement and must be copied before sqlite3_finalize.
            out = text ? reinterpret_cast<const char*>(text) : "";
        }
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return out;
}

WriterChild SpawnWriter(const std::string& dir, int32_t from, int32_t count,
                        const std::string& key) {
    int fds[2];
    if (pipe(fds) != 0) throw std::runtime_error("pipe failed");

    std::vector<std::string> env;
    // Inherited variables with this prefix are dropped, so the child can't pick up an older value
    // from a duplicate name.
    for (char** e = environ; *e; ++e)
        if (!std::string_view(*e).starts_with("DEERHUNT_STORE_CHILD")) env.emplace_back(*e);
    env.push_back("DEERHUNT_STORE_CHILD=" + dir);
    env.push_back("DEERHUNT_STORE_CHILD_FROM=" + std::to_string(from));
    env.push_back("DEERHUNT_STORE_CHILD_COUNT=" + std::to_string(count));
    env.push_back("DEERHUNT_STORE_CHILD_KEY=" + key);
    std::vector<char*> envp;
    // The pointers are collected only after env is complete, because growing the vector could move
    // the strings and leave them dangling.
    for (auto& s : env) envp.push_back(s.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The actions run in the order they are added: the write end becomes stdout first, then both
    // original descriptors are closed.
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addclose(&actions, fds[1]);
    char exe[] = "/proc/self/exe";
    char* argv[] = {exe, nullptr};
    WriterChild child;
    // posix_spawn returns the error number itself, so rc, not errno, goes to strerror below.
    int rc = posix_spawn(&child.pid, exe, &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // With this copy closed, the child holds the only write end made here, so its exit shows up as
    // end of file on child.out.
    close(fds[1]);
    if (rc != 0) {
        close(fds[0]);
        throw std::runtime_error(std::string("posix_spawn failed: ") + std::strerror(rc));
    }
    child.out = fds[0];
    return child;
}

// Blocks until a whole line is available. If a read delivers "41\n42\n4", two calls return 41 and
// 42, and the "4" waits in buffer_ for the rest of its line. At end of file or on a read error it
// returns false, leaves *value alone and never reports an unfinished line as a number.
bool AckReader::Next(int64_t* value) {
    for (;;) {
        if (auto nl = buffer_.find('\n'); nl != std::string::npos) {
            *value = std::stoll(buffer_.substr(0, nl));
            buffer_.erase(0, nl + 1);
            return true;
        }
        char chunk[4096];
        ssize_t n = read(fd_, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        buffer_.append(chunk, static_cast<std::size_t>(n));
    }
}

}  // namespace progress_test

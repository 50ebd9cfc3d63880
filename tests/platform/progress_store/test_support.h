#pragma once
// Helpers shared by the progress store tests: a scratch folder, reading the log, raw SQLite
// access for preparing files, and the writer child process.
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "platform/progress_store/store.h"

namespace progress {
// Readable entries in failure messages.
inline void PrintTo(const Entry& e, std::ostream* os) {
    *os << '{' << '"' << e.key << "\" ";
    if (e.isInt)
        *os << "int " << e.intValue;
    else
        *os << "text \"" << e.text << '"';
    *os << '}';
}
}  // namespace progress

namespace progress_test {

// A fresh folder under the system temp folder, removed with everything in it at the end.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }
    std::string DbPath() const { return path_ + "/progress.db"; }

private:
    std::string path_;
};

// A small tmpfs mounted on a fresh folder, to fill to its limit or make read-only (needs the
// right to mount, as root has; mounted() says whether it worked). Unmounted at the end.
class Tmpfs {
public:
    explicit Tmpfs(std::size_t bytes);
    ~Tmpfs();
    Tmpfs(const Tmpfs&) = delete;
    Tmpfs& operator=(const Tmpfs&) = delete;
    bool mounted() const { return mounted_; }
    const std::string& path() const { return dir_.path(); }
    // Writes a filler file until the file system is full, then frees it again.
    void Fill();
    void Free();
    bool RemountReadOnly();

private:
    TempDir dir_;
    bool mounted_ = false;
};

// An SQLite VFS over the default one whose writes fail with SQLITE_FULL while the disk is
// "full": the stand-in for a full disk where no tmpfs can be mounted.
class FullDiskVfs {
public:
    static const char* Name();  // registers the VFS on first use
    static void SetFull(bool full);
};

// A disk that can be filled: a tmpfs when one can be mounted, else the folder of a TempDir
// reached through FullDiskVfs. Pass vfs() in the store's options.
class FullableDisk {
public:
    FullableDisk();
    ~FullableDisk();
    const std::string& path() const;
    const char* vfs() const { return tmpfs_.mounted() ? nullptr : FullDiskVfs::Name(); }
    bool real() const { return tmpfs_.mounted(); }
    void Fill();
    void Free();

private:
    Tmpfs tmpfs_;
    TempDir fallback_;
};

// A child process (forked) holding the save folder lock of `dir` until it is destroyed, which
// kills it with SIGKILL.
class LockHolder {
public:
    explicit LockHolder(const std::string& dir);
    ~LockHolder();
    LockHolder(const LockHolder&) = delete;
    LockHolder& operator=(const LockHolder&) = delete;
    bool holding() const { return holding_; }
    void Kill();

private:
    pid_t pid_ = -1;
    bool holding_ = false;
};

// Error lines logged since line index `from`.
std::vector<std::string> ErrorsSince(std::size_t from);
// Names of the `progress.db.damaged-*` files in `dir`, sorted.
std::vector<std::string> DamagedFiles(const std::string& dir);

std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& bytes);

// Runs SQL on a file through a separate raw connection (to build foreign or broken files).
void RunSql(const std::string& path, const std::string& sql);
// First column of the first row of `sql` as text.
std::string QueryText(const std::string& path, const std::string& sql);

// The writer child: this test program re-executed with DEERHUNT_STORE_CHILD set, which opens
// the store in `dir` and for i = from .. from+count-1 does SetInt(key, i) and
// SetString(key + ".text", i), then writes the line "<i>\n" to its stdout (the pipe `out`).
struct WriterChild {
    pid_t pid = -1;
    int out = -1;
};
WriterChild SpawnWriter(const std::string& dir, int32_t from, int32_t count,
                        const std::string& key = "k");

// Reads the acknowledgement lines of a writer child.
class AckReader {
public:
    explicit AckReader(int fd) : fd_(fd) {}
    // The next acknowledged value; false at end of stream.
    bool Next(int64_t* value);

private:
    int fd_;
    std::string buffer_;
};

}  // namespace progress_test

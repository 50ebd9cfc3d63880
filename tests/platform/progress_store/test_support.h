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
// the store in `dir` and for i = from .. from+count-1 does SetInt("k", i) and
// SetString("k.text", i), then writes the line "<i>\n" to its stdout (the pipe `out`).
struct WriterChild {
    pid_t pid = -1;
    int out = -1;
};
WriterChild SpawnWriter(const std::string& dir, int32_t from, int32_t count);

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

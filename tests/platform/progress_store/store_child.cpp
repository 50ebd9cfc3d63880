// The writer side of the cross-process tests. When this test program starts with
// DEERHUNT_STORE_CHILD=<dir> in its environment it never reaches main: a static initializer
// runs the writer loop (see SpawnWriter) and ends the process with _exit, so none of the tests
// run in the child.
#include <unistd.h>

#include <cstdlib>
#include <iostream>  // before the initializer below, so std::cerr is ready when it runs
#include <string>

#include "platform/engine/log.h"
#include "platform/engine/world.h"
#include "platform/progress_store/sqlite_store.h"

namespace {

bool WriteLine(const std::string& line) {
    std::size_t done = 0;
    while (done < line.size()) {
        ssize_t n = write(STDOUT_FILENO, line.data() + done, line.size() - done);
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// Exit codes: 0 all written, 2 no SQLite store, 3 an error was logged, 4 the pipe closed.
int ExitCodeForErrors() {
    int code = 0;
    for (const auto& line : engine::Log::Lines()) {
        if (line.stream != engine::LogStream::Error) continue;
        std::cerr << "writer child: " << line.text << '\n';
        code = 3;
    }
    return code;
}

int32_t EnvInt(const char* name) {
    const char* v = std::getenv(name);
    return v ? static_cast<int32_t>(std::atol(v)) : 0;
}

[[noreturn]] void RunWriter(const char* dir) {
    engine::World world;  // the child's own; it ends with _exit
    engine::Log::SetEcho(false);
    const int32_t from = EnvInt("DEERHUNT_STORE_CHILD_FROM");
    const int32_t count = EnvInt("DEERHUNT_STORE_CHILD_COUNT");
    auto store = progress::SqliteStore::Open(dir);
    if (!dynamic_cast<progress::SqliteStore*>(store.get())) {
        ExitCodeForErrors();
        _exit(2);
    }
    if (int code = ExitCodeForErrors(); code != 0) _exit(code);
    const char* keyVar = std::getenv("DEERHUNT_STORE_CHILD_KEY");
    const std::string key = keyVar && *keyVar ? keyVar : "k";
    for (int32_t i = from; i < from + count; ++i) {
        store->SetInt(key, i);
        store->SetString(key + ".text", std::to_string(i));
        if (!WriteLine(std::to_string(i) + "\n")) _exit(4);
    }
    store.reset();
    _exit(ExitCodeForErrors());
}

[[maybe_unused]] const bool kWriterChild = [] {
    if (const char* dir = std::getenv("DEERHUNT_STORE_CHILD")) RunWriter(dir);
    return false;
}();

}  // namespace

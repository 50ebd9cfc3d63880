// The four operations behave the same on the memory store and the SQLite store; for the SQLite
// store every check is repeated after closing and reopening the file.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/engine/log.h"
#include "platform/progress_store/memory_store.h"
#include "platform/progress_store/sqlite_store.h"
#include "platform/progress_store/test_support.h"

namespace progress {
namespace {

using progress_test::ErrorsSince;
using progress_test::TempDir;

// The fixture calls Open and Reopen on its Factory type directly, so both factories need the same
// two signatures but share no base class.
struct MemoryFactory {
    std::unique_ptr<ProgressStore> Open() { return std::make_unique<MemoryStore>(); }
    // A memory store has nothing to reopen: the same store comes back.
    std::unique_ptr<ProgressStore> Reopen(std::unique_ptr<ProgressStore> store) { return store; }
};

// Owns the directory that Open and Reopen both use, so a reopened store reads what the previous
// one left on disk.
struct SqliteFactory {
    TempDir dir;
    std::unique_ptr<ProgressStore> Open() {
        auto store = SqliteStore::Open(dir.path());
        // Open hands back a base pointer, so only the dynamic type shows which store came back.
        // Without this check a memory store would pass the "as written" half of each test
        // unnoticed.
        EXPECT_NE(dynamic_cast<SqliteStore*>(store.get()), nullptr) << "fell back to memory";
        return store;
    }
    std::unique_ptr<ProgressStore> Reopen(std::unique_ptr<ProgressStore> store) {
        // The old store must be destroyed before Open runs. Otherwise two stores would have the
        // directory open at once, and the checks would not be reading a file that had been closed.
        store.reset();
        return Open();
    }
};

// Each TYPED_TEST body runs once per factory, with a fresh store for each run. Tests write through
// store_ and then pass their expectations to CheckNowAndAfterReopen.
template <class Factory>
class StoreBehaviour : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Log::SetEcho(false);
        // Taken before the store opens, so that an error logged while opening also fails the test
        // in TearDown.
        logMark_ = engine::Log::Lines().size();
        store_ = factory_.Open();
    }
    void TearDown() override { EXPECT_EQ(ErrorsSince(logMark_), std::vector<std::string>{}); }

    // Runs `check` on the store as written, then again after a reopen.
    template <class Check>
    void CheckNowAndAfterReopen(Check check) {
        {
            // The inner block ends this trace before the reopen, so a later failure carries only
            // the "after reopen" label.
            SCOPED_TRACE("as written");
            check(*store_);
        }
        store_ = factory_.Reopen(std::move(store_));
        SCOPED_TRACE("after reopen");
        check(*store_);
    }

    // Declared before store_, so it is destroyed after it: the store closes while the SQLite
    // directory still exists.
    Factory factory_;
    std::unique_ptr<ProgressStore> store_;
    std::size_t logMark_ = 0;
};

class FactoryNames {
public:
    // The index argument is ignored; the result becomes part of the test name, as in
    // StoreBehaviour/Memory.ValuesRoundTrip.
    template <class T>
    static std::string GetName(int) {
        return std::is_same_v<T, MemoryFactory> ? "Memory" : "Sqlite";
    }
};

using Factories = ::testing::Types<MemoryFactory, SqliteFactory>;
TYPED_TEST_SUITE(StoreBehaviour, Factories, FactoryNames);

TYPED_TEST(StoreBehaviour, MissingKeysReadAsTheGivenDefault) {
    // Gives the "Present" lookup below a stored key that differs only in case: a case-insensitive
    // match would return 1 instead of 0.
    this->store_->SetInt("present", 1);
    this->CheckNowAndAfterReopen([](ProgressStore& s) {
        EXPECT_EQ(s.GetInt("absent", 7), 7);
        EXPECT_EQ(s.GetInt("absent", -3), -3);
        EXPECT_EQ(s.GetString("absent", "fallback"), "fallback");
        EXPECT_EQ(s.GetString("absent", ""), "");
        EXPECT_EQ(s.GetInt("Present", 0), 0) << "keys are case-sensitive";
    });
}

struct RoundTripCase {
    std::string name;
    std::string key;
    // Selects which of the two value fields is written and compared; the other one is just filler
    // (0 or "").
    bool isInt;
    int32_t intValue;
    std::string text;
};

std::vector<RoundTripCase> RoundTripCases() {
    using namespace std::string_literals;
    // The s suffix on the embedded NUL row is essential. A plain literal would be cut at the NUL,
    // leaving the key "nul" and the text "before", and the row would test nothing special.
    return {
        {"zero", "int.zero", true, 0, ""},
        {"negative", "int.negative", true, -42, ""},
        {"int32 max", "int.max", true, std::numeric_limits<int32_t>::max(), ""},
        {"int32 min", "int.min", true, std::numeric_limits<int32_t>::min(), ""},
        {"plain string", "str.plain", false, 0, "Red Stag"},
        {"empty string", "str.empty", false, 0, ""},
        {"empty key", "", true, 5, ""},
        {"quotes", "str.'quoted\"", false, 0, "it's \"a\" 'test'"},
        {"sql-like text", "'); DROP TABLE progress; --", false, 0, "'; DELETE FROM progress; --"},
        {"unicode", "trophée.🦌", false, 0, "Hirsch – 鹿 – 🦌"},
        {"control characters", "line\nbreak\ttab", false, 0, "a\r\nb\tc"},
        {"embedded NUL", "nul\0key"s, false, 0, "before\0after"s},
        {"long string", "str.long", false, 0, std::string(100000, 'x') + "end"},
    };
}

TYPED_TEST(StoreBehaviour, ValuesRoundTrip) {
    const auto cases = RoundTripCases();
    for (const auto& c : cases) {
        if (c.isInt)
            this->store_->SetInt(c.key, c.intValue);
        else
            this->store_->SetString(c.key, c.text);
    }
    // Reading starts only once all the cases are in the same store, so a write that disturbed
    // another key would show up here.
    this->CheckNowAndAfterReopen([&](ProgressStore& s) {
        for (const auto& c : cases) {
            if (c.isInt) {
                // 123 and "<default>" match no expected value, so a lost entry fails even in the
                // rows whose value is 0 or "".
                EXPECT_EQ(s.GetInt(c.key, 123), c.intValue) << c.name;
            } else {
                EXPECT_EQ(s.GetString(c.key, "<default>"), c.text) << c.name;
            }
        }
    });
}

// The keys are written out of order, and the expected order is by byte value: 'B' (0x42) comes
// before 'a' (0x61). An Entry's unused value field is expected to be 0 or empty.
TYPED_TEST(StoreBehaviour, EntriesListsEveryValueSortedByKey) {
    this->store_->SetString("b.name", "doe");
    this->store_->SetInt("a.count", 3);
    this->store_->SetInt("c.score", -1);
    this->store_->SetString("B.upper", "sorts before lower case");
    this->CheckNowAndAfterReopen([](ProgressStore& s) {
        const std::vector<Entry> expected = {
            {"B.upper", false, 0, "sorts before lower case"},
            {"a.count", true, 3, ""},
            {"b.name", false, 0, "doe"},
            {"c.score", true, -1, ""},
        };
        EXPECT_EQ(s.Entries(), expected);
    });
}

// Reading does not convert between kinds: the text "17" read as an int gives the default -1, and
// the int 5 read as text gives "def".
TYPED_TEST(StoreBehaviour, OtherKindReadsAsDefault) {
    this->store_->SetInt("an.int", 5);
    this->store_->SetString("a.text", "17");
    this->CheckNowAndAfterReopen([](ProgressStore& s) {
        EXPECT_EQ(s.GetString("an.int", "def"), "def");
        EXPECT_EQ(s.GetInt("a.text", -1), -1) << "text that looks like a number is still text";
        EXPECT_EQ(s.GetInt("an.int", 0), 5);
        EXPECT_EQ(s.GetString("a.text", ""), "17");
    });
}

// A key holds one value whatever its kind. Keeping ints and texts side by side would make
// "to.text" and "to.int" appear twice in Entries. Going from a long text to the shorter "3rd"
// would also expose leftovers of the old value.
TYPED_TEST(StoreBehaviour, OverwriteKeepsOnlyTheLatestValueAndKind) {
    auto& s = *this->store_;
    s.SetInt("same.kind", 1);
    s.SetInt("same.kind", 2);
    s.SetString("text.kind", "first");
    s.SetString("text.kind", "second, longer");
    s.SetString("text.kind", "3rd");
    s.SetInt("to.text", 9);
    s.SetString("to.text", "now text");
    s.SetString("to.int", "was text");
    s.SetInt("to.int", -9);
    this->CheckNowAndAfterReopen([](ProgressStore& st) {
        const std::vector<Entry> expected = {
            {"same.kind", true, 2, ""},
            {"text.kind", false, 0, "3rd"},
            {"to.int", true, -9, ""},
            {"to.text", false, 0, "now text"},
        };
        EXPECT_EQ(st.Entries(), expected);
        EXPECT_EQ(st.GetInt("to.text", 0), 0);
        EXPECT_EQ(st.GetString("to.int", "def"), "def");
    });
}

}  // namespace
}  // namespace progress

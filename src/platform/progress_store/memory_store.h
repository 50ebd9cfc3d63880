#pragma once
// A store that lives only in memory: the tests' store, the fallback when no save file can be
// written, and the read cache inside SqliteStore.
#include <map>
#include <optional>

#include "platform/progress_store/store.h"

namespace progress {

class MemoryStore : public ProgressStore {
public:
    int32_t GetInt(std::string_view key, int32_t def) override;
    void SetInt(std::string_view key, int32_t value) override;
    std::string GetString(std::string_view key, std::string_view def) override;
    void SetString(std::string_view key, std::string_view value) override;
    std::vector<Entry> Entries() override;

    // Puts an entry in as it is (used when loading rows from disk).
    void Put(Entry entry);
    // The entry of `key`, or nullopt when there is none.
    std::optional<Entry> Find(std::string_view key) const;
    std::size_t Size() const { return values_.size(); }

private:
    struct Value {
        bool isInt = false;
        int32_t intValue = 0;
        std::string text;
    };
    // Ordered so that Entries comes out sorted; std::less<> lets string_view keys look up
    // without building a std::string.
    std::map<std::string, Value, std::less<>> values_;
};

}  // namespace progress

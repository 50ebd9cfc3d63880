#pragma once
// The interface every part of the game uses for lasting state: a flat map from text keys to
// either a signed 32-bit integer or a string.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace progress {

// One stored value. For an integer entry `text` is empty; for a string entry `intValue` is 0.
struct Entry {
    std::string key;
    bool isInt = false;
    int32_t intValue = 0;
    std::string text;

    bool operator==(const Entry&) const = default;
};

// A key written as one kind reads as the default when read as the other kind; writing a key as
// the other kind replaces it.
class ProgressStore {
public:
    virtual ~ProgressStore() = default;
    virtual int32_t GetInt(std::string_view key, int32_t def) = 0;
    virtual void SetInt(std::string_view key, int32_t value) = 0;
    virtual std::string GetString(std::string_view key, std::string_view def) = 0;
    virtual void SetString(std::string_view key, std::string_view value) = 0;
    // Every stored entry, sorted by key (byte order).
    virtual std::vector<Entry> Entries() = 0;
};

}  // namespace progress

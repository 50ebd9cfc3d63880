/*
 * Keeps each key with one value that is either an integer or a text, in an ordered map. The
 * setters switch an entry's kind in place, and the getters give the default when the key is
 * missing or holds the other kind. Put goes through the same setters, so loaded rows obey the same
 * rules.
 */
#include "platform/progress_store/memory_store.h"

#include <utility>

namespace progress {

int32_t MemoryStore::GetInt(std::string_view key, int32_t def) {
    auto it = values_.find(key);
    // No conversion between kinds: after SetString("a", "5"), GetInt("a", 7) returns 7.
    return it != values_.end() && it->second.isInt ? it->second.intValue : def;
}

void MemoryStore::SetInt(std::string_view key, int32_t value) {
    auto it = values_.find(key);
    if (it == values_.end()) {
        values_.emplace(std::string(key), Value{true, value, {}});
        return;
    }
    // Clears the other kind's field, so an entry copied out by Entries or Find carries no stale
    // text.
    it->second.isInt = true;
    it->second.intValue = value;
    it->second.text.clear();
}

std::string MemoryStore::GetString(std::string_view key, std::string_view def) {
    auto it = values_.find(key);
    return it != values_.end() && !it->second.isInt ? it->second.text : std::string(def);
}

void MemoryStore::SetString(std::string_view key, std::string_view value) {
    auto it = values_.find(key);
    if (it == values_.end()) {
        values_.emplace(std::string(key), Value{false, 0, std::string(value)});
        return;
    }
    it->second.isInt = false;
    it->second.intValue = 0;
    it->second.text.assign(value);
}

std::vector<Entry> MemoryStore::Entries() {
    std::vector<Entry> out;
    out.reserve(values_.size());
    for (const auto& [key, v] : values_) out.push_back({key, v.isInt, v.intValue, v.text});
    return out;
}

std::optional<Entry> MemoryStore::Find(std::string_view key) const {
    auto it = values_.find(key);
    if (it == values_.end()) return std::nullopt;
    return Entry{it->first, it->second.isInt, it->second.intValue, it->second.text};
}

void MemoryStore::Put(Entry entry) {
    if (entry.isInt)
        SetInt(entry.key, entry.intValue);
    else
        SetString(entry.key, entry.text);
}

}  // namespace progress

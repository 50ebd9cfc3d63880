#pragma once
// What the test networks record all session long (the calls made to them, the adverts shown):
// the last kKept entries, as the engine's log keeps its last lines, and how many there were.
#include <cstddef>
#include <deque>
#include <string>
#include <vector>

namespace ads::detail {

class CallLog {
public:
    // Plenty for a test to look back over a few scenes; a long session keeps no more.
    static constexpr std::size_t kKept = 1000;

    void Add(std::string entry) {
        entries_.push_back(std::move(entry));
        if (entries_.size() > kKept) entries_.pop_front();
        ++total_;
    }
    std::vector<std::string> Kept() const { return {entries_.begin(), entries_.end()}; }
    // Entries added since the last Clear, the dropped ones included.
    std::size_t total() const { return total_; }
    void Clear() {
        entries_.clear();
        total_ = 0;
    }

private:
    std::deque<std::string> entries_;
    std::size_t total_ = 0;
};

}  // namespace ads::detail

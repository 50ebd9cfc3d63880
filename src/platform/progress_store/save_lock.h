#pragma once
// One game owns a save folder at a time. The owner holds an advisory lock (flock) on the file
// `<dir>/progress.lock` for as long as it runs; the kernel lets go of it when the process ends in
// any way, so a crashed game never leaves its folder locked. The lock file itself holds nothing
// and is never removed.
#include <memory>
#include <set>
#include <string>

namespace progress {

class SaveLock {
public:
    enum class State {
        Held,         // this process owns the folder
        InUse,        // another process holds the lock: this one must not touch the folder
        Unavailable,  // no lock could be had (the folder cannot be made, or is read-only)
    };

    // Creates the folder and the lock file when missing and takes the lock without waiting.
    // An unavailable lock leaves the folder to the store, which says why it cannot save there.
    static SaveLock Acquire(const std::string& dir);
    // True when some other process (or another world of this one) holds the lock of `dir`; never
    // for a lock the current world holds.
    static bool HeldElsewhere(const std::string& dir);
    // `<dir>/progress.lock`.
    static std::string PathFor(const std::string& dir);

    SaveLock() = default;
    ~SaveLock();
    SaveLock(SaveLock&& other) noexcept;
    SaveLock& operator=(SaveLock&& other) noexcept;
    SaveLock(const SaveLock&) = delete;
    SaveLock& operator=(const SaveLock&) = delete;

    State state() const { return state_; }
    bool held() const { return state_ == State::Held; }
    // For InUse and Unavailable: one line that says what happened, for the log or a message box.
    const std::string& message() const { return message_; }
    // Lets go of the lock at once (the destructor does the same).
    void Release();

private:
    State state_ = State::Unavailable;
    int fd_ = -1;
    std::string path_;
    std::string message_;
    // The locks of the world that took this one, which forget it on release.
    std::weak_ptr<std::set<std::string>> heldIn_;
};

}  // namespace progress

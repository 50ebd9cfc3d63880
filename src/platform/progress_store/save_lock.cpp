/*
 * Takes, probes and releases an flock on a save folder's lock file. Acquire records a lock it gets
 * in a set belonging to the current world, which HeldElsewhere consults before probing the file.
 * Release takes the path out of that set and closes the descriptor, and the destructor and move
 * assignment both go through it.
 */
#include "platform/progress_store/save_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <set>
#include <system_error>
#include <utility>

#include "platform/engine/world.h"

namespace progress {
namespace fs = std::filesystem;
namespace {

// Lock files the current world holds. flock conflicts between two descriptors of one process
// too, so HeldElsewhere must not mistake this game's own lock for another game's.
struct HeldLocks {
    // Shared so that a SaveLock can hold a weak reference and still be released after its world is
    // gone.
    std::shared_ptr<std::set<std::string>> paths = std::make_shared<std::set<std::string>>();
};

const std::shared_ptr<std::set<std::string>>& HeldHere() {
    return engine::World::Current().Get<HeldLocks>().paths;
}

// An empty folder means the working directory; without this the lock path would become
// "/progress.lock".
std::string Folder(const std::string& dir) { return dir.empty() ? std::string(".") : dir; }

}  // namespace

std::string SaveLock::PathFor(const std::string& dir) { return Folder(dir) + "/progress.lock"; }

SaveLock SaveLock::Acquire(const std::string& dir) {
    SaveLock lock;
    lock.path_ = PathFor(dir);
    std::error_code ec;
    fs::create_directories(Folder(dir), ec);
    if (ec) {
        lock.message_ = "cannot create save folder " + Folder(dir) + " (" + ec.message() + ")";
        return lock;
    }
    // A read-only folder or file still takes a lock through a read-only descriptor.
    int fd = open(lock.path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0 && (errno == EACCES || errno == EROFS || errno == EPERM))
        fd = open(lock.path_.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        lock.message_ = "cannot open lock file " + lock.path_ + " (" + std::strerror(errno) + ")";
        return lock;
    }
    int rc = 0;
    // Retries only when a signal interrupts the call; a lock held by someone else fails at once
    // with EWOULDBLOCK.
    while ((rc = flock(fd, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
    }
    if (rc != 0) {
        // Saved first because close may overwrite errno.
        const int error = errno;
        close(fd);
        if (error == EWOULDBLOCK) {
            lock.state_ = State::InUse;
            lock.message_ = "the save folder " + Folder(dir) +
                            " is in use by another copy of the game; close it and try again";
        } else {
            lock.message_ = "cannot lock " + lock.path_ + " (" + std::strerror(error) + ")";
        }
        return lock;
    }
    lock.fd_ = fd;
    lock.state_ = State::Held;
    HeldHere()->insert(lock.path_);
    lock.heldIn_ = HeldHere();
    return lock;
}

bool SaveLock::HeldElsewhere(const std::string& dir) {
    const std::string path = PathFor(dir);
    if (HeldHere()->contains(path)) return false;
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;  // no lock file: no game has ever locked this folder
    int rc = 0;
    // A shared lock conflicts with the owner's exclusive one, so being refused shows that the
    // folder is held.
    while ((rc = flock(fd, LOCK_SH | LOCK_NB)) != 0 && errno == EINTR) {
    }
    const bool elsewhere = rc != 0 && errno == EWOULDBLOCK;
    close(fd);  // also drops the shared lock taken just now
    return elsewhere;
}

SaveLock::~SaveLock() { Release(); }

SaveLock::SaveLock(SaveLock&& other) noexcept
    : state_(other.state_),
      fd_(std::exchange(other.fd_, -1)),
      path_(std::move(other.path_)),
      message_(std::move(other.message_)),
      heldIn_(std::move(other.heldIn_)) {
    other.state_ = State::Unavailable;
}

SaveLock& SaveLock::operator=(SaveLock&& other) noexcept {
    if (this != &other) {
        // Lets go of this object's own lock before its descriptor and path are overwritten.
        Release();
        state_ = std::exchange(other.state_, State::Unavailable);
        fd_ = std::exchange(other.fd_, -1);
        path_ = std::move(other.path_);
        message_ = std::move(other.message_);
        heldIn_ = std::move(other.heldIn_);
    }
    return *this;
}

void SaveLock::Release() {
    if (fd_ >= 0) {
        // Needs path_ intact; lock() gives null when the world has already been destroyed.
        if (auto held = heldIn_.lock()) held->erase(path_);
        close(fd_);  // closing the only descriptor releases the flock
        fd_ = -1;
    }
    // InUse is left as it is, so a refused lock still reports why after Release.
    if (state_ == State::Held) state_ = State::Unavailable;
}

}  // namespace progress
